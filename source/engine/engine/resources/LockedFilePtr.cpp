/*
 * Shares one C stream between threads: ReadAt and MapAt each take the lock through Lock, finish
 * their seek and read or flush and map as one step, then release it through Unlock.
 */
#include "engine/engine/resources/LockedFilePtr.h"

#include "engine/engine/foundation/LogSource.h"
#include "platform/kernel/FileView.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"LockedFilePtr", L"FILEIO");

} // namespace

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
    // Recursive, so a thread already holding the handle can still call ReadAt; each Lock needs its
    // own Unlock.
    m_lock.lock();
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L4))
        Log(s_log, LogSeverity::DBG, LogLevel::L4).Get() << "Engine::LockedFilePtr::Lock" << " ID:" << GetID();
    return m_handle;
}

void LockedFilePtr::Unlock(std::FILE*& handle)
{
    // With no file open, null equals m_handle, so the lock taken by Lock is still released.
    if (handle != m_handle)
        return;
    handle = nullptr;
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L4))
        Log(s_log, LogSeverity::DBG, LogLevel::L4).Get() << "Engine::LockedFilePtr::Unlock" << " ID:" << GetID();
    m_lock.unlock();
}

bool LockedFilePtr::ReadAt(std::int64_t position, void* bytes, std::size_t count)
{
    std::FILE* handle = Lock();
    // A read past the end returns false, but the bytes before it are already in the buffer.
    const bool read = handle && fseeko(handle, position, SEEK_SET) == 0
                   && std::fread(bytes, 1, count, handle) == count;
    Unlock(handle);
    return read;
}

std::unique_ptr<Platform::FileView> LockedFilePtr::MapAt(std::int64_t position, std::size_t count, std::size_t spare)
{
    std::FILE* handle = Lock();
    // Bytes still waiting in the stream's buffer are not in the file yet.
    if (handle != nullptr)
        std::fflush(handle);
    std::unique_ptr<Platform::FileView> view = Platform::FileView::Map(handle, position, count, spare);
    Unlock(handle);
    return view;
}

} // namespace Engine
