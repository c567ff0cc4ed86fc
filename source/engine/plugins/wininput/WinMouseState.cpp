/*
 * Holds a down flag and a went-down flag for each mouse button and answers queries on single
 * buttons and lists. The down flags last until the button's up message, while the went-down flags
 * and the deltas last for one pass, which BeginPass opens by clearing them. The axis queries are
 * passed on to the Compute methods.
 */
#include "engine/plugins/wininput/WinMouseState.h"

#include <algorithm>

namespace Input {

bool WinMouseState::IsKnown(Button button)
{
    // The lower bound matters because the cast would turn a negative value into a huge index.
    return button >= 0 && static_cast<std::size_t>(button) < Engine::MouseButton::kCount;
}

bool WinMouseState::IsButtonDown(Button button) const
{
    return IsKnown(button) && m_down[static_cast<std::size_t>(button)].load();
}

bool WinMouseState::IsAnyButtonDown() const
{
    return CountDown() > 0;
}

bool WinMouseState::IsButtonUp(Button button) const
{
    // A button out of range is never down, so it counts as up here.
    return !IsButtonDown(button);
}

bool WinMouseState::AreAllButtonsUp() const
{
    return CountDown() == 0;
}

bool WinMouseState::WentDown(Button button) const
{
    return IsKnown(button) && m_wentDown[static_cast<std::size_t>(button)].load();
}

bool WinMouseState::AnyWentDown() const
{
    return std::any_of(m_wentDown.begin(), m_wentDown.end(), [](const std::atomic<bool>& flag) { return flag.load(); });
}

bool WinMouseState::AreButtonsDown(Engine::MouseButtonList buttons, const bool& exact) const
{
    if (!std::all_of(buttons.begin(), buttons.end(), [&](Button button) { return IsButtonDown(button); }))
        return false;
    // An empty list passes the check above, so with exact it asks that no button is down. {LEFT,
    // LEFT} fails while only the left one is held, as 1 is not 2.
    return !exact || static_cast<std::size_t>(CountDown()) == buttons.size();
}

bool WinMouseState::AreButtonsDownOneWentDown(Engine::MouseButtonList buttons, const bool& exact) const
{
    // An empty list gives false here, since any_of finds nothing in it.
    return AreButtonsDown(buttons, exact) &&
           std::any_of(buttons.begin(), buttons.end(), [&](Button button) { return WentDown(button); });
}

bool WinMouseState::AreButtonsUp(Engine::MouseButtonList buttons, const bool& exact) const
{
    if (!std::all_of(buttons.begin(), buttons.end(), [&](Button button) { return IsButtonUp(button); }))
        return false;
    // With one button held, exact needs a list of kCount - 1 buttons.
    const auto up = Engine::MouseButton::kCount - static_cast<std::size_t>(CountDown());
    return !exact || up == buttons.size();
}

bool WinMouseState::GetAxisValues(Engine::AxisList axes, float* smallest, float* largest, float* smallestMagnitude,
                                  float* largestMagnitude, float* position) const
{
    return ComputeAxisValues(axes, smallest, largest, smallestMagnitude, largestMagnitude, position);
}

bool WinMouseState::IsAxisMoving(Engine::AxisList axes) const
{
    return ComputeAxisMoving(axes);
}

void WinMouseState::SetButtonDown(Button button, bool down)
{
    if (IsKnown(button))
        m_down[static_cast<std::size_t>(button)].store(down);
}

void WinMouseState::SetWentDown(Button button, bool wentDown)
{
    if (IsKnown(button))
        m_wentDown[static_cast<std::size_t>(button)].store(wentDown);
}

void WinMouseState::BeginPass()
{
    // The down flags are left out on purpose: a button held across passes stays down but no longer
    // counts as having just gone down.
    ClearDeltas();
    for (auto& flag : m_wentDown)
        flag.store(false);
}

int WinMouseState::CountDown() const
{
    return static_cast<int>(
        std::count_if(m_down.begin(), m_down.end(), [](const std::atomic<bool>& flag) { return flag.load(); }));
}

} // namespace Input
