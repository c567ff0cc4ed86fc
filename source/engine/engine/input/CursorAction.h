#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// The cursor's three action buttons and four directions; END is no action.
struct CursorAction : EnumNames<CursorAction> {
    ENGINE_ENUM_MEMBERS(ACTION1 = 0, ACTION2 = 1, ACTION3 = 2, ACTIONUP = 3, ACTIONDOWN = 4, ACTIONLEFT = 5,
                        ACTIONRIGHT = 6, END);
};

// Which GUI systems the cursor hands its events to: none, the engine's default one, or the
// default one and then every additional one.
struct CursorAutoSendGUI : EnumNames<CursorAutoSendGUI> {
    ENGINE_ENUM_MEMBERS(NONE = 0, ONLY_STD = 1, ALL = 2);
};

} // namespace Engine
