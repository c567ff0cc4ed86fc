#pragma once

#include <cstdint>

#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/KeyState.h"

namespace TestSupport {

// A keyboard on which only Ctrl can be held: what text entry asks of the keys beside the one
// pressed.
class CtrlKeyState final : public Engine::KeyState {
public:
    bool ctrl = false;
    std::int32_t DownTime(std::uint32_t key) const override
    {
        return ctrl && key == Engine::VirtualKeyCode::VKC_CONTROL ? 100 : 0;
    }
    bool IsAnyKeyDown() const override { return ctrl; }
    bool WasPressed(std::uint32_t) const override { return false; }
    bool AnyPressed() const override { return false; }
    std::int32_t UpTime(std::uint32_t) const override { return 0; }
    bool AreAllKeysUp() const override { return !ctrl; }
    bool AreKeysDownOnePressed(Engine::KeyList, const bool&) const override { return false; }
    bool AreKeysDown(Engine::KeyList, const bool&) const override { return false; }
    bool AreKeysUp(Engine::KeyList, const bool&) const override { return false; }
    std::int32_t CountPressed(Engine::KeyList) const override { return 0; }
    std::int32_t CountDown(Engine::KeyList) const override { return 0; }
};

} // namespace TestSupport
