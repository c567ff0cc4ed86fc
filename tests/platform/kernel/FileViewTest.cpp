#include "platform/kernel/FileView.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "support/TempFolder.h"

namespace {

struct ClosedFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, ClosedFile>;

// Bytes that differ from page to page and from their neighbours.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return bytes;
}

class FileViewTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsMade()); }

    FileHandle Open(const std::string& name, const std::string& contents)
    {
        m_folder.Write(name, contents);
        return FileHandle(std::fopen((m_folder.Path() / name).c_str(), "rb"));
    }

    TestSupport::TempFolder m_folder;
    const std::size_t m_page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
};

} // namespace

TEST_F(FileViewTest, ShowsTheRangesBytesWithRoomAfterThemUpToTheFilesLastPage)
{
    const std::string ragged = Pattern(3 * m_page + 100);
    const std::string whole = Pattern(2 * m_page);
    struct {
        const char* what;
        const std::string& contents;
        std::size_t start;
        std::size_t count;
        std::size_t spare;
        std::size_t capacity;
    } cases[] = {
        {"the whole file, zeros after it in its last page", ragged, 0, ragged.size(), 16, ragged.size() + 16},
        {"a range off the page grid, the file's next bytes after it", ragged, m_page + 5, 300, 16, 316},
        {"a range ending on the file's end", ragged, 10, ragged.size() - 10, 16, ragged.size() - 10 + 16},
        {"a file that ends on a page: no room after it", whole, 0, whole.size(), 16, whole.size()},
        {"the last bytes of a file that ends on a page", whole, m_page + 1, m_page - 1, 16, m_page - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileHandle file = Open("range.bin", c.contents);
        ASSERT_NE(file, nullptr);
        const auto view = Platform::FileView::Map(file.get(), static_cast<std::int64_t>(c.start), c.count, c.spare);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetSize(), c.count);
        EXPECT_EQ(view->GetCapacity(), c.capacity);
        const std::string seen(reinterpret_cast<const char*>(view->GetData()), view->GetSize());
        EXPECT_TRUE(seen == c.contents.substr(c.start, c.count));
        // The room holds the file's next bytes, and zeros past its end.
        for (std::size_t i = c.count; i < view->GetCapacity(); ++i) {
            const std::size_t at = c.start + i;
            ASSERT_EQ(view->GetData()[i], at < c.contents.size() ? static_cast<std::uint8_t>(c.contents[at]) : 0)
                << "byte " << i << " of the view";
        }
    }
}

TEST_F(FileViewTest, RangesOutsideTheFileOrEmptyAreNotViewed)
{
    const std::string contents = Pattern(m_page + 10);
    struct {
        const char* what;
        std::int64_t start;
        std::size_t count;
    } cases[] = {
        {"past the end", 0, contents.size() + 1},
        {"starting past the end", static_cast<std::int64_t>(contents.size()) + 1, 1},
        {"negative start", -1, 4},
        {"no bytes", 0, 0},
    };
    const FileHandle file = Open("short.bin", contents);
    ASSERT_NE(file, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Platform::FileView::Map(file.get(), c.start, c.count, 16), nullptr);
    }
    EXPECT_EQ(Platform::FileView::Map(nullptr, 0, 1, 0), nullptr);
}

TEST_F(FileViewTest, WritesThroughTheViewStayInMemory)
{
    const std::string contents = Pattern(m_page + 10);
    const FileHandle file = Open("kept.bin", contents);
    ASSERT_NE(file, nullptr);
    {
        const auto view = Platform::FileView::Map(file.get(), 0, contents.size(), 16);
        ASSERT_NE(view, nullptr);
        std::memset(view->GetData(), 'Z', view->GetCapacity());
        EXPECT_EQ(view->GetData()[contents.size() + 15], 'Z');
        // A second view of the file shows the file, not the first view's writes.
        const auto other = Platform::FileView::Map(file.get(), 0, contents.size(), 0);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->GetData()[0], static_cast<std::uint8_t>(contents[0]));
    }
    EXPECT_TRUE(m_folder.Read("kept.bin") == contents);
}
