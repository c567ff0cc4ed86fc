#pragma once

#include <memory>
#include <vector>

namespace Engine {

class GUIWindow;

// The windows that saw one cursor event, in the order they first saw it, each with whether it
// consumed the event. The GUI system makes one per event and hands it to every handler, walk
// and cursor signal; the first window that consumes the event is the last one to act on it.
class GUICursorEventProcessed {
public:
    struct Entry {
        std::shared_ptr<GUIWindow> window;
        bool consumed = false;
    };

    // A window stands in the list once: a second Add ORs its flag, so an entry never goes back
    // from consumed to not consumed. An empty window is not recorded.
    void Add(const std::shared_ptr<GUIWindow>& window, const bool& consumed);
    // The window's own flag becomes the value, the window added when absent: for a widget that
    // decides only after the window's handler ran whether it took the event.
    void SetConsumed(const std::shared_ptr<GUIWindow>& window, bool consumed);
    bool IsProcessed() const;
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    // The entry of that window; null when it saw nothing.
    const Entry* Find(const GUIWindow* window) const;

private:
    std::vector<Entry> m_entries;
};

} // namespace Engine
