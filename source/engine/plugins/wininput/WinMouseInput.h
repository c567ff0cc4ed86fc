#pragma once

#include <cstdint>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/rendering/IWindow.h"

namespace Engine {
class InputBaseParams;
class MyEngine;
}

namespace Input {

// The mouse plug-in on the window's Windows-shaped messages, named "WinMouseInput": moves and
// the left, right, middle and two extra buttons, at the client position the message carries.
class WinMouseInput final : public Engine::IMouseInput, public SigSlot::has_slots {
public:
    // The engine may be null (tests); the settings must outlive the plug-in.
    WinMouseInput(Engine::MyEngine* engine, Engine::InputBaseParams& params);
    ~WinMouseInput() override;

    bool Init() override;
    // Listens to the window's messages from now on, and to no other window's.
    void AttachWindow(Engine::IWindow& window);

    // Connected to the window's message signal. Returns 0, so others see the message too.
    int onWindowMessage(const Engine::IWindow::Handle& window, const std::uint32_t& message,
                        const std::uint32_t& wParam, const std::int32_t& lParam);

private:
    [[maybe_unused]] Engine::MyEngine* m_engine;
    [[maybe_unused]] Engine::InputBaseParams& m_params;
};

} // namespace Input
