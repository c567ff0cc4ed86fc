#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/resources/FileSystemInfo.h"
#include "engine/engine/resources/FileSystems.h"

namespace Engine {

class FilePtr;

// A place files are found in: a folder of the disk, a game archive. Named after its TYPE.
// Always held by a shared pointer, which the entries and files it hands out share.
class IFileSystem : public Object, public std::enable_shared_from_this<IFileSystem> {
public:
    explicit IFileSystem(const FileSystemInfo& info);

    // Appends the matches of a pattern; true when the search found anything.
    virtual bool FindFiles(const std::wstring& pattern, std::vector<FileSystems::FileEntry>& entries) = 0;
    virtual bool Exists(const std::wstring& name) = 0;
    // Opens a file into the FilePtr; false when it is not found.
    virtual bool GetFile(FilePtr& file, const std::wstring& name) = 0;
    // Writes the FilePtr's buffer. Not supported unless a back-end says otherwise: false.
    virtual bool SetFile(FilePtr& file);
    virtual bool DeleteFile(FilePtr& file);
    // Gives a file another name in this file system, never taking the name of a file that is
    // there. False when it was not moved (the name taken, or not supported: the default).
    virtual bool MoveFile(const std::wstring& name, const std::wstring& newName);
    virtual bool GetTempFileName(std::wstring& name);

    const FileSystemInfo& GetInfo() const { return m_info; }
    // Neither READONLY nor write-protected.
    bool IsWritable() const { return !m_info.READONLY && !m_writeProtect; }
    bool GetWriteProtect() const { return m_writeProtect; }
    void SetWriteProtect(bool writeProtect) { m_writeProtect = writeProtect; }

    // New file systems of the same class for an info (a factory's work).
    virtual std::shared_ptr<IFileSystem> Create(const FileSystemInfo& info) = 0;
    virtual FileSystems::FileSystemList CreateList(const FileSystemInfo& info) = 0;

    // The shared pointer that owns this file system; empty while none does.
    std::shared_ptr<IFileSystem> GetSelf() { return weak_from_this().lock(); }

private:
    FileSystemInfo m_info;
    bool m_writeProtect = false;
};

} // namespace Engine
