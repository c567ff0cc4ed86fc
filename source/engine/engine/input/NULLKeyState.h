#pragma once

#include "engine/engine/input/KeyState.h"

namespace Engine {

// The state of the null keyboard. It answers every question with 0 or false, except that all
// keys are up; it even denies that listed keys are up (AreKeysUp), so a combination that waits
// for a release never completes on it.
class NULLKeyState final : public KeyState {
public:
    std::int32_t DownTime(std::uint32_t) const override { return 0; }
    bool IsAnyKeyDown() const override { return false; }
    bool WasPressed(std::uint32_t) const override { return false; }
    bool AnyPressed() const override { return false; }
    std::int32_t UpTime(std::uint32_t) const override { return 0; }
    bool AreAllKeysUp() const override { return true; }
    bool AreKeysDownOnePressed(KeyList, const bool&) const override { return false; }
    bool AreKeysDown(KeyList, const bool&) const override { return false; }
    bool AreKeysUp(KeyList, const bool&) const override { return false; }
    std::int32_t CountPressed(KeyList) const override { return 0; }
    std::int32_t CountDown(KeyList) const override { return 0; }
    std::int32_t CountUp(KeyList) const { return 0; }
};

} // namespace Engine
