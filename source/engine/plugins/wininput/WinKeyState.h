#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/engine/input/KeyState.h"

namespace Input {

// The key state of one bank of the Windows key plug-in: for each of the 256 virtual keys
// whether it is down, whether it went down in the current pass, and the tick counts of its last
// press and release. A key code above 255 is never down and never pressed.
class WinKeyState final : public Engine::KeyState {
public:
    // While the key is down, at least 1: a key pressed within the current millisecond is held
    // all the same, and callers test "held" as a down time other than 0. The same for UpTime
    // while the key is up.
    std::int32_t DownTime(std::uint32_t key) const override;
    bool IsAnyKeyDown() const override;
    bool WasPressed(std::uint32_t key) const override;
    bool AnyPressed() const override;
    std::int32_t UpTime(std::uint32_t key) const override;
    bool AreAllKeysUp() const override;
    bool AreKeysDownOnePressed(Engine::KeyList keys, const bool& exact) const override;
    bool AreKeysDown(Engine::KeyList keys, const bool& exact) const override;
    bool AreKeysUp(Engine::KeyList keys, const bool& exact) const override;
    std::int32_t CountPressed(Engine::KeyList keys) const override;
    std::int32_t CountDown(Engine::KeyList keys) const override;
    std::int32_t CountUp(Engine::KeyList keys) const;

    bool IsKeyDown(std::uint32_t key) const;
    // The plug-in's writes; keys above 255 are ignored. Press and Release stamp the tick count.
    void Press(std::uint32_t key);
    void Release(std::uint32_t key);
    void SetPressed(std::uint32_t key, bool pressed);
    // Clears the down flag alone, keeping the up tick.
    void ClearDown(std::uint32_t key);
    // The start of a pass: no key pressed.
    void ClearPressed();

private:
    static constexpr std::size_t kCount = Engine::VirtualKeyCode::kCount;
    static bool IsKnown(std::uint32_t key) { return key < kCount; }
    std::size_t CountAllDown() const;

    std::array<std::atomic<bool>, kCount> m_down{};
    std::array<std::atomic<bool>, kCount> m_pressed{};
    std::array<std::atomic<std::uint32_t>, kCount> m_downTick{};
    std::array<std::atomic<std::uint32_t>, kCount> m_upTick{};
};

} // namespace Input
