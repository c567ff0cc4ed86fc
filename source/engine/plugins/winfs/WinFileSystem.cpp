#include "engine/plugins/winfs/WinFileSystem.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FilePtr.h"
#include "engine/engine/resources/LockedFilePtr.h"
#include "engine/plugins/winfs/WinPath.h"
#include "platform/kernel/NativeFiles.h"

namespace WinFS {

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"IFileSystem", L"FILEIO");

constexpr std::size_t kMaxErrorTextLength = 255;

std::int64_t SizeOf(std::FILE* file)
{
    if (fseeko(file, 0, SEEK_END) != 0)
        return 0;
    const off_t size = ftello(file);
    return size < 0 ? 0 : size;
}

// A handle is closed by this until a LockedFilePtr holds it, so that an allocation that throws
// on the way leaks no open file.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

std::shared_ptr<Engine::LockedFilePtr> HandOver(OwnedFile& file)
{
    auto locked = std::make_shared<Engine::LockedFilePtr>(file.get());
    file.release();
    return locked;
}

std::wstring ErrorText(int errorNumber)
{
    return Platform::ErrorText(errorNumber).substr(0, kMaxErrorTextLength);
}

} // namespace

Engine::FileSystemInfo WinFileSystem::DefaultInfo()
{
    Engine::FileSystemInfo info;
    info.TYPE = Engine::FileSystemType::NATIVE;
    return info;
}

WinFileSystem::WinFileSystem(const Engine::FileSystemInfo& info)
    : IFileSystem(info), m_root(FolderPart(NormalisePath(info.FOLDER_FILE)))
{
}

std::wstring WinFileSystem::PathOf(const std::wstring& name) const
{
    return NormalisePath(m_root + name);
}

bool WinFileSystem::FindFiles(const std::wstring& pattern, std::vector<Engine::FileSystems::FileEntry>& entries)
{
    const std::vector<Platform::FoundFile> found = Platform::FindFiles(PathOf(pattern));
    // The names keep the folder part of the pattern as it was written.
    const std::size_t separator = pattern.find_last_of(L"\\/");
    const std::wstring folder = separator == std::wstring::npos ? L"" : pattern.substr(0, separator + 1);
    const std::shared_ptr<Engine::IFileSystem> self = GetSelf();
    for (const Platform::FoundFile& file : found)
        entries.push_back({NormalisePath(folder + file.name), self});
    return !found.empty();
}

bool WinFileSystem::Exists(const std::wstring& name)
{
    return !Platform::FindFiles(PathOf(name)).empty();
}

bool WinFileSystem::GetFile(Engine::FilePtr& file, const std::wstring& name)
{
    const std::wstring path = PathOf(name);
    if (Platform::FindFiles(path).empty()) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L4))
            Log(s_log, LogSeverity::ERR, LogLevel::L4).Get()
                << "WinFS::WinFileSystem::GetFile" << " " << m_root << name << " not found!";
        return false;
    }
    const Platform::OpenedFile opened = Platform::OpenFile(path, "rb");
    if (!opened.file) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L1))
            Log(s_log, LogSeverity::ERR, LogLevel::L1).Get()
                << "WinFS::WinFileSystem::GetFile" << " FOPEN_S " << path << " Failed!";
        return false;
    }
    OwnedFile owned(opened.file);
    const std::int64_t size = SizeOf(owned.get());
    const std::wstring relative = NormalisePath(name);
    file.Set(FileNamePart(path), FolderPart(relative), 0, size, true, relative, GetSelf(), HandOver(owned));
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L4))
        Log(s_log, LogSeverity::DBG, LogLevel::L4).Get()
            << "WinFS::WinFileSystem::GetFile" << " " << m_root << name << " succeded!";
    return true;
}

void WinFileSystem::FailWrite(const std::wstring& what, const std::wstring& path, int errorNumber,
                              const wchar_t* logSeparator) const
{
    const std::wstring text = ErrorText(errorNumber);
    if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L1))
        Log(s_log, LogSeverity::ERR, LogLevel::L1).Get()
            << "WinFS::WinFileSystem::SetFile" << " " << what << " " << path << " Failed!" << logSeparator << text;
    throw Engine::error(what + L" " + path + L" Failed! " + text);
}

bool WinFileSystem::SetFile(Engine::FilePtr& file)
{
    const std::shared_ptr<Engine::FileBuffer> buffer = file.GetBuffer();
    if (!buffer)
        return false;
    const bool ownFile = file.GetFileSystem().get() == this;
    // Not held open while it is rewritten.
    if (ownFile)
        file.ReleaseHandle();

    const std::wstring relative = NormalisePath(file.GetFolder() + file.GetFileName());
    const std::wstring path = NormalisePath(m_root + relative);
    const std::wstring folder = FolderPart(path);
    // From the outside in; folders that exist already refuse quietly.
    for (std::size_t separator = folder.find(L'\\'); separator != std::wstring::npos;
         separator = folder.find(L'\\', separator + 1))
        Platform::CreateDirectory(folder.substr(0, separator));

    // Put in its place whole (Platform::WriteFileReplacing), so that a write that stops half way
    // (a full disk, a crash of the program or the machine) leaves the old file as it was. The
    // errors name the target, the file the player knows.
    using Failure = Platform::ReplacedFile::Failure;
    const Platform::ReplacedFile replaced = Platform::WriteFileReplacing(path, buffer->GetBytes());
    switch (replaced.failure) {
    case Failure::None:
        break;
    case Failure::Create:
        FailWrite(L"FOPEN_S", path, replaced.errorNumber, L" ");
    case Failure::Write:
        FailWrite(L"FWRITE", path, replaced.errorNumber, L" ");
    case Failure::Rename:
        FailWrite(L"RENAME", path, replaced.errorNumber, L" ");
    }

    if (ownFile) {
        const Platform::OpenedFile reopened = Platform::OpenFile(path, "rb");
        if (!reopened.file)
            FailWrite(L"FOPEN_S", path, reopened.errorNumber, L"");
        OwnedFile owned(reopened.file);
        const std::int64_t size = SizeOf(owned.get());
        file.Set(FileNamePart(path), FolderPart(relative), 0, size, false, relative, GetSelf(), HandOver(owned));
    }
    return true;
}

bool WinFileSystem::DeleteFile(Engine::FilePtr& file)
{
    const std::wstring name = file.GetOpenName();
    // Releases the handle first: a file held open is not deleted on Windows.
    file.Reset();
    return Platform::DeleteFile(PathOf(name));
}

bool WinFileSystem::MoveFile(const std::wstring& name, const std::wstring& newName)
{
    return Platform::MoveFileNoReplace(PathOf(name), PathOf(newName)) == 0;
}

bool WinFileSystem::GetTempFileName(std::wstring& name)
{
    for (unsigned number = 0;; ++number) {
        const std::wstring candidate = L"tempfile_" + std::to_wstring(number) + L".tmp";
        if (Platform::FindFiles(NormalisePath(m_root + L"\\" + candidate)).empty()) {
            name = candidate;
            return true;
        }
    }
}

std::shared_ptr<Engine::IFileSystem> WinFileSystem::Create(const Engine::FileSystemInfo& info)
{
    return std::make_shared<WinFileSystem>(info);
}

Engine::FileSystems::FileSystemList WinFileSystem::CreateList(const Engine::FileSystemInfo& info)
{
    return {Create(info)};
}

} // namespace WinFS
