#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Menues {

// What a trigger constraint's "MODE" counts: clicks and double clicks with either cursor action
// on its windows, the focus held long enough, input combinations, text changes.
struct TriggerAction : Engine::EnumNames<TriggerAction> {
    ENGINE_ENUM_MEMBERS(NONE = 0, GUI_ACTION1 = 1, GUI_ACTION1_DBL = 2, GUI_ACTION2 = 4, GUI_ACTION2_DBL = 8,
                        GUI_FOCUS = 16, INPUT_CONTROL = 32, GUI_TEXT_CHANGED = 64);
    // Every bit a window event sets.
    static constexpr std::int32_t kGUIBits =
        GUI_ACTION1 | GUI_ACTION1_DBL | GUI_ACTION2 | GUI_ACTION2_DBL | GUI_FOCUS | GUI_TEXT_CHANGED;
};

} // namespace Menues
