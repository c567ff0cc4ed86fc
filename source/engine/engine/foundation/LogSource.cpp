#include "engine/engine/foundation/LogSource.h"

#include "engine/engine/foundation/Output2FILEStream.h"

namespace Engine {

std::wstring LogSource::LogFilePath() const
{
    std::wstring path = L"Logs\\";
    path += m_fileName;
    path += L".log";
    return path;
}

LogOutput& LogSource::LogFile() const
{
    LogOutput* file = m_logFile.load(std::memory_order_acquire);
    if (file == nullptr) {
        file = &SharedLogFile(LogFilePath());
        m_logFile.store(file, std::memory_order_release);
    }
    return *file;
}

bool LogSource::IsEnabled(std::int32_t severity, std::int32_t detail) const
{
    return Log::IsReported(severity, detail) &&
           (Log::IsConsoleEnabled(m_category) || Log::IsOutputEnabled(m_category));
}

} // namespace Engine
