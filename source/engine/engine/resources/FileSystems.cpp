/*
 * Looks files up across an ordered list of file systems and makes new file systems from
 * prototypes. A search asks each file system for each pattern, sorts and thins out the matches,
 * and GetFile opens the first one left. The list stays sorted by PRIORITY after each addition,
 * which gives unsorted searches and the choice of a writable file system their order. The
 * prototypes sit in one table shared by all registries, so a factory has to be registered before a
 * description of its TYPE can be turned into a file system.
 */
#include "engine/engine/resources/FileSystems.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_set>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/Utf16.h"
#include "engine/engine/resources/IFileSystem.h"

namespace Engine {

namespace {

using FactoryTable = std::map<std::int32_t, std::shared_ptr<IFileSystem>>;

// A function-local static is built on first use, so factories can be registered from other static
// initializers whatever order those run in.
FactoryTable& Factories()
{
    static FactoryTable factories;
    return factories;
}

// The sort keys of FindFiles, with the flags carried by the comparison itself so that searches
// on several threads cannot disturb each other's order.
class EntryOrder {
public:
    explicit EntryOrder(std::int32_t flags) : m_flags(flags) {}

    // The name decides first and the priority only between equal names. If both directions of a
    // key are set, the ascending one wins. Entries equal in the chosen keys compare as equivalent,
    // so the stable sort leaves them in the order found.
    bool operator()(const FileSystems::FileEntry& a, const FileSystems::FileEntry& b) const
    {
        if (m_flags & (FileSortFlags::SORT_BY_NAME | FileSortFlags::SORT_BY_NAME_REV)) {
            const int order = CompareUtf16(a.name, b.name);
            if (order != 0)
                return (m_flags & FileSortFlags::SORT_BY_NAME) ? order < 0 : order > 0;
        }
        if (m_flags & (FileSortFlags::SORT_BY_PRIORITY | FileSortFlags::SORT_BY_PRIORITY_REV)) {
            const std::int32_t priorityA = a.fileSystem->GetInfo().PRIORITY;
            const std::int32_t priorityB = b.fileSystem->GetInfo().PRIORITY;
            if (priorityA != priorityB)
                return (m_flags & FileSortFlags::SORT_BY_PRIORITY) ? priorityA < priorityB : priorityA > priorityB;
        }
        return false;
    }

private:
    std::int32_t m_flags;
};

// Keeps the first entry of each exactly equal name, so the sort before it picks the survivor: with
// DEFAULT, a name found at priorities 5 and 1 keeps the entry of priority 1.
void RemoveDuplicateNames(std::vector<FileSystems::FileEntry>& entries)
{
    std::unordered_set<std::wstring> seen;
    std::erase_if(entries, [&seen](const FileSystems::FileEntry& entry) { return !seen.insert(entry.name).second; });
}

// The working folder: searched last, never written to.
FileSystems& MakeProcessRegistry()
{
    static FileSystems registry;
    FileSystemInfo workingFolder;
    workingFolder.TYPE = FileSystemType::NATIVE;
    workingFolder.PRIORITY = std::numeric_limits<std::int32_t>::max();
    workingFolder.READONLY = true;
    // Without a NATIVE factory CreateFileSystem returns null, which Add ignores. This runs only
    // once, so that factory must be registered before the first call of Instance.
    registry.Add(FileSystems::CreateFileSystem(workingFolder));
    return registry;
}

// Without a log file of its own: made only while the console shows "FILEIO", and written to
// the main log.
void WriteNotFound(const std::wstring& name)
{
    if (Log::IsReported(LogSeverity::ERR, LogLevel::L0) && Log::IsConsoleEnabled(L"FILEIO"))
        Log(LogSeverity::ERR, LogLevel::L0).Get(nullptr) << "Engine::FileSystems::GetFile" << " " << name << " not found!";
}

} // namespace

FileSystems::FileSystems() = default;

FileSystems& FileSystems::Instance()
{
    // The static reference makes the set-up run once, even when threads race for the first call; a
    // second run would add the working folder again.
    static FileSystems& registry = MakeProcessRegistry();
    return registry;
}

void FileSystems::Add(std::shared_ptr<IFileSystem> fileSystem)
{
    if (!fileSystem)
        return;
    m_fileSystems.push_back(std::move(fileSystem));
    SortByPriority();
}

void FileSystems::AddFromInfo(const FileSystemInfo& info)
{
    for (auto& fileSystem : CreateFileSystems(info)) {
        if (fileSystem)
            m_fileSystems.push_back(std::move(fileSystem));
    }
    SortByPriority();
}

void FileSystems::Remove(const std::shared_ptr<IFileSystem>& fileSystem)
{
    std::erase(m_fileSystems, fileSystem);
}

void FileSystems::SortByPriority()
{
    // Reads through every pointer, which is why both ways of adding leave out null ones first.
    std::stable_sort(m_fileSystems.begin(), m_fileSystems.end(),
                     [](const std::shared_ptr<IFileSystem>& a, const std::shared_ptr<IFileSystem>& b) {
                         return a->GetInfo().PRIORITY < b->GetInfo().PRIORITY;
                     });
}

std::vector<FileSystems::FileEntry> FileSystems::FindFiles(const std::wstring& patterns, std::int32_t flags) const
{
    std::vector<FileEntry> entries;
    for (const std::wstring& pattern : SplitString(patterns, L'|')) {
        for (const auto& fileSystem : m_fileSystems)
            fileSystem->FindFiles(pattern, entries);
    }
    if (flags == 0)
        return entries;
    std::stable_sort(entries.begin(), entries.end(), EntryOrder(flags));
    if ((flags & FileSortFlags::REMOVE_DUPLICATE_NAME) && entries.size() >= 2)
        RemoveDuplicateNames(entries);
    return entries;
}

bool FileSystems::GetFile(FilePtr& file, const std::wstring& name, std::int32_t flags,
                          const std::shared_ptr<IFileSystem>& fileSystem) const
{
    // A given file system gets the name as it stands: it is not split at '|', and the flags play
    // no part.
    if (fileSystem)
        return fileSystem->GetFile(file, name);
    const std::vector<FileEntry> entries = FindFiles(name, flags);
    if (entries.empty()) {
        WriteNotFound(name);
        return false;
    }
    // Opens the name the match reported, since the one asked for may be a pattern. As names sort
    // before priorities, "b.txt|a.txt" opens a.txt under DEFAULT when both exist, but b.txt with
    // flags 0.
    return entries.front().fileSystem->GetFile(file, entries.front().name);
}

std::shared_ptr<IFileSystem> FileSystems::GetFirstWritable() const
{
    for (const auto& fileSystem : m_fileSystems) {
        if (fileSystem->IsWritable())
            return fileSystem;
    }
    return nullptr;
}

bool FileSystems::RegisterFactory(const std::shared_ptr<IFileSystem>& prototype)
{
    if (!prototype)
        return false;
    // try_emplace leaves an existing prototype in place and reports false for the newcomer.
    return Factories().try_emplace(prototype->GetInfo().TYPE, prototype).second;
}

bool FileSystems::UnregisterFactory(const std::shared_ptr<IFileSystem>& prototype)
{
    return prototype && Factories().erase(prototype->GetInfo().TYPE) == 1;
}

std::shared_ptr<IFileSystem> FileSystems::CreateFileSystem(const FileSystemInfo& info)
{
    const auto factory = Factories().find(info.TYPE);
    if (factory == Factories().end())
        return nullptr;
    return factory->second->Create(info);
}

FileSystems::FileSystemList FileSystems::CreateFileSystems(const FileSystemInfo& info)
{
    const auto factory = Factories().find(info.TYPE);
    if (factory == Factories().end())
        return {};
    return factory->second->CreateList(info);
}

} // namespace Engine
