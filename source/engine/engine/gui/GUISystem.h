#pragma once

#include <string>

#include "engine/engine/input/ICursorReceiver.h"

namespace Engine {

// Loads the GUI windows, routes the cursor to them, keeps the focus and draws them. The engine
// keeps a default one and makes more on request.
//
// There are no GUI windows yet: a cursor event is taken (marked "GUISYSTEM") and goes no
// further.
class GUISystem : public ICursorReceiver {
public:
    GUISystem();
    ~GUISystem() override;
    GUISystem(const GUISystem&) = delete;
    GUISystem& operator=(const GUISystem&) = delete;

    // What the statistics overlay shows of the GUI cache.
    std::wstring GetCachingStatusText() const;

    // The cursor's events, routed to the window under its position and to the focus and input
    // windows; the list is marked "GUISYSTEM" when handled and "GUI" when a window consumed it.
    void CursorStartDBL(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) override;
    void CursorStart(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) override;
    void CursorHold(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) override;
    void CursorStop(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) override;
    void CursorMove(Cursor& cursor, const cml::vector2f& position, ProcessedList& processed) override;
};

} // namespace Engine
