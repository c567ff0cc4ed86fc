#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "engine/engine/core/ConsoleCommandManager.h"
#include "engine/engine/core/ConsoleCommandReceiver.h"
#include "engine/engine/core/MyEngineInitProgress.h"
#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/RWLock.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/Timer.h"

namespace Engine {

class ApplicationParams;
class Environment;
class TypedConsoleCommand;

// Width and height of a display mode in pixels.
struct DisplayModeSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The one engine object of the process. It owns the engine's managers and its loop timers and
// hands them out through getters that never return an absent one: a missing object is thrown
// as Engine::error "No ... created!".
//
// Loop steps may run on worker threads while the main thread pumps messages, so the managers
// the engine holds are guarded by a lock of their own: a getter never sees a manager half
// dropped. A getter returns a plain pointer, valid while the engine holds the manager, which is
// until Release on the main thread after every loop has ended.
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

    ConsoleCommandManager& GetConsoleCommandManager() { return m_consoleCommandManager; }

    // Until the engine owns a cursor and a display, the text macros read the cursor position
    // (pixels) and the current display mode from here: the cursor stands at 0 0 and there is
    // no display mode (0 by 0).
    cml::vector2f GetCursorPosition() const { return {0.0f, 0.0f}; }
    DisplayModeSize GetDisplayModeSize() const { return {}; }


    // 0 created, 1 while the main loop runs, -1 once it has ended or been stopped.
    int GetEngineState() const { return m_engineState.load(std::memory_order_acquire); }
    int GetExitValue() const { return m_exitValue.load(std::memory_order_acquire); }
    bool IsInitialised() const { return m_initialised; }

    // Ends every loop at its next test of the state. Only the first call after the loops ended
    // sets the exit value; later ones change nothing.
    void Stop(int exitValue);

    // Keep a render or update step out (exclusive) or run as one (shared). Only while loop
    // workers are in use; otherwise the steps share the caller's thread and nothing is locked.
    void LockRender(bool exclusive);
    void UnlockRender(bool exclusive);
    void LockUpdate(bool exclusive);
    void UnlockUpdate(bool exclusive);
    bool AreWorkersInUse() const { return m_workersInUse.load(std::memory_order_acquire); }

    bool HasFocus() const { return m_focus.load(std::memory_order_acquire); }
    bool AreFocusChangesDisabled() const { return m_focusChangesDisabled.load(std::memory_order_acquire); }
    void SetFocusChangesDisabled(bool disabled) { m_focusChangesDisabled.store(disabled, std::memory_order_release); }

    // Seconds between two steps of each loop.
    double GetRenderPeriod() const { return m_renderPeriod; }
    double GetUpdatePeriod() const { return m_updatePeriod; }
    double GetInputPeriod() const { return m_inputPeriod; }
    void SetRenderPeriod(double seconds) { m_renderPeriod = seconds; }
    void SetUpdatePeriod(double seconds) { m_updatePeriod = seconds; }
    void SetInputPeriod(double seconds) { m_inputPeriod = seconds; }

    // Engine::EngineThreads flags: the loops that run on workers of their own.
    int GetLoopThreads() const { return m_loopThreads; }
    void SetLoopThreads(int flags) { m_loopThreads = flags; }

    // Drops what the engine holds, in the order that lets each manager still reach the ones it
    // depends on; the getters throw afterwards. A second call finds nothing.
    void Release();

    // Emitted once by the start-up after the configuration and the command line are read; the
    // back-ends are created and installed on it.
    SigSlot::signal0 SignalRegisterPlugins;
    // Emitted by the start-up before the start parameters' file systems are added; file-system
    // factories are registered on it.
    SigSlot::signal0 SignalRegisterFileSystems;
    // Emitted by Release; the back-ends are dropped on it.
    SigSlot::signal0 SignalReleasePlugins;
    SigSlot::signal1<const MyEngineInitProgress::Enumeration&> SignalInitProgress;
    // Each step of the render and the update loop, with that loop's timer.
    SigSlot::signal1<Timer&> SignalRender;
    SigSlot::signal1<Timer&> SignalUpdate;
    SigSlot::signal1<const bool&> SignalConsoleInputMode;
    SigSlot::signal1<TypedConsoleCommand*> SignalConsoleLineChanged;
    SigSlot::signal1<TypedConsoleCommand*> SignalConsoleLineRemoved;
    SigSlot::signal2<TypedConsoleCommand*, const int&> SignalConsoleLineAdded;
    SigSlot::signal1<const bool&> SignalFocusChanged;
    // (source, event name, data).
    SigSlot::signal3<const std::wstring&, const std::wstring&, const void*> SignalEvent;

private:
    MyEngine();

    // The shutdown; at process exit the registry of file systems and the back-end registration
    // may already be gone, so only the engine's own references are dropped then.
    void ReleaseHeld(bool processExit);

    // Moves a held object out under the lock; the caller lets it go outside, because a
    // manager's destructor may call back into the engine.
    template <class T>
    std::shared_ptr<T> Take(std::shared_ptr<T>& held);

    std::atomic<int> m_engineState{0};
    std::atomic<int> m_exitValue{0};
    bool m_initialised = false;
    std::atomic<bool> m_focus{true};

    // Guards every manager pointer and list below against a getter on a loop thread.
    mutable std::shared_mutex m_managersLock;
    std::shared_ptr<ApplicationParams> m_applicationParams;
    std::shared_ptr<Environment> m_environment;

    ConsoleCommandManager m_consoleCommandManager;
    Timer m_renderTimer;
    Timer m_updateTimer;
    Timer m_inputTimer;

    double m_renderPeriod = 1.0 / 6000.0;
    double m_updatePeriod = 1.0 / 6000.0;
    double m_inputPeriod = 1.0 / 6000.0;

    bool m_debugMode = false;
    bool m_screenshotPending = false;
    std::wstring m_screenshotFileName;
    int m_screenshotKind = 0;

    RWLock m_updateLock;
    RWLock m_renderLock;
    int m_loopThreads = 0;

    bool m_debugRun = false;
    bool m_debugSingleStep = false;
    // The single-precision 1/30 widened, as the update step advances by it.
    double m_debugStepLength = static_cast<double>(1.0f / 30.0f);

    int m_saveFolderFileSystemType = 0;
    int m_saveFolderFileSystemPriority = INT32_MIN;
    std::atomic<bool> m_workersInUse{false};
    int m_statisticsPage = 0;
    std::atomic<bool> m_focusChangesDisabled{false};

    // Serialises Stop: the console's thread and the window's may both stop the engine.
    std::mutex m_stopLock;
};

} // namespace Engine
