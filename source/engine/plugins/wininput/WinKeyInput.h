#pragma once

#include <array>
#include <cstdint>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/plugins/wininput/WinKeyState.h"

namespace Engine {
class InputBaseParams;
class MyEngine;
}

namespace Input {

// The key plug-in on the desktop window's Windows-shaped messages, named "WinKeyInput". Each
// message is handled when it arrives, on the thread that pumps the window: a key-down message
// presses a key (KeyDown on the first, KeyHold on every one), a key-up message releases it, a
// character message types the character. Alt reaches it as an ordinary key; system keys do not.
class WinKeyInput final : public Engine::IKeyInput, public SigSlot::has_slots {
public:
    // The engine may be null (tests); the settings must outlive the plug-in.
    WinKeyInput(Engine::MyEngine* engine, Engine::InputBaseParams& params);
    ~WinKeyInput() override;

    bool Init() override;
    // Forgets the last key and typed character of the selected bank.
    void Update(const float& elapsed) override;
    Engine::KeyState& GetState(const bool& bank) override;
    bool IsVirtualKeyboard() override;
    // Sets text entry mode in both banks and tells the selected bank, when either differs.
    void SetVirtualKeyboard(const bool& on) override;

    // Listens to the messages of the desktop window from now on, and to no other window's.
    // Throws Engine::error "Incompatible Window Plugin Used!" for another kind of window.
    void AttachWindow(Engine::IWindow& window);

    // Connected to the window's message signal. Returns 0, so others see the message too.
    int onWindowMessage(const Engine::IWindow::Handle& window, const std::uint32_t& message,
                        const std::uint32_t& wParam, const std::int32_t& lParam);

private:
    WinKeyState& SelectedState() { return m_states[GetBank() ? 1 : 0]; }
    void KeyPressed(std::uint32_t key);
    void KeyReleased(std::uint32_t key);
    void CharacterTyped(wchar_t character);

    [[maybe_unused]] Engine::MyEngine* m_engine;
    std::array<WinKeyState, 2> m_states;
};

} // namespace Input
