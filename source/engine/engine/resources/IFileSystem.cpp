/*
 * Gives the optional file operations a default that touches nothing and returns false, so a
 * back-end overrides just the ones it supports.
 */
#include "engine/engine/resources/IFileSystem.h"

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

bool IFileSystem::MoveFile(const std::wstring&, const std::wstring&)
{
    return false;
}

bool IFileSystem::GetTempFileName(std::wstring&)
{
    return false;
}

} // namespace Engine
