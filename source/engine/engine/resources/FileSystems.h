#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/resources/FileSortFlags.h"

namespace Engine {

class FilePtr;
struct FileSystemInfo;
class IFileSystem;

// The file systems that every file is looked up in, in ascending PRIORITY (equal priorities in
// the order they were added), and the factories that make file systems of each TYPE.
//
// One registry serves the process (Instance); further ones can be made for a search of their
// own. Registries and the factory table have no lock: file systems are added during start-up,
// searches may then run on any thread.
class FileSystems {
public:
    struct FileEntry {
        std::wstring name; // as the file system reports it
        std::shared_ptr<IFileSystem> fileSystem;
    };
    using FileSystemList = std::vector<std::shared_ptr<IFileSystem>>;

    // An empty registry.
    FileSystems();

    // The process-wide registry. Made on first use with a last-resort native file system on the
    // working folder {NATIVE, PRIORITY 2147483647, READONLY}, made by the NATIVE factory if one
    // is registered by then.
    static FileSystems& Instance();

    // Ignores an empty pointer.
    void Add(std::shared_ptr<IFileSystem> fileSystem);
    // Every file system the factory of the info's TYPE makes for it.
    void AddFromInfo(const FileSystemInfo& info);
    // Every entry that is this object.
    void Remove(const std::shared_ptr<IFileSystem>& fileSystem);

    // Every match of every pattern ('|' separates patterns) in every file system, pattern by
    // pattern, file system by file system; then sorted and thinned out by FileSortFlags (0
    // keeps the list as found).
    std::vector<FileEntry> FindFiles(const std::wstring& patterns, std::int32_t flags) const;
    // Opens a name into the FilePtr: through the given file system, or else through the file
    // system of the first match FindFiles gives with these flags.
    bool GetFile(FilePtr& file, const std::wstring& name, std::int32_t flags,
                 const std::shared_ptr<IFileSystem>& fileSystem = nullptr) const;
    std::shared_ptr<IFileSystem> GetFirstWritable() const;
    const FileSystemList& GetFileSystems() const { return m_fileSystems; }

    // The factory table holds one prototype per TYPE; a second one for a TYPE is refused.
    static bool RegisterFactory(const std::shared_ptr<IFileSystem>& prototype);
    static bool UnregisterFactory(const std::shared_ptr<IFileSystem>& prototype);
    // Empty (or an empty list) when the TYPE has no factory.
    static std::shared_ptr<IFileSystem> CreateFileSystem(const FileSystemInfo& info);
    static FileSystemList CreateFileSystems(const FileSystemInfo& info);

private:
    void SortByPriority();

    FileSystemList m_fileSystems;
};

} // namespace Engine
