// Views of a file's bytes: a range of a file (inside it, reaching past its end, empty or
// negative), with spare room asked after it. A view holds the range's bytes and room up to the
// page that holds the file's last byte, the file's next bytes and zeros after its end, all of
// it readable and writable; a range past the file's end gives none.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "platform/kernel/FileView.h"

namespace {

// The input's first bytes, little-endian: the range's start (signed), its length, the room
// asked, and how many pages of copies of the rest make the file (the file stays small).
constexpr std::size_t kHeaderBytes = 4 + 4 + 2 + 1;
constexpr std::size_t kMostPages = 4;

std::uint32_t LittleEndian(Fuzz::Bytes input, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count && at + i < input.size(); ++i)
        value |= std::uint32_t{input[at + i]} << (8 * i);
    return value;
}

struct ClosedFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void Run(Fuzz::Bytes input)
{
    const auto start = static_cast<std::int32_t>(LittleEndian(input, 0, 4));
    const std::uint32_t count = LittleEndian(input, 4, 4);
    const std::uint32_t spare = LittleEndian(input, 8, 2);
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const Fuzz::Bytes rest = input.subspan(std::min(input.size(), kHeaderBytes));
    // The rest, then as many copies of it as fill the pages asked (the last one cut short).
    std::vector<std::uint8_t> file(rest.begin(), rest.end());
    const std::size_t wanted = file.size() + LittleEndian(input, 10, 1) % (kMostPages + 1) * page;
    while (!rest.empty() && file.size() < wanted)
        file.insert(file.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(rest.size(), wanted - file.size())));

    const std::unique_ptr<std::FILE, ClosedFile> handle(std::tmpfile());
    Fuzz::Check(handle != nullptr, "a temporary file opens");
    if (!file.empty())
        Fuzz::Check(std::fwrite(file.data(), 1, file.size(), handle.get()) == file.size() && std::fflush(handle.get()) == 0,
                    "the temporary file is written");

    const std::unique_ptr<Platform::FileView> view = Platform::FileView::Map(handle.get(), start, count, spare);
    const bool inside = start >= 0 && count > 0 && static_cast<std::uint64_t>(start) + count <= file.size();
    Fuzz::Check((view != nullptr) == inside, "a range inside the file is viewed, any other is not");
    if (!view)
        return;
    const auto first = static_cast<std::size_t>(start);
    const std::size_t lastPageEnd = (file.size() + page - 1) / page * page;
    Fuzz::Check(view->GetSize() == count, "a view holds the range's bytes");
    Fuzz::Check(view->GetCapacity() == std::min<std::size_t>(std::size_t{count} + spare, lastPageEnd - first),
                "a view's room reaches as far as asked, up to the file's last page");
    for (std::size_t i = 0; i < view->GetCapacity(); ++i) {
        const std::size_t at = first + i;
        Fuzz::Check(view->GetData()[i] == (at < file.size() ? file[at] : 0),
                    "a view shows the file's bytes, and zeros past its end");
    }
    // Every byte of the room takes a write, which never reaches the file.
    std::fill_n(view->GetData(), view->GetCapacity(), std::uint8_t{0xA5});
    std::vector<std::uint8_t> after(file.size());
    Fuzz::Check(std::fseek(handle.get(), 0, SEEK_SET) == 0 &&
                    std::fread(after.data(), 1, after.size(), handle.get()) == after.size() && after == file,
                "writes to a view stay out of the file");
}

const Fuzz::Registration kTarget{"file_view", Run};

} // namespace
