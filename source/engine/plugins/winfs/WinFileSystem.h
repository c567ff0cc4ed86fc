#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/resources/IFileSystem.h"

namespace WinFS {

// A folder of the disk as a file system: the only kind that writes, deletes and makes temporary
// names. Names are relative to the root and follow the path rules of WinPath.h; on disk they
// match without regard to letter case.
//
// Files it opens remember their name relative to the root as their open name, so they can be
// opened again (and deleted) through the same file system whatever the root.
class WinFileSystem final : public Engine::IFileSystem {
public:
    // The root is FOLDER_FILE's folder: FOLDER_FILE itself when it names a folder, else the
    // folder of the file it names. The prototype for the NATIVE factory has the default info.
    explicit WinFileSystem(const Engine::FileSystemInfo& info = DefaultInfo());

    bool FindFiles(const std::wstring& pattern, std::vector<Engine::FileSystems::FileEntry>& entries) override;
    bool Exists(const std::wstring& name) override;
    bool GetFile(Engine::FilePtr& file, const std::wstring& name) override;
    // Writes the buffer to root, folder and file name, making missing folders. Throws
    // Engine::error when the file cannot be created, written completely or opened again.
    bool SetFile(Engine::FilePtr& file) override;
    bool DeleteFile(Engine::FilePtr& file) override;
    bool MoveFile(const std::wstring& name, const std::wstring& newName) override;
    // The first "tempfile_<n>.tmp" not found in the root, n counting from 0.
    bool GetTempFileName(std::wstring& name) override;

    std::shared_ptr<Engine::IFileSystem> Create(const Engine::FileSystemInfo& info) override;
    Engine::FileSystems::FileSystemList CreateList(const Engine::FileSystemInfo& info) override;

    // Normalised; empty or ending with '\'.
    const std::wstring& GetRoot() const { return m_root; }

    static Engine::FileSystemInfo DefaultInfo();

private:
    // The normalised path of root and name joined.
    std::wstring PathOf(const std::wstring& name) const;
    [[noreturn]] void FailWrite(const std::wstring& what, const std::wstring& path, int errorNumber,
                                const wchar_t* logSeparator) const;

    std::wstring m_root;
};

} // namespace WinFS
