#include "platform/kernel/FileView.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace Platform {

std::unique_ptr<FileView> FileView::Map(std::FILE* file, std::int64_t start, std::size_t count, std::size_t spare)
{
    if (file == nullptr || start < 0 || count == 0)
        return nullptr;
    const int descriptor = fileno(file);
    struct stat status {};
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    const auto first = static_cast<std::uint64_t>(start);
    if (first > fileSize || count > fileSize - first)
        return nullptr;
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t mapStart = first / page * page;
    // Past the last page that holds file bytes a read faults: the spare room ends there at the
    // latest. Within that page the bytes after the file's end read as zeros.
    const std::uint64_t fileEnd = (fileSize + page - 1) / page * page;
    const std::uint64_t wantedEnd = first + count + spare;
    const std::uint64_t mapEnd = std::min((wantedEnd + page - 1) / page * page, fileEnd);
    const auto length = static_cast<std::size_t>(mapEnd - mapStart);
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, descriptor, static_cast<off_t>(mapStart));
    if (base == MAP_FAILED)
        return nullptr;
    const auto offset = static_cast<std::size_t>(first - mapStart);
    const std::size_t capacity = std::min<std::uint64_t>(length - offset, count + spare);
    return std::unique_ptr<FileView>(new FileView(base, length, offset, count, capacity));
}

FileView::FileView(void* base, std::size_t length, std::size_t offset, std::size_t size, std::size_t capacity)
    : m_base(base)
    , m_length(length)
    , m_data(static_cast<std::uint8_t*>(base) + offset)
    , m_size(size)
    , m_capacity(capacity)
{
}

FileView::~FileView()
{
    munmap(m_base, m_length);
}

} // namespace Platform
