#include "engine/engine/resources/FilePtr.h"

#include <algorithm>

#include <limits>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/IFileSystem.h"
#include "engine/engine/resources/LockedFilePtr.h"
#include "engine/engine/resources/ZlibStream.h"
#include "platform/kernel/FileView.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"LockedFilePtr", L"FILEIO");

// Files this large are viewed rather than read: their pages come from the file cache as they are
// touched, where a read would fault in and fill a fresh page of memory for each (music pieces of
// megabytes, started between two frames).
constexpr std::int64_t kViewedBytes = std::int64_t{1} << 20;

} // namespace

void FilePtr::Set(const std::wstring& fileName, const std::wstring& folder, std::int64_t start, std::int64_t end,
                  bool dropBuffer, const std::wstring& openName, std::shared_ptr<IFileSystem> fileSystem,
                  std::shared_ptr<LockedFilePtr> handle)
{
    m_fileName = fileName;
    m_folder = folder;
    m_start = start;
    m_end = end;
    if (dropBuffer)
        m_buffer.reset();
    m_openName = openName;
    m_fileSystem = std::move(fileSystem);
    m_handle = std::move(handle);
}

void FilePtr::Reset()
{
    m_handle.reset();
    m_fileSystem.reset();
    m_buffer.reset();
    m_start = 0;
    m_end = 0;
    m_fileName.clear();
    m_folder.clear();
    m_openName.clear();
}

bool FilePtr::IsSet() const
{
    return m_handle || m_buffer || m_fileSystem;
}

bool FilePtr::ReadIn(bool inflate)
{
    bool reopened = false;
    if (!m_handle && !m_buffer && m_fileSystem) {
        // GetFile may reset this object, so neither argument may point into it.
        const std::shared_ptr<IFileSystem> fileSystem = m_fileSystem;
        const std::wstring openName = m_openName;
        fileSystem->GetFile(*this, openName);
        reopened = true;
    }
    if (m_handle && !m_buffer)
        ReadRange();

    // Success means there are bytes to hand out: a file system that is set but could not open
    // the file again, or a read that came up short, is a failure.
    bool read = m_buffer != nullptr;
    // A stream that only looks compressed keeps its bytes; one that inflates beyond the limit
    // has no usable contents.
    if (inflate && m_buffer && GetCompressionState() == FileCompression::COMPRESSED
        && Inflate() == ZlibStream::InflateStatus::TooLarge)
        read = false;
    if (reopened)
        m_handle.reset();
    return read;
}

std::shared_ptr<FileBuffer> FilePtr::ReadHead(std::uint32_t size)
{
    if (m_buffer)
        return nullptr;
    bool reopened = false;
    if (!m_handle && m_fileSystem) {
        const std::shared_ptr<IFileSystem> fileSystem = m_fileSystem;
        const std::wstring openName = m_openName;
        fileSystem->GetFile(*this, openName);
        reopened = true;
    }
    std::shared_ptr<FileBuffer> head;
    if (m_handle && m_start >= 0 && m_end >= m_start) {
        const auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(m_end - m_start, size));
        head = FileBuffer::MakeUnfilled(count);
        if (!m_handle->ReadAt(m_start, head->GetData(), count))
            head.reset();
    }
    if (reopened)
        m_handle.reset();
    return head;
}

bool FilePtr::ReadRange()
{
    const std::int64_t size = m_end - m_start;
    if (m_start < 0 || size < 0 || size > std::numeric_limits<std::uint32_t>::max()) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << "Engine::FilePtr::ReadIn" << " " << m_openName << " has no valid byte range!";
        return false;
    }
    if (size >= kViewedBytes) {
        m_buffer = FileBuffer::MakeFromView(
            m_handle->MapAt(m_start, static_cast<std::size_t>(size), FileBuffer::kSpareBytes));
        if (m_buffer)
            return true;
    }
    // Read whole or dropped below, so never seen unfilled.
    std::shared_ptr<FileBuffer> buffer = FileBuffer::MakeUnfilled(static_cast<std::uint32_t>(size));
    if (!m_handle->ReadAt(m_start, buffer->GetData(), buffer->GetSize())) {
        if (s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0))
            Log(s_log, LogSeverity::ERR, LogLevel::L0).Get()
                << "Engine::FilePtr::ReadIn" << " " << m_openName << " could not be read completely!";
        return false;
    }
    m_buffer = std::move(buffer);
    return true;
}

FileCompression::Enumeration FilePtr::GetCompressionState() const
{
    if (!m_buffer)
        return FileCompression::UNKNOWN;
    return ZlibStream::HasZlibHeader(m_buffer->GetBytes()) ? FileCompression::COMPRESSED
                                                           : FileCompression::UNCOMPRESSED;
}

bool FilePtr::Uncompress()
{
    if (!ReadIn(false) || GetCompressionState() != FileCompression::COMPRESSED)
        return false;
    return Inflate() == ZlibStream::InflateStatus::Inflated;
}

ZlibStream::InflateStatus FilePtr::Inflate()
{
    ZlibStream::InflateResult inflated = ZlibStream::InflateAtMost(m_buffer->GetBytes());
    if (inflated.status == ZlibStream::InflateStatus::Inflated) {
        ReplaceContents(std::make_shared<FileBuffer>(std::move(inflated.bytes)));
    } else if (inflated.status == ZlibStream::InflateStatus::TooLarge && s_log.IsEnabled(LogSeverity::ERR, LogLevel::L0)) {
        Log(s_log, LogSeverity::ERR, LogLevel::L0).Get() << "Engine::FilePtr::Uncompress" << " " << m_openName
                                                          << " inflates to more than " << ZlibStream::kMaxInflatedSize
                                                          << " bytes, not read!";
    }
    return inflated.status;
}

bool FilePtr::Compress()
{
    if (!ReadIn(false) || GetCompressionState() != FileCompression::UNCOMPRESSED)
        return false;
    std::optional<std::vector<std::uint8_t>> deflated = ZlibStream::Deflate(m_buffer->GetBytes());
    if (!deflated)
        return false;
    ReplaceContents(std::make_shared<FileBuffer>(std::move(*deflated)));
    return true;
}

void FilePtr::ReplaceContents(std::shared_ptr<FileBuffer> buffer)
{
    m_buffer = std::move(buffer);
    m_start = 0;
    m_end = m_buffer->GetSize();
    // The range now describes the buffer, not the handle's file; reading the handle again
    // would hand out the wrong bytes, so a later read opens the file afresh.
    m_handle.reset();
}

} // namespace Engine
