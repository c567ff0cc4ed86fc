#pragma once

#include <cstdint>
#include <memory>

#include "engine/engine/core/ConsoleCommandReceiver.h"
#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/Timer.h"

namespace Engine {

class ApplicationParams;
class Environment;

// Width and height of a display mode in pixels.
struct DisplayModeSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The one engine object of the process. It owns the engine's managers and its loop timers and
// hands them out through getters that never return an absent one: a missing object is thrown
// as Engine::error "No ... created!".
class MyEngine : public ConsoleCommandReceiver {
public:
    // Built on first call, destroyed at process exit.
    static MyEngine& Instance();

    ~MyEngine() override;
    MyEngine(const MyEngine&) = delete;
    MyEngine& operator=(const MyEngine&) = delete;

    ApplicationParams* GetApplicationParams() const;
    // Also the process-wide environment lookup while the engine holds it.
    Environment* GetEnvironment() const;

    Timer& GetRenderTimer() { return m_renderTimer; }
    Timer& GetUpdateTimer() { return m_updateTimer; }
    Timer& GetInputTimer() { return m_inputTimer; }

    // Until the engine owns a cursor and a display, the text macros read the cursor position
    // (pixels) and the current display mode from here: the cursor stands at 0 0 and there is
    // no display mode (0 by 0).
    cml::vector2f GetCursorPosition() const { return {0.0f, 0.0f}; }
    DisplayModeSize GetDisplayModeSize() const { return {}; }

    // Drops what the engine holds; the getters throw afterwards. A second call finds nothing.
    void Release();

private:
    MyEngine();

    std::shared_ptr<ApplicationParams> m_applicationParams;
    std::shared_ptr<Environment> m_environment;
    Timer m_renderTimer;
    Timer m_updateTimer;
    Timer m_inputTimer;
};

} // namespace Engine
