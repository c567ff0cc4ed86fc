#include "engine/engine/core/MyEngine.h"

#include <utility>

#include "engine/engine/core/ApplicationParams.h"
#include "engine/engine/core/Environment.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/error.h"

namespace Engine {
namespace {

constinit LogSource s_log(L"MyEngine", L"ENGINE");

template <class T>
T* Held(const std::shared_ptr<T>& held, const wchar_t* missing)
{
    if (!held)
        throw error(missing);
    return held.get();
}

} // namespace

MyEngine& MyEngine::Instance()
{
    static MyEngine engine;
    return engine;
}

MyEngine::MyEngine()
    : ConsoleCommandReceiver(false)
    , m_renderTimer(L"TIMER_RENDER", true)
    , m_updateTimer(L"TIMER_UPDATE", true)
    , m_inputTimer(L"TIMER_INPUT", true)
{
    m_environment = std::make_shared<Environment>();
    SetEnvironmentLookup(m_environment.get());
    m_applicationParams = std::make_shared<ApplicationParams>();

    for (Timer* timer : {&m_renderTimer, &m_updateTimer, &m_inputTimer}) {
        timer->SetFrameHistory(true, true, 100);
        timer->GetCounter().Init(true);
    }
}

MyEngine::~MyEngine()
{
    ReleaseHeld(true);
}

template <class T>
std::shared_ptr<T> MyEngine::Take(std::shared_ptr<T>& held)
{
    std::unique_lock guard(m_managersLock);
    return std::exchange(held, nullptr);
}

ApplicationParams* MyEngine::GetApplicationParams() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_applicationParams, L"No ApplicationParams created!");
}

Environment* MyEngine::GetEnvironment() const
{
    std::shared_lock guard(m_managersLock);
    return Held(m_environment, L"No Environment created!");
}

void MyEngine::Stop(int exitValue)
{
    {
        std::lock_guard guard(m_stopLock);
        if (m_engineState.load(std::memory_order_acquire) == -1)
            return;
        // The exit value is in place before a loop can see the state end.
        m_exitValue.store(exitValue, std::memory_order_release);
        m_engineState.store(-1, std::memory_order_release);
    }
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
        Log(s_log, LogSeverity::INFO, LogLevel::L0).Get() << L"Engine::MyEngine::Stop" << L" Return Value" << exitValue;
}

void MyEngine::LockRender(bool exclusive)
{
    if (!AreWorkersInUse())
        return;
    if (exclusive)
        m_renderLock.LockExclusive();
    else
        m_renderLock.LockShared();
}

void MyEngine::UnlockRender(bool exclusive)
{
    if (!AreWorkersInUse())
        return;
    if (exclusive)
        m_renderLock.UnlockExclusive();
    else
        m_renderLock.UnlockShared();
}

void MyEngine::LockUpdate(bool exclusive)
{
    if (!AreWorkersInUse())
        return;
    if (exclusive)
        m_updateLock.LockExclusive();
    else
        m_updateLock.LockShared();
}

void MyEngine::UnlockUpdate(bool exclusive)
{
    if (!AreWorkersInUse())
        return;
    if (exclusive)
        m_updateLock.UnlockExclusive();
    else
        m_updateLock.UnlockShared();
}

void MyEngine::Release()
{
    ReleaseHeld(false);
}

void MyEngine::ReleaseHeld(bool processExit)
{
    if (ApplicationParams* params = m_applicationParams.get())
        params->SetSaveFolderFileSystem(nullptr);

    if (!processExit)
        SignalReleasePlugins.emit();

    Take(m_applicationParams).reset();
    std::shared_ptr<Environment> environment = Take(m_environment);
    if (GetEnvironmentLookup() == environment.get())
        SetEnvironmentLookup(nullptr);
    environment.reset();
}

} // namespace Engine
