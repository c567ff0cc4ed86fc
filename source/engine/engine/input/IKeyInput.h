#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/input/IInputPlugin.h"
#include "engine/engine/input/KeyState.h"

namespace Engine {

class ProcessedList;

// The signals of one bank of a key plug-in.
struct KeySignalBank {
    using KeySignal = SigSlot::signal3<KeyState&, VirtualKeyCode::Enumeration, ProcessedList&>;
    using CharacterSignal = SigSlot::signal3<KeyState&, const wchar_t&, ProcessedList&>;

    // The first press of a key.
    KeySignal SignalKeyDown;
    KeySignal SignalKeyUp;
    // Every press, the keyboard's repeats included.
    KeySignal SignalKeyHold;
    // Printable characters and the blank; never those of BACK, TAB and RETURN.
    CharacterSignal SignalKeyTyped;
    // Characters from an on-screen keyboard.
    CharacterSignal SignalVirtualKeyboard;
};

// A key plug-in. Back-ends turn their platform's events into KeyPressed, KeyReleased and
// CharacterTyped, which keep the key state and send on the selected bank.
class IKeyInput : public IInputPlugin {
public:
    explicit IKeyInput(const std::wstring& name);
    ~IKeyInput() override;

    virtual KeyState& GetKeyState();
    // bank: 0 or 1.
    KeySignalBank& GetBank(int bank) { return m_banks.at(static_cast<std::size_t>(bank)); }

protected:
    void KeyPressed(std::uint32_t key);
    void KeyReleased(std::uint32_t key);
    // Control characters (below the blank, DEL and U+0080..U+009F) and surrogates are dropped.
    void CharacterTyped(wchar_t character);

private:
    KeySignalBank& SelectedBank() { return GetBank(GetSelectedBank()); }

    KeyState m_state;
    std::array<KeySignalBank, kBankCount> m_banks;
};

} // namespace Engine
