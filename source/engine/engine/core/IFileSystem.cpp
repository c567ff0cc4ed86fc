#include "engine/engine/core/IFileSystem.h"

#include "platform/kernel/DebugOutput.h"

namespace Engine {

IFileSystem::IFileSystem(const FileSystemInfo& info) : Object(FileSystemType::ToString(info.TYPE)), m_info(info)
{
}

bool IFileSystem::SetFile(FilePtr&)
{
    return false;
}

bool IFileSystem::DeleteFile(FilePtr&)
{
    return false;
}

bool IFileSystem::GetTempFileName(std::wstring&)
{
    return false;
}

// Stand-in until the engine's logging lands: errors and warnings reach the debug output, as
// they will through the log; the other lines are dropped.
bool IFileSystem::IsLogEnabled(LogSeverity severity, LogDetail detail)
{
    return severity <= WAR && detail == L0;
}

void IFileSystem::WriteLog(LogSeverity severity, LogDetail detail, const std::wstring& line)
{
    if (IsLogEnabled(severity, detail))
        Platform::OutputDebugString(line + L"\n");
}

} // namespace Engine
