#pragma once
// A file system for the tests: named contents held in memory, handed out through real C file
// handles so that files read them as they read a disk.

#include <atomic>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FilePtr.h"
#include "engine/engine/resources/IFileSystem.h"
#include "engine/engine/resources/LockedFilePtr.h"
#include "platform/kernel/NativeFiles.h"

namespace CoreTest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

inline Engine::FileSystemInfo MakeInfo(std::int32_t priority, bool readOnly = false,
                                       Engine::FileSystemType::Enumeration type = Engine::FileSystemType::OTHER)
{
    Engine::FileSystemInfo info;
    info.TYPE = type;
    info.PRIORITY = priority;
    info.READONLY = readOnly;
    return info;
}

class MemoryFileSystem final : public Engine::IFileSystem {
public:
    explicit MemoryFileSystem(const Engine::FileSystemInfo& info) : IFileSystem(info) {}

    static std::shared_ptr<MemoryFileSystem> Make(std::int32_t priority, std::map<std::wstring, Bytes> files = {},
                                                  bool readOnly = false)
    {
        auto fileSystem = std::make_shared<MemoryFileSystem>(MakeInfo(priority, readOnly));
        fileSystem->files = std::move(files);
        return fileSystem;
    }

    // Exact names; a pattern with '*' or '?' matches as a Windows wildcard, ignoring case.
    bool FindFiles(const std::wstring& pattern, std::vector<Engine::FileSystems::FileEntry>& entries) override
    {
        const bool wildcard = pattern.find_first_of(L"*?") != std::wstring::npos;
        bool found = false;
        for (const auto& [name, bytes] : files) {
            if (wildcard ? Platform::MatchesWildcard(pattern, name) : pattern == name) {
                entries.push_back({name, GetSelf()});
                found = true;
            }
        }
        return found;
    }

    bool Exists(const std::wstring& name) override { return files.contains(name); }

    bool GetFile(Engine::FilePtr& file, const std::wstring& name) override
    {
        ++getFileCalls;
        const auto found = files.find(name);
        if (found == files.end())
            return false;
        std::FILE* handle = std::tmpfile();
        if (!found->second.empty())
            std::fwrite(found->second.data(), 1, found->second.size(), handle);
        file.Set(name, L"", 0, static_cast<std::int64_t>(found->second.size()), true, name, GetSelf(),
                 std::make_shared<Engine::LockedFilePtr>(handle));
        return true;
    }

    bool SetFile(Engine::FilePtr& file) override
    {
        if (!file.GetBuffer())
            return false;
        const auto bytes = file.GetBuffer()->GetBytes();
        files[file.GetFolder() + file.GetFileName()] = Bytes(bytes.begin(), bytes.end());
        return true;
    }

    // Never over another file; not at all while moves is off.
    bool MoveFile(const std::wstring& name, const std::wstring& newName) override
    {
        const auto found = files.find(name);
        if (!moves || found == files.end() || files.contains(newName))
            return false;
        Bytes bytes = std::move(found->second);
        files.erase(found);
        files[newName] = std::move(bytes);
        return true;
    }

    std::shared_ptr<Engine::IFileSystem> Create(const Engine::FileSystemInfo& info) override
    {
        return std::make_shared<MemoryFileSystem>(info);
    }

    // One file system per name in the info's FOLDER_FILE, separated by blanks.
    Engine::FileSystems::FileSystemList CreateList(const Engine::FileSystemInfo& info) override
    {
        Engine::FileSystems::FileSystemList list;
        std::wistringstream names(info.FOLDER_FILE);
        for (std::wstring name; names >> name;) {
            Engine::FileSystemInfo one = info;
            one.FOLDER_FILE = name;
            list.push_back(Create(one));
        }
        return list;
    }

    std::map<std::wstring, Bytes> files;
    bool moves = true;
    // Counted from every thread: a texture list reads its files on pool threads.
    std::atomic<int> getFileCalls{0};
};

} // namespace CoreTest
