#pragma once

#include <array>
#include <string>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/IInput.h"
#include "engine/engine/input/KeyState.h"

namespace Engine {

class ProcessedList;

// The signals of one bank of a key plug-in. Each event carries the bank's state and the event's
// processed list.
struct KeySignalBank {
    using KeySignal = SigSlot::signal3<KeyState&, VirtualKeyCode::Enumeration, ProcessedList&>;

    // A key went down; not for the keyboard's repeats.
    KeySignal KeyDown;
    KeySignal KeyUp;
    // Every key-down message, the first and each repeat.
    KeySignal KeyHold;
    // A character was typed.
    SigSlot::signal3<KeyState&, const wchar_t&, ProcessedList&> KeyTyped;
    // Text entry mode was switched.
    SigSlot::signal1<const bool&> VirtualKeyboard;
};

// A key plug-in.
class IKeyInput : public IInput {
public:
    IKeyInput(const std::wstring& name, InputBaseParams* params);
    ~IKeyInput() override;

    // The state of that bank, whatever bank is selected.
    virtual KeyState& GetState(const bool& bank) = 0;
    // Text entry ("virtual keyboard") mode.
    virtual bool IsVirtualKeyboard() = 0;
    virtual void SetVirtualKeyboard(const bool& on) = 0;

    KeySignalBank& GetSignals(bool bank) { return m_signals[bank ? 1 : 0]; }

protected:
    KeySignalBank& SelectedSignals() { return GetSignals(GetBank()); }

private:
    std::array<KeySignalBank, 2> m_signals;
};

} // namespace Engine
