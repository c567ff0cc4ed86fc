#include "engine/engine/core/LockedFilePtr.h"

#include <string>

#include "engine/engine/core/internal/FileLog.h"

#include "platform/kernel/DebugOutput.h"

namespace Engine {

// Stand-in until the engine's logging lands: errors and warnings reach the debug output, as
// they will through the log; the other lines are dropped.
bool FileLog::IsEnabled(Severity severity, Detail detail)
{
    return severity <= WAR && detail == L0;
}

void FileLog::Write(Severity severity, Detail detail, const std::wstring& line)
{
    if (IsEnabled(severity, detail))
        Platform::OutputDebugString(line + L"\n");
}

LockedFilePtr::LockedFilePtr(std::FILE* handle) : m_handle(handle)
{
}

LockedFilePtr::~LockedFilePtr()
{
    if (m_handle)
        std::fclose(m_handle);
}

std::FILE* LockedFilePtr::Lock()
{
    m_lock.lock();
    if (FileLog::IsEnabled(FileLog::DBG, FileLog::L4))
        FileLog::Write(FileLog::DBG, FileLog::L4, L"Engine::LockedFilePtr::Lock ID:" + std::to_wstring(GetID()));
    return m_handle;
}

void LockedFilePtr::Unlock(std::FILE*& handle)
{
    if (handle != m_handle)
        return;
    handle = nullptr;
    if (FileLog::IsEnabled(FileLog::DBG, FileLog::L4))
        FileLog::Write(FileLog::DBG, FileLog::L4, L"Engine::LockedFilePtr::Unlock ID:" + std::to_wstring(GetID()));
    m_lock.unlock();
}

bool LockedFilePtr::ReadAt(std::int64_t position, void* bytes, std::size_t count)
{
    std::FILE* handle = Lock();
    const bool read = handle && fseeko(handle, position, SEEK_SET) == 0
                   && std::fread(bytes, 1, count, handle) == count;
    Unlock(handle);
    return read;
}

} // namespace Engine
