#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/AxisMode.h"
#include "engine/engine/input/AxisName.h"
#include "engine/engine/input/IInput.h"
#include "engine/engine/input/MouseButton.h"
#include "engine/engine/input/MouseState.h"

namespace Engine {

class ProcessedList;

// The signals of one bank of a mouse plug-in. Each event carries the bank's state and the
// event's processed list.
struct MouseSignalBank {
    using AxisSignal = SigSlot::signal4<MouseState&, AxisName::Enumeration, AxisMode::Enumeration, ProcessedList&>;
    using MoveSignal = SigSlot::signal2<MouseState&, ProcessedList&>;
    using ButtonSignal = SigSlot::signal3<MouseState&, MouseButton::Enumeration, ProcessedList&>;

    // An axis moved: once with its direction (PLUS or MINUS), once more with PLUS_MINUS.
    AxisSignal Axis;
    // The pointer or the wheel moved.
    MoveSignal Move;
    MoveSignal MoveStop;
    MoveSignal MoveStart;
    ButtonSignal ButtonDown;
    ButtonSignal ButtonUp;
    ButtonSignal DoubleClick;
};

// A mouse plug-in.
class IMouseInput : public IInput {
public:
    IMouseInput(const std::wstring& name, InputBaseParams* params);
    ~IMouseInput() override;

    // The state of that bank, whatever bank is selected.
    virtual MouseState& GetState(const bool& bank) = 0;
    // Milliseconds.
    virtual std::uint32_t GetDoubleClickTime() = 0;
    // Moves the system pointer to render coordinates; a negative coordinate keeps the current
    // one. The base does nothing.
    virtual void SetCursorPosition(const int& x, const int& y);

    MouseSignalBank& GetSignals(bool bank) { return m_signals[bank ? 1 : 0]; }

protected:
    MouseSignalBank& SelectedSignals() { return GetSignals(GetBank()); }

private:
    std::array<MouseSignalBank, 2> m_signals;
};

} // namespace Engine
