// The process's one engine, and putting it back for the next test.
#include "engine/engine/resources/MyEngine.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/engine/core/DebugConsole.h"
#include "engine/engine/foundation/IThread.h"
#include "engine/engine/resources/Environment.h"
#include "engine/engine/foundation/IEnvironmentLookup.h"

namespace Engine {
namespace {

// Set once the engine is built, so a reset never builds one.
std::atomic<MyEngine*> s_built{nullptr};

} // namespace

// The engine object is built here, above every manager it makes; MyEngine::Instance, which the
// layers below call, reaches it through this construction.
MyEngine& MyEngine::Construct()
{
    static MyEngine engine;
    static const bool noted = (s_built.store(&engine, std::memory_order_release), true);
    (void)noted;
    return engine;
}

const bool MyEngine::s_constructionInstalled = (SetConstruction(&MyEngine::Construct), true);

void MyEngine::ResetForTests()
{
    MyEngine* engine = s_built.load(std::memory_order_acquire);
    if (engine == nullptr)
        return;
    engine->m_engineState.store(0, std::memory_order_release);
    engine->m_exitValue.store(0, std::memory_order_release);
    engine->m_workersInUse.store(false, std::memory_order_release);
    engine->m_renderWorker.reset();
    engine->m_updateWorker.reset();
    engine->m_inputWorker.reset();
    engine->m_loopThreads = 0;
    engine->m_renderPeriod = 1.0 / 6000.0;
    engine->m_updatePeriod = 1.0 / 6000.0;
    engine->m_inputPeriod = 1.0 / 6000.0;
    for (Timer* timer : {&engine->m_renderTimer, &engine->m_updateTimer, &engine->m_inputTimer}) {
        timer->SetPaused(0);
        timer->SetTimeFactor(1.0);
    }

    engine->m_debugMode.store(false, std::memory_order_release);
    engine->m_debugRun.store(false, std::memory_order_release);
    engine->m_debugSingleStep.store(false, std::memory_order_release);
    engine->m_debugStepLength = static_cast<double>(1.0f / 30.0f);
    engine->m_statisticsPage.store(0, std::memory_order_relaxed);
    {
        std::lock_guard guard(engine->m_screenshotLock);
        engine->m_screenshotPending.store(false, std::memory_order_release);
        engine->m_screenshotFileName.clear();
        engine->m_screenshotKind = 0;
    }

    engine->m_focus.store(true, std::memory_order_release);
    engine->m_focusChangesDisabled.store(false, std::memory_order_release);
    engine->m_showConsole = false;
    engine->m_maxConsoleHistory = UINT32_MAX;
    engine->m_debugConsole = engine->m_ownDebugConsole.get();

    engine->m_initParams = MyEngineInitParams{};
    engine->m_saveFolderFileSystemType = 0;
    engine->m_saveFolderFileSystemPriority = INT32_MIN;
    if (engine->m_environment)
        SetEnvironmentLookup(engine->m_environment.get());
}

} // namespace Engine

// Every program that links the engine core keeps this file (the core's CMakeLists.txt asks the
// linker for this symbol), so the construction is installed even where nothing calls into it.
extern "C" const char verdalune_engine_construction = 0;
