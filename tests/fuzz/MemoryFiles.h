#pragma once
// Files served from memory through the process-wide file-system registry, so that a reader
// finds its includes and archives as it finds them on disk.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/engine/resources/IFileSystem.h"

namespace Fuzz {

class MemoryFiles final : public Engine::IFileSystem {
public:
    // Found before every other file system; read-only unless writable, when it also takes the
    // files written and moved through it.
    explicit MemoryFiles(bool writable = false);

    bool FindFiles(const std::wstring& pattern, std::vector<Engine::FileSystems::FileEntry>& entries) override;
    bool Exists(const std::wstring& name) override;
    // A handle on the held bytes (names match exactly, in any letter case).
    bool GetFile(Engine::FilePtr& file, const std::wstring& name) override;
    bool SetFile(Engine::FilePtr& file) override;
    // Never over another file.
    bool MoveFile(const std::wstring& name, const std::wstring& newName) override;
    std::shared_ptr<Engine::IFileSystem> Create(const Engine::FileSystemInfo& info) override;
    Engine::FileSystems::FileSystemList CreateList(const Engine::FileSystemInfo& info) override;

    void Put(const std::wstring& name, std::vector<std::uint8_t> bytes);
    // Pieces 1 up to (not including) maxFiles of a split input, piece i as "<i><extension>" for
    // each of the extensions (".xml").
    void PutNumbered(const std::vector<std::span<const std::uint8_t>>& pieces, std::size_t maxFiles,
                     std::initializer_list<const wchar_t*> extensions);
    // The bytes held under the name; null when none are.
    std::shared_ptr<const std::vector<std::uint8_t>> Find(const std::wstring& name) const;
    // Upper-case names, in the order GetFile opened them.
    std::vector<std::wstring> Opened() const;

private:
    // Readers open files from pool threads (the texture lists' loaders).
    mutable std::mutex m_lock;
    // Upper-case name to contents; a held file never changes, so handles stay valid.
    std::map<std::wstring, std::shared_ptr<const std::vector<std::uint8_t>>> m_files;
    std::vector<std::wstring> m_opened;
};

// Adds the files to the process-wide registry for its lifetime.
class RegisteredFiles {
public:
    explicit RegisteredFiles(bool writable = false);
    ~RegisteredFiles();
    RegisteredFiles(const RegisteredFiles&) = delete;
    RegisteredFiles& operator=(const RegisteredFiles&) = delete;

    MemoryFiles& operator*() { return *m_files; }
    MemoryFiles* operator->() { return m_files.get(); }

private:
    std::shared_ptr<MemoryFiles> m_files;
};

} // namespace Fuzz
