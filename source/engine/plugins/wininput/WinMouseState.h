#pragma once

#include <array>
#include <atomic>

#include "engine/engine/input/MouseState.h"

namespace Input {

// The mouse state of one bank of the Windows mouse plug-in: the eight buttons' down and
// went-down flags beside the positions and deltas of Engine::MouseState. A button value outside
// LEFT..MB_8 (END from a node file, say) is never down and never went down.
class WinMouseState final : public Engine::MouseState {
public:
    using Button = Engine::MouseButton::Enumeration;

    bool IsButtonDown(Button button) const override;
    bool IsAnyButtonDown() const override;
    bool IsButtonUp(Button button) const override;
    bool AreAllButtonsUp() const override;
    bool WentDown(Button button) const override;
    bool AnyWentDown() const override;
    bool AreButtonsDown(Engine::MouseButtonList buttons, const bool& exact) const override;
    bool AreButtonsDownOneWentDown(Engine::MouseButtonList buttons, const bool& exact) const override;
    bool AreButtonsUp(Engine::MouseButtonList buttons, const bool& exact) const override;
    bool GetAxisValues(Engine::AxisList axes, float* smallest, float* largest, float* smallestMagnitude,
                       float* largestMagnitude, float* position) const override;
    bool IsAxisMoving(Engine::AxisList axes) const override;

    // The plug-in's writes. Buttons outside the table are ignored.
    void SetButtonDown(Button button, bool down);
    void SetWentDown(Button button, bool wentDown);
    // The start of a pass: deltas, pass sums and went-down flags back to 0.
    void BeginPass();

private:
    static bool IsKnown(Button button);
    int CountDown() const;

    std::array<std::atomic<bool>, Engine::MouseButton::kCount> m_down{};
    std::array<std::atomic<bool>, Engine::MouseButton::kCount> m_wentDown{};
};

} // namespace Input
