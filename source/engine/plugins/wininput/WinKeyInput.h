#pragma once

#include <cstdint>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/rendering/IWindow.h"

namespace Engine {
class InputBaseParams;
class MyEngine;
}

namespace Input {

// The key plug-in on the window's Windows-shaped messages, named "WinKeyInput": key down (also
// the system-key form) presses a key, key up releases it, a character message types it.
class WinKeyInput final : public Engine::IKeyInput, public SigSlot::has_slots {
public:
    // The engine may be null (tests); the settings must outlive the plug-in.
    WinKeyInput(Engine::MyEngine* engine, Engine::InputBaseParams& params);
    ~WinKeyInput() override;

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
