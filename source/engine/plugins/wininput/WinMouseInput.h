#pragma once

#include <array>
#include <cstdint>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/plugins/wininput/WinMouseState.h"

namespace Engine {
class InputBaseParams;
class MyEngine;
}

namespace Input {

// The mouse plug-in on the desktop window's Windows-shaped messages, named "WinMouseInput":
// moves and the left, right, middle and two extra buttons, at the client position the message
// carries. Each message is handled when it arrives, on the thread that pumps the window, as a
// pass of its own.
class WinMouseInput final : public Engine::IMouseInput, public SigSlot::has_slots {
public:
    // The engine may be null (tests); the settings must outlive the plug-in.
    WinMouseInput(Engine::MyEngine* engine, Engine::InputBaseParams& params);
    ~WinMouseInput() override;

    bool Init() override;
    Engine::MouseState& GetState(const bool& bank) override;
    // The settings' DBL_CLICK_TIME, or the system's when they ask for it.
    std::uint32_t GetDoubleClickTime() override;

    // Listens to the messages of the desktop window from now on, and to no other window's.
    // Throws Engine::error "Incompatible Window Plugin Used!" for another kind of window.
    void AttachWindow(Engine::IWindow& window);

    // Connected to the window's message signal. Returns 0, so others see the message too.
    int onWindowMessage(const Engine::IWindow::Handle& window, const std::uint32_t& message,
                        const std::uint32_t& wParam, const std::int32_t& lParam);

private:
    WinMouseState& SelectedState() { return m_states[GetBank() ? 1 : 0]; }
    // Sends a move only when the position changed.
    void MouseMoved(const cml::vector2i& position);
    void ButtonPressed(Engine::MouseButton::Enumeration button, const cml::vector2i& position);
    void ButtonReleased(Engine::MouseButton::Enumeration button, const cml::vector2i& position);

    [[maybe_unused]] Engine::MyEngine* m_engine;
    std::array<WinMouseState, 2> m_states;
};

} // namespace Input
