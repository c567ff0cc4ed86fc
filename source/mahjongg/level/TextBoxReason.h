#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Mahjongg {

// Which message box a level asks the game shell to show or hide. The game's message windows are
// named "I_" + reason + "_" + level kind.
struct TextBoxReason : Engine::EnumNames<TextBoxReason> {
    ENGINE_ENUM_MEMBERS(WINMESSAGE1 = 0, WINMESSAGE2 = 1, LOSEMESSAGE1 = 2, LOSEMESSAGE2 = 3, MISCMESSAGE1 = 4,
                        MISCMESSAGE2 = 5, END = 6);
};

} // namespace Mahjongg
