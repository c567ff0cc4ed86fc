#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/resources/FilePtr.h"
#include "engine/engine/resources/IFileSystem.h"

namespace GOBFS {

// One game archive as a read-only file system. The directory is read once, when the file
// system is made; the archive stays open until it is destroyed, and every entry handed out
// reads through that one shared handle. Lookups take names in any case, with either slash, and
// '*' wildcards (GOBPattern.h).
class GOB2FileSystem final : public Engine::IFileSystem {
public:
    // Opens FOLDER_FILE through the process-wide registry and reads its directory. A missing
    // file or one that is no archive gives a file system without entries; a damaged directory
    // keeps the entries before the first bad record and logs the damage. The prototype for the
    // GOB factory has the default info and no archive.
    explicit GOB2FileSystem(const Engine::FileSystemInfo& info = DefaultInfo());

    bool FindFiles(const std::wstring& pattern, std::vector<Engine::FileSystems::FileEntry>& entries) override;
    bool Exists(const std::wstring& name) override;
    // The first entry in archive order that matches; a compressed entry is handed out inflated.
    bool GetFile(Engine::FilePtr& file, const std::wstring& name) override;

    std::shared_ptr<Engine::IFileSystem> Create(const Engine::FileSystemInfo& info) override;
    // One archive file system per file the registry finds for FOLDER_FILE, in the order found.
    Engine::FileSystems::FileSystemList CreateList(const Engine::FileSystemInfo& info) override;

    // Entry names in lower case, in archive order.
    std::vector<std::wstring> GetEntryNames() const;

    static Engine::FileSystemInfo DefaultInfo();

private:
    struct Entry {
        std::uint32_t dataOffset;
        std::uint32_t dataSize;
        bool compressed;
        std::wstring name;
    };

    void ReadDirectory();
    const Entry* FindFirst(const std::wstring& pattern) const;

    Engine::FilePtr m_archive;
    std::vector<Entry> m_entries;
};

} // namespace GOBFS
