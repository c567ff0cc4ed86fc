#pragma once

#include <array>
#include <string>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/IInputPlugin.h"
#include "engine/engine/input/MouseButton.h"
#include "engine/engine/input/MouseState.h"

namespace Engine {

class ProcessedList;

// The signals of one bank of a mouse plug-in.
struct MouseSignalBank {
    using MoveSignal = SigSlot::signal2<MouseState&, ProcessedList&>;
    using ButtonSignal = SigSlot::signal3<MouseState&, MouseButton::Enumeration, ProcessedList&>;

    MoveSignal SignalMove;
    ButtonSignal SignalButtonDown;
    ButtonSignal SignalButtonUp;
};

// A mouse plug-in. Back-ends turn their platform's events into MouseMoved, ButtonPressed and
// ButtonReleased, which keep the mouse state and send on the selected bank.
class IMouseInput : public IInputPlugin {
public:
    explicit IMouseInput(const std::wstring& name);
    ~IMouseInput() override;

    virtual MouseState& GetMouseState();
    // bank: 0 or 1.
    MouseSignalBank& GetBank(int bank) { return m_banks.at(static_cast<std::size_t>(bank)); }

protected:
    // Sends a move only when the position changed.
    void MouseMoved(MouseState::Position position);
    void ButtonPressed(MouseButton::Enumeration button, MouseState::Position position);
    void ButtonReleased(MouseButton::Enumeration button, MouseState::Position position);

private:
    MouseSignalBank& SelectedBank() { return GetBank(GetSelectedBank()); }

    MouseState m_state;
    std::array<MouseSignalBank, kBankCount> m_banks;
};

} // namespace Engine
