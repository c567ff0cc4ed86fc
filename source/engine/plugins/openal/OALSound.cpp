#include "engine/plugins/openal/OALSound.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"

namespace OpenAL {

namespace {
constinit Engine::LogSource s_log(L"OALSound", L"SOUND");
}

OALSound::OALSound(Engine::MyEngine* engine, Engine::SoundBaseParams& baseParams)
    : Engine::ISound(L"OALSound", &baseParams)
    , m_engine(engine)
    , m_baseParams(baseParams)
{
}

bool OALSound::Init()
{
    using Engine::Log;
    using Engine::LogLevel;
    using Engine::LogSeverity;
    if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
        Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
            << "OpenAL::OALSound::Init" << " " << "no OpenAL device: this build plays no sound";
    return false;
}

} // namespace OpenAL
