#include "engine/plugins/openal/ALError.h"

#include <AL/al.h>

#include "engine/engine/foundation/Log.h"

namespace OpenAL {

const wchar_t* ALErrorName(std::int32_t error)
{
    switch (error) {
    case AL_NO_ERROR:
        return L"AL_NO_ERROR";
    case AL_INVALID_NAME:
        return L"AL_INVALID_NAME";
    case AL_INVALID_ENUM:
        return L"AL_INVALID_ENUM";
    case AL_INVALID_VALUE:
        return L"AL_INVALID_VALUE";
    case AL_INVALID_OPERATION:
        return L"AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY:
        return L"AL_OUT_OF_MEMORY";
    default:
        return L"no such error code";
    }
}

bool ReportALError(std::wstring_view method)
{
    using Engine::Log;
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return false;
    // No category and no log file of its own: the main log, the console and the debugger.
    if (Log::IsReported(Engine::LogSeverity::ERR, Engine::LogLevel::L0) && Log::IsConsoleEnabled(std::wstring_view()))
        Log(Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get(nullptr)
            << method << " OpenAL Error occured: " << ALErrorName(error) << " Nr: " << error;
    return true;
}

} // namespace OpenAL
