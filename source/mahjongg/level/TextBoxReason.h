#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Mahjongg {

// Which message box a level asks the game shell to show or hide.
struct TextBoxReason : Engine::EnumNames<TextBoxReason> {
    ENGINE_ENUM_MEMBERS(WINMESSAGE1 = 0, WINMESSAGE2 = 1, LOSEMESSAGE1 = 2, LOSEMESSAGE2 = 3);
};

} // namespace Mahjongg
