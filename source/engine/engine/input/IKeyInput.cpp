#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/ProcessedList.h"

namespace Engine {

IKeyInput::IKeyInput(const std::wstring& name)
    : IInputPlugin(name)
{
}

IKeyInput::~IKeyInput() = default;

KeyState& IKeyInput::GetKeyState()
{
    return m_state;
}

void IKeyInput::KeyPressed(std::uint32_t key)
{
    if (key >= KeyState::kKeyCount)
        return;
    const auto code = static_cast<VirtualKeyCode::Enumeration>(key);
    KeySignalBank& bank = SelectedBank();
    if (m_state.Press(key)) {
        ProcessedList processed;
        bank.SignalKeyDown.emit(m_state, code, processed);
    }
    ProcessedList processed;
    bank.SignalKeyHold.emit(m_state, code, processed);
}

void IKeyInput::KeyReleased(std::uint32_t key)
{
    if (key >= KeyState::kKeyCount)
        return;
    if (!m_state.Release(key))
        return;
    ProcessedList processed;
    SelectedBank().SignalKeyUp.emit(m_state, static_cast<VirtualKeyCode::Enumeration>(key), processed);
}

void IKeyInput::CharacterTyped(wchar_t character)
{
    const auto c = static_cast<std::uint32_t>(character);
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    if (control || surrogate || c > 0x10FFFF)
        return;
    ProcessedList processed;
    SelectedBank().SignalKeyTyped.emit(m_state, character, processed);
}

} // namespace Engine
