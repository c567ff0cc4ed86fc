#pragma once
// The windows of a GUI system by name, for the "ADD_THIS_TO" lookups of one load: each name with
// the window GUISystem::FindWindow would find first for it. Searching every tree for each window
// a file attaches costs the number of windows times the number of lookups; the index is built
// once and kept up to date as the load adds windows, so a lookup walks no tree.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine/gui/GUIWindow.h"

namespace Engine {

class GUIWindowNameIndex {
public:
    // The top-level windows in list order, with their trees.
    explicit GUIWindowNameIndex(const GUIWindow::WindowList& topLevel);

    // A window appended to the top-level list, with its tree.
    void AddTopLevel(const GUIWindow::Ptr& window);
    // A window just attached below one the index holds, with its tree.
    void AddAttached(const GUIWindow::Ptr& window);

    // What FindWindow gives for the path. A part after the first is resolved from the index when
    // the first window of its name lies below the window found so far; otherwise the window's
    // subtree is searched, and searchedWindows (GUIWindowCounters) counts that work.
    GUIWindow::Ptr Find(const std::wstring& path) const;

private:
    void AddTree(const GUIWindow::Ptr& root);
    void Offer(const GUIWindow::Ptr& window);
    // Whether FindWindow meets a before b, two windows of the same name.
    bool Precedes(const GUIWindow& a, const GUIWindow& b) const;
    std::size_t RankOf(const GUIWindow* topLevel) const;

    std::unordered_map<std::wstring, GUIWindow::Ptr> m_first;
    std::unordered_map<const GUIWindow*, std::size_t> m_rank;
};

} // namespace Engine
