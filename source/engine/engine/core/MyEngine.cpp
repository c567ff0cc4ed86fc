#include "engine/engine/core/MyEngine.h"

#include "engine/engine/core/ApplicationParams.h"
#include "engine/engine/core/Environment.h"
#include "engine/engine/foundation/error.h"

namespace Engine {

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
    Release();
}

ApplicationParams* MyEngine::GetApplicationParams() const
{
    if (!m_applicationParams)
        throw error(L"No ApplicationParams created!");
    return m_applicationParams.get();
}

Environment* MyEngine::GetEnvironment() const
{
    if (!m_environment)
        throw error(L"No Environment created!");
    return m_environment.get();
}

void MyEngine::Release()
{
    if (m_applicationParams)
        m_applicationParams->SetSaveFolderFileSystem(nullptr);
    m_applicationParams.reset();
    if (GetEnvironmentLookup() == m_environment.get())
        SetEnvironmentLookup(nullptr);
    m_environment.reset();
}

} // namespace Engine
