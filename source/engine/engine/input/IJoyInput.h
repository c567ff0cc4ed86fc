#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/AxisMode.h"
#include "engine/engine/input/AxisName.h"
#include "engine/engine/input/IInput.h"
#include "engine/engine/input/JoyButton.h"
#include "engine/engine/input/JoyState.h"
#include "engine/engine/input/ProcessedList.h"

namespace Engine {

// The signals of one bank of a joystick plug-in: those of the mouse on joystick states and
// buttons, and three of indexed controls (index, value). Nothing sends them yet: only the null
// joystick exists.
struct JoySignalBank {
    using AxisSignal = SigSlot::signal4<JoyState&, AxisName::Enumeration, AxisMode::Enumeration, ProcessedList&>;
    using MoveSignal = SigSlot::signal2<JoyState&, ProcessedList&>;
    using ButtonSignal = SigSlot::signal3<JoyState&, JoyButton::Enumeration, ProcessedList&>;
    using ControlSignal = SigSlot::signal4<JoyState&, std::uint8_t, const float&, ProcessedList&>;

    AxisSignal Axis;
    MoveSignal Move;
    MoveSignal MoveStop;
    MoveSignal MoveStart;
    ButtonSignal ButtonDown;
    ButtonSignal ButtonUp;
    ControlSignal Slider;
    ControlSignal PointOfView;
    ControlSignal Trigger;
};

// A joystick plug-in. The engine ships only the null one (NULLJoyInput.h).
class IJoyInput : public IInput {
public:
    IJoyInput(const std::wstring& name, InputBaseParams* params);
    ~IJoyInput() override;

    virtual int GetJoystickCount() = 0;
    // The state of the named joystick in that bank.
    virtual JoyState& GetState(const std::wstring& joystick, const bool& bank) = 0;
    virtual JoyState& GetStateByIndex(int index, const bool& bank) = 0;

    JoySignalBank& GetSignals(bool bank) { return m_signals[bank ? 1 : 0]; }

private:
    std::array<JoySignalBank, 2> m_signals;
};

} // namespace Engine
