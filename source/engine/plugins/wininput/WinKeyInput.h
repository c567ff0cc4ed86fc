#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/IInputParams.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/plugins/wininput/WinKeyState.h"
#include "engine/plugins/wininput/QueuedMessage.h"

namespace Engine {
class InputBaseParams;
class MyEngine;
}

namespace Input {

// The key plug-in's settings, the child "WinKeyInputParams" of the input settings.
// "SIGNAL_ON_MSG" (default 1): every message is handled as it arrives, on the thread that pumps
// the window; 0 keeps the messages until the plug-in's Update.
class WinKeyInputParams final : public Engine::IInputParams {
public:
    WinKeyInputParams();
    ~WinKeyInputParams() override;

    // Only "SIGNAL_ON_MSG"; a missing one keeps the setting.
    bool Load(const Engine::XML::Node& node) override;
    void Save(Engine::XML::Node& node) const override;

    bool signalOnMessage = true;
};

// The key plug-in on the desktop window's Windows-shaped messages, named "WinKeyInput": a
// key-down message presses a key (KeyDown on the first, KeyHold on every one, the system's
// repeats included), a key-up message releases it, a character message types the character,
// unless it comes from a key whose press switched the bank (the console's key types nothing).
// Alt reaches it as an ordinary key (the window hands it on so); system keys do not.
//
// The messages are queued on the thread that pumps the window and handled in passes
// (ProcessQueue): at once, or in the input step ("SIGNAL_ON_MSG" 0), which may run on the input
// worker. One recursive lock guards the queue and the states; the signals are emitted under it.
// Log: "Logs\WinKeyInput.log", category "INPUT".
class WinKeyInput final : public Engine::IKeyInput, public SigSlot::has_slots {
public:
    // The engine may be null (tests): Init then connects to nothing, and AttachWindow does.
    // The settings must outlive the plug-in.
    WinKeyInput(Engine::MyEngine* engine, Engine::InputBaseParams& params);
    ~WinKeyInput() override;

    // Listens to the display's window. Throws Engine::error "Incompatible Window Plugin Used!"
    // for another kind of window.
    bool Init() override;
    // Forgets the last key and typed character of the selected bank; without "SIGNAL_ON_MSG" a
    // pass over the queued messages follows.
    void Update(const float& elapsed) override;
    Engine::KeyState& GetState(const bool& bank) override;
    bool IsVirtualKeyboard() override;
    // Sets text entry mode in both banks and tells the selected bank, when either differs.
    void SetVirtualKeyboard(const bool& on) override;

    // Listens to the messages of the desktop window from now on, and to no other window's.
    // Throws Engine::error "Incompatible Window Plugin Used!" for another kind of window.
    void AttachWindow(Engine::IWindow& window);

    // Connected to the window's message signal. Returns 0, so others see the message too.
    int onWindowsMessage(const Engine::IWindow::Handle& window, const std::uint32_t& message,
                         const std::uint32_t& wParam, const std::int32_t& lParam);
    // One pass over the queued messages.
    void ProcessQueue();

    WinKeyInputParams& GetPluginParams() { return *m_pluginParams; }

private:
    WinKeyState& SelectedState() { return m_states[GetBank() ? 1 : 0]; }
    void Handle(const QueuedMessage& message, WinKeyState& state, Engine::KeySignalBank& signals);
    // repeat: the message says the key was down before (the keyboard's auto-repeat).
    void KeyPressed(std::uint32_t key, bool repeat, WinKeyState& state, Engine::KeySignalBank& signals);
    void KeyReleased(std::uint32_t key, WinKeyState& state, Engine::KeySignalBank& signals);
    void CharacterTyped(std::uint32_t wParam, std::int32_t lParam, WinKeyState& state, Engine::KeySignalBank& signals);

    mutable std::recursive_mutex m_lock;
    // Guards the change of both banks' text entry flags (atomics read without it).
    std::mutex m_virtualKeyboardLock;
    std::array<WinKeyState, 2> m_states;
    [[maybe_unused]] Engine::MyEngine* m_engine;
    std::vector<QueuedMessage> m_queue;
    // The pass's own list, kept to reuse its memory.
    std::vector<QueuedMessage> m_pass;
    std::shared_ptr<WinKeyInputParams> m_pluginParams;
    // The key whose press switched the bank (the debug console's key), kNoKey for none: the
    // characters that key types belong to no bank and are dropped, and its repeats stay
    // repeats, until it is released or another key goes down.
    std::uint32_t m_bankSwitchKey = Engine::KeyState::kNoKey;
};

} // namespace Input
