#pragma once

#include "engine/engine/foundation/EnumNames.h"

namespace Engine {

// Virtual keys with the Windows values. Node files may name them without the "VKC_" prefix.
// VKC_STRG, declared last for 0x11, is the name written for the control key.
struct VirtualKeyCode : EnumNames<VirtualKeyCode> {
    ENGINE_ENUM_MEMBERS(VKC_NONE = 0, VKC_BACK = 0x08, VKC_TAB = 0x09, VKC_RETURN = 0x0D, VKC_SHIFT = 0x10,
                        VKC_CONTROL = 0x11, VKC_STRG = 0x11, VKC_MENU = 0x12, VKC_PAUSE = 0x13, VKC_ESCAPE = 0x1B,
                        VKC_SPACE = 0x20, VKC_PRIOR = 0x21, VKC_NEXT = 0x22, VKC_END = 0x23, VKC_HOME = 0x24,
                        VKC_LEFT = 0x25, VKC_UP = 0x26, VKC_RIGHT = 0x27, VKC_DOWN = 0x28, VKC_SNAPSHOT = 0x2C,
                        VKC_INSERT = 0x2D, VKC_DELETE = 0x2E, VKC_F1 = 0x70, VKC_F2 = 0x71, VKC_F3 = 0x72,
                        VKC_F4 = 0x73, VKC_F5 = 0x74, VKC_F6 = 0x75, VKC_F7 = 0x76, VKC_F8 = 0x77, VKC_F9 = 0x78,
                        VKC_F10 = 0x79, VKC_F11 = 0x7A, VKC_F12 = 0x7B, VKC_OEM_PLUS = 0xBB, VKC_OEM_MINUS = 0xBD,
                        VKC_OEM_5 = 0xDC);
    static constexpr bool ShortNames = true;
};

} // namespace Engine
