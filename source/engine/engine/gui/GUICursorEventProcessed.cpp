/*
 * Both writers search the list by window pointer before they append, which is what keeps one entry
 * per window; they differ in how they treat a flag that is already there.
 */
#include "engine/engine/gui/GUICursorEventProcessed.h"

#include <algorithm>

namespace Engine {

void GUICursorEventProcessed::Add(const std::shared_ptr<GUIWindow>& window, const bool& consumed)
{
    if (!window)
        return;
    for (Entry& entry : m_entries) {
        if (entry.window == window) {
            entry.consumed = entry.consumed || consumed;
            return;
        }
    }
    m_entries.push_back(Entry{window, consumed});
}

// Unlike Add, this can turn a consumed entry back to false, so IsProcessed may change from true to
// false within one event.
void GUICursorEventProcessed::SetConsumed(const std::shared_ptr<GUIWindow>& window, bool consumed)
{
    if (!window)
        return;
    for (Entry& entry : m_entries) {
        if (entry.window == window) {
            entry.consumed = consumed;
            return;
        }
    }
    m_entries.push_back(Entry{window, consumed});
}

bool GUICursorEventProcessed::IsProcessed() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return entry.consumed; });
}

// The result points into the vector's storage, so a later call that appends a window can leave it
// dangling.
const GUICursorEventProcessed::Entry* GUICursorEventProcessed::Find(const GUIWindow* window) const
{
    for (const Entry& entry : m_entries) {
        if (entry.window.get() == window)
            return &entry;
    }
    return nullptr;
}

} // namespace Engine
