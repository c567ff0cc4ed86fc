#pragma once

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/input/CursorAction.h"

namespace Engine {

class Cursor;
class ProcessedList;

// What the cursor hands its action starts, holds, stops and moves to: the GUI systems, which
// sit above the input and find the window under the cursor.
class ICursorReceiver {
public:
    virtual ~ICursorReceiver() = default;

    virtual void CursorStartDBL(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) = 0;
    virtual void CursorStart(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) = 0;
    virtual void CursorHold(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) = 0;
    virtual void CursorStop(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) = 0;
    virtual void CursorMove(Cursor& cursor, const cml::vector2f& position, ProcessedList& processed) = 0;
};

} // namespace Engine
