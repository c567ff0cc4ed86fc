#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/engine/foundation/VirtualKeyCode.h"

namespace Engine {

// Which virtual keys are down and since when (tick count). Written by the key plug-in on the
// thread that handles the window's messages, read from any loop.
class KeyState {
public:
    static constexpr std::size_t kKeyCount = 256;

    // True on the first press, false when the key was down already (a repeat). Keys past 255 are
    // ignored.
    bool Press(std::uint32_t key);
    // True when the key was down.
    bool Release(std::uint32_t key);
    void ReleaseAll();

    bool IsKeyDown(std::uint32_t key) const;
    // Milliseconds since the key went down, 0 when it is up. A key that went down within the
    // current millisecond reads 1, so that a non-zero time always means "held".
    std::uint32_t GetKeyDownTime(std::uint32_t key) const;
    // True when every listed key is down and, when exclusive, no other key is.
    bool AreKeysDown(std::span<const VirtualKeyCode::Enumeration> keys, bool exclusive) const;

private:
    std::array<std::atomic<bool>, kKeyCount> m_down{};
    std::array<std::atomic<std::uint32_t>, kKeyCount> m_downSince{};
};

} // namespace Engine
