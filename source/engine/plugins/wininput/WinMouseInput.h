#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/IInputParams.h"
#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/plugins/wininput/QueuedMessage.h"
#include "engine/plugins/wininput/WinMouseState.h"

namespace Engine {
class DisplayModeFullscreen;
class InputBaseParams;
class MyEngine;
}

namespace Input {

// The mouse plug-in's settings, the child "WinMouseInputParams" of the input settings.
// "SIGNAL_ON_MSG" (default 1): every message is handled as it arrives, on the thread that pumps
// the window; 0 keeps the messages until the plug-in's Update.
class WinMouseInputParams final : public Engine::IInputParams {
public:
    WinMouseInputParams();
    ~WinMouseInputParams() override;

    // Only "SIGNAL_ON_MSG"; a missing one keeps the setting.
    bool Load(const Engine::XML::Node& node) override;
    void Save(Engine::XML::Node& node) const override;

    bool signalOnMessage = true;
};

// The mouse plug-in on the desktop window's Windows-shaped messages, named "WinMouseInput":
// pointer moves (with their axis directions, start and stop), the wheel, and the left, right
// and middle buttons with their double clicks. Positions arrive in client pixels and become
// render pixels (render resolution / window size) and a position relative to the window.
//
// The messages are queued on the thread that pumps the window and handled in passes
// (ProcessQueue): at once, or in the input step ("SIGNAL_ON_MSG" 0), which may run on the
// input worker. One pass runs at a time; messages that arrive during it, sent by its receivers
// or on another thread, join it. An input step that comes during a pass leaves the pass's
// sums and flags to its receivers: the pass ends the step once its messages are told. A lock
// guards the queue, the scale and the changes to the states; the signals are emitted without
// it, since their receivers take locks of their own (the input controls', the GUI's) whose
// holders call into the plug-in.
class WinMouseInput final : public Engine::IMouseInput, public SigSlot::has_slots {
public:
    // The window's client size and the render pixels per client pixel.
    struct WindowScale {
        std::int32_t width = 640;
        std::int32_t height = 480;
        float ratioX = 1.0f;
        float ratioY = 1.0f;
    };

    // The engine may be null (tests): Init then connects to nothing, and AttachWindow does.
    // The settings must outlive the plug-in.
    WinMouseInput(Engine::MyEngine* engine, Engine::InputBaseParams& params);
    ~WinMouseInput() override;

    // Takes the window's scale from the display and listens to the display's window. Throws
    // Engine::error "Incompatible Window Plugin Used!" for another kind of window.
    bool Init() override;
    // The input step: a pass over the queued messages, or with "SIGNAL_ON_MSG" the end of the
    // pass sums and of a running move.
    void Update(const float& elapsed) override;
    Engine::MouseState& GetState(const bool& bank) override;
    // The settings' DBL_CLICK_TIME, or the system's when they ask for it.
    std::uint32_t GetDoubleClickTime() override;
    // Render coordinates; a negative one keeps the current one. Moves the state without a
    // signal and the system pointer with it; nothing before Init.
    void SetCursorPosition(const int& x, const int& y) override;

    // Listens to the messages of the desktop window from now on, and to no other window's.
    // Throws Engine::error "Incompatible Window Plugin Used!" for another kind of window.
    void AttachWindow(Engine::IWindow& window);
    // The display's mode changed: its window size and render ratios from now on.
    void SetWindowScale(const WindowScale& scale);
    WindowScale GetWindowScale() const;

    // Connected to the window's message signal. Returns 0, so others see the message too.
    int onWindowsMessage(const Engine::IWindow::Handle& window, const std::uint32_t& message,
                         const std::uint32_t& wParam, const std::int32_t& lParam);
    // Connected to the display's mode-change signal: the new physical size and render ratios.
    int onDisplayModeChanged(const Engine::DisplayModeFullscreen& mode);
    // One pass over the queued messages.
    void ProcessQueue();

    WinMouseInputParams& GetPluginParams() { return *m_pluginParams; }

private:
    WinMouseState& SelectedState() { return m_states[GetBank() ? 1 : 0]; }
    void Append(const QueuedMessage& message);
    // The pass holds the lock once and lets go of it while a signal is emitted.
    using Guard = std::unique_lock<std::recursive_mutex>;
    void Handle(const QueuedMessage& message, WinMouseState& state, Engine::MouseSignalBank& signals, Guard& lock);
    void Moved(std::int32_t lParam, WinMouseState& state, Engine::MouseSignalBank& signals, Guard& lock);
    void Wheel(std::uint32_t wParam, WinMouseState& state, Engine::MouseSignalBank& signals, Guard& lock);
    void StopMove(WinMouseState& state, Engine::MouseSignalBank& signals, Guard& lock);
    // The input step's end in "SIGNAL_ON_MSG" mode: both states' pass values cleared and a
    // running move stopped.
    void EndStep(Guard& lock);

    mutable std::recursive_mutex m_lock;
    std::array<WinMouseState, 2> m_states;
    [[maybe_unused]] Engine::MyEngine* m_engine;
    std::vector<QueuedMessage> m_queue;
    // The running pass's own list, kept to reuse its memory.
    std::vector<QueuedMessage> m_pass;
    bool m_passRunning = false;
    // An input step came during a pass; the pass ends the step when it is through.
    bool m_stepEndPending = false;
    WindowScale m_scale;
    std::shared_ptr<WinMouseInputParams> m_pluginParams;
    bool m_moving = false;
    Engine::IWindow* m_window = nullptr;
};

} // namespace Input
