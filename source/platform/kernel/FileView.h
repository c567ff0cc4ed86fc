#pragma once
// A view of bytes of an open file, as MapViewOfFile gives one: the bytes come from the system's
// file cache as they are touched, so a large file is neither copied whole nor zero-filled page by
// page before it is read. The view is private: bytes written through it stay in this process's
// memory and never reach the file.
//
// A file cut shorter by another program while a view of it lives makes reads past its new end
// fault (SIGBUS): views are for content the program only reads, never for files it writes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace Platform {

class FileView {
public:
    // The `count` bytes at `start` of the open file, with room for `spare` more after them
    // (zeros past the file's end, or the file's next bytes, writable in either case). Null when
    // the range lies beyond the file's end, is empty, or the system cannot map it.
    static std::unique_ptr<FileView> Map(std::FILE* file, std::int64_t start, std::size_t count, std::size_t spare);

    ~FileView();
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    std::uint8_t* GetData() const { return m_data; }
    std::size_t GetSize() const { return m_size; }
    // The bytes from GetData() that may be read and written: the size and the spare room.
    std::size_t GetCapacity() const { return m_capacity; }

private:
    FileView(void* base, std::size_t length, std::size_t offset, std::size_t size, std::size_t capacity);

    void* m_base;
    std::size_t m_length;
    std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_capacity;
};

} // namespace Platform
