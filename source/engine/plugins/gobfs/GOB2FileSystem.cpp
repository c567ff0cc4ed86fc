#include "engine/plugins/gobfs/GOB2FileSystem.h"

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/LockedFilePtr.h"
#include "engine/plugins/gobfs/GOBDirectory.h"
#include "engine/plugins/gobfs/GOBPattern.h"

namespace GOBFS {

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"IFileSystem", L"FILEIO");

// The archive's bytes within the file (or the enclosing archive) it was opened from.
class HandleReader final : public ArchiveReader {
public:
    explicit HandleReader(const Engine::FilePtr& archive) : m_archive(archive) {}

    std::uint64_t Length() const override
    {
        const std::int64_t length = m_archive.GetEnd() - m_archive.GetStart();
        return length < 0 ? 0 : static_cast<std::uint64_t>(length);
    }

    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) override
    {
        const auto& handle = m_archive.GetHandle();
        return handle && handle->ReadAt(m_archive.GetStart() + static_cast<std::int64_t>(offset), bytes.data(),
                                        bytes.size());
    }

private:
    const Engine::FilePtr& m_archive;
};

} // namespace

Engine::FileSystemInfo GOB2FileSystem::DefaultInfo()
{
    Engine::FileSystemInfo info;
    info.TYPE = Engine::FileSystemType::GOB;
    return info;
}

GOB2FileSystem::GOB2FileSystem(const Engine::FileSystemInfo& info) : IFileSystem(info)
{
    SetWriteProtect(true);
    // The prototype names no archive and looks for none.
    if (info.FOLDER_FILE.empty())
        return;
    if (!Engine::FileSystems::Instance().GetFile(m_archive, info.FOLDER_FILE, 0))
        return;
    ReadDirectory();
}

void GOB2FileSystem::ReadDirectory()
{
    HandleReader reader(m_archive);
    GOBDirectory directory = ReadGOBDirectory(reader);
    m_entries.reserve(directory.entries.size());
    for (const GOBEntry& entry : directory.entries) {
        m_entries.push_back(
            {entry.dataOffset, entry.dataSize, entry.compressed != 0, Engine::ToWideString(entry.name)});
    }
    if (!directory.problem.empty() && s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0)) {
        Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << "GOBFS::GOB2FileSystem::GOB2FileSystem" << " "
            << GetInfo().FOLDER_FILE << " " << directory.problem << "! The rest of the directory is skipped.";
    }
}

const GOB2FileSystem::Entry* GOB2FileSystem::FindFirst(const std::wstring& pattern) const
{
    const GOBPattern compiled(MakeLookupKey(pattern));
    for (const Entry& entry : m_entries) {
        if (compiled.Matches(entry.name))
            return &entry;
    }
    return nullptr;
}

bool GOB2FileSystem::FindFiles(const std::wstring& pattern, std::vector<Engine::FileSystems::FileEntry>& entries)
{
    const GOBPattern compiled(MakeLookupKey(pattern));
    const std::shared_ptr<Engine::IFileSystem> self = GetSelf();
    bool found = false;
    for (const Entry& entry : m_entries) {
        if (compiled.Matches(entry.name)) {
            entries.push_back({entry.name, self});
            found = true;
        }
    }
    return found;
}

bool GOB2FileSystem::Exists(const std::wstring& name)
{
    return FindFirst(name) != nullptr;
}

bool GOB2FileSystem::GetFile(Engine::FilePtr& file, const std::wstring& name)
{
    const Entry* entry = FindFirst(name);
    if (!entry) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L4))
            Log(s_log, LogSeverity::ERR, LogLevel::L4).Get() << "GOBFS::GOB2FileSystem::GetFile" << " " << name << " not found!";
        return false;
    }
    // The name may live in the FilePtr about to be reset.
    const std::wstring requested = name;
    file.Reset();
    const std::int64_t start = m_archive.GetStart() + entry->dataOffset;
    file.Set(requested, L"", start, start + entry->dataSize, true, requested, GetSelf(), m_archive.GetHandle());
    if (entry->compressed)
        file.Uncompress();
    if (s_log.IsEnabled(LogSeverity::DBG, LogLevel::L4))
        Log(s_log, LogSeverity::DBG, LogLevel::L4).Get() << "GOBFS::GOB2FileSystem::GetFile" << " " << requested << " succeded!";
    return true;
}

std::shared_ptr<Engine::IFileSystem> GOB2FileSystem::Create(const Engine::FileSystemInfo& info)
{
    return std::make_shared<GOB2FileSystem>(info);
}

Engine::FileSystems::FileSystemList GOB2FileSystem::CreateList(const Engine::FileSystemInfo& info)
{
    Engine::FileSystems::FileSystemList list;
    for (const auto& found : Engine::FileSystems::Instance().FindFiles(info.FOLDER_FILE, 0)) {
        Engine::FileSystemInfo archive = info;
        archive.TYPE = Engine::FileSystemType::GOB;
        archive.FOLDER_FILE = found.name;
        list.push_back(Create(archive));
    }
    return list;
}

std::vector<std::wstring> GOB2FileSystem::GetEntryNames() const
{
    std::vector<std::wstring> names;
    names.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        names.push_back(entry.name);
    return names;
}

} // namespace GOBFS
