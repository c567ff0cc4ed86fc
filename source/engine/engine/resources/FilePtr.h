#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/resources/FileCompression.h"
#include "engine/engine/resources/ZlibStream.h"
#include "engine/engine/foundation/Object.h"

namespace Engine {

class FileBuffer;
class IFileSystem;
class LockedFilePtr;

// Where the bytes of a file are: the file system that opened it, the open handle and the byte
// range within it, and the bytes once read. Filled by a file system's GetFile; the names serve
// when the file is written or opened again.
class FilePtr : public Object {
public:
    FilePtr() = default;

    void Set(const std::wstring& fileName, const std::wstring& folder, std::int64_t start, std::int64_t end,
             bool dropBuffer, const std::wstring& openName, std::shared_ptr<IFileSystem> fileSystem,
             std::shared_ptr<LockedFilePtr> handle);
    // Drops handle, file system and buffer, and empties the range and the names.
    void Reset();
    // Set when it has a handle, a buffer or a file system.
    bool IsSet() const;

    // Reads the range into the buffer unless a buffer is held, opening the file again through
    // its file system when it holds neither handle nor buffer (and closing it afterwards).
    // With inflate, a buffer that passes the zlib header test is inflated. False when no
    // buffer could be had, a short read included, and when the buffer would inflate beyond
    // ZlibStream::kMaxInflatedSize (logged; the buffer stays as it was).
    bool ReadIn(bool inflate);
    // The first bytes of the range, at most `size` of them, read apart from the buffer (which
    // stays as it is); the file is opened again as ReadIn does. Null when a buffer is held
    // already (its bytes may be inflated), on a short read, and with nothing to read from.
    std::shared_ptr<FileBuffer> ReadHead(std::uint32_t size);
    // UNKNOWN without a buffer; else whether the buffer passes the zlib header test.
    FileCompression::Enumeration GetCompressionState() const;
    // Replace the buffer with its inflated or deflated form; the range then describes the
    // buffer, and the handle, whose bytes no longer match it, is dropped. False, with nothing
    // changed, when the contents are not in the expected state or do not convert (inflating
    // beyond ZlibStream::kMaxInflatedSize is logged).
    bool Uncompress();
    bool Compress();

    const std::wstring& GetFileName() const { return m_fileName; }
    const std::wstring& GetFolder() const { return m_folder; }
    const std::wstring& GetOpenName() const { return m_openName; }
    std::int64_t GetStart() const { return m_start; }
    std::int64_t GetEnd() const { return m_end; }
    const std::shared_ptr<IFileSystem>& GetFileSystem() const { return m_fileSystem; }
    const std::shared_ptr<LockedFilePtr>& GetHandle() const { return m_handle; }
    const std::shared_ptr<FileBuffer>& GetBuffer() const { return m_buffer; }

    void SetFileName(const std::wstring& fileName) { m_fileName = fileName; }
    void SetFolder(const std::wstring& folder) { m_folder = folder; }
    void SetBuffer(std::shared_ptr<FileBuffer> buffer) { m_buffer = std::move(buffer); }
    void ReleaseHandle() { m_handle.reset(); }
    void ReleaseBuffer() { m_buffer.reset(); }

private:
    bool ReadRange();
    ZlibStream::InflateStatus Inflate();
    void ReplaceContents(std::shared_ptr<FileBuffer> buffer);

    std::wstring m_fileName;
    std::wstring m_folder;
    std::int64_t m_start = 0;
    std::int64_t m_end = 0;
    std::shared_ptr<IFileSystem> m_fileSystem;
    std::shared_ptr<LockedFilePtr> m_handle;
    std::shared_ptr<FileBuffer> m_buffer;
    std::wstring m_openName;
};

} // namespace Engine
