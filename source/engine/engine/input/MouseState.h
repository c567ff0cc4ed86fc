#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/engine/input/MouseButton.h"

namespace Engine {

// The mouse position in client pixels and which buttons are down. Written by the mouse
// plug-in, read from any loop.
class MouseState {
public:
    struct Position {
        std::int32_t x = 0;
        std::int32_t y = 0;

        friend bool operator==(const Position&, const Position&) = default;
    };

    void SetPosition(Position position);
    Position GetPosition() const;

    // True when the button was up. Buttons outside LEFT..MB_8 are ignored.
    bool Press(MouseButton::Enumeration button);
    // True when the button was down.
    bool Release(MouseButton::Enumeration button);
    bool IsButtonDown(MouseButton::Enumeration button) const;

private:
    static bool IsValid(MouseButton::Enumeration button) { return button >= 0 && button < MouseButton::END; }

    std::atomic<std::int32_t> m_x{0};
    std::atomic<std::int32_t> m_y{0};
    std::array<std::atomic<bool>, MouseButton::END> m_down{};
};

} // namespace Engine
