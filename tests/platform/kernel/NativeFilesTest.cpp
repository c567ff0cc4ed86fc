#include "platform/kernel/NativeFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/Narrow.h"
#include "support/TempFolder.h"

namespace {

using TestSupport::Narrow;

class NativeFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsMade()); }

    void MakeFile(const std::string& relative, const std::string& contents = "x") { m_folder.Write(relative, contents); }
    std::wstring Windows(const std::wstring& relative) const { return m_folder.Windows(relative); }

    TestSupport::TempFolder m_folder;
    const std::filesystem::path& m_root = m_folder.Path();
};

std::vector<std::wstring> Names(const std::vector<Platform::FoundFile>& found)
{
    std::vector<std::wstring> names;
    for (const auto& file : found)
        names.push_back(file.name + (file.isFolder ? L"\\" : L""));
    return names;
}

} // namespace

TEST(NativeFilesWildcard, MatchesAsWindowsDoes)
{
    struct {
        const wchar_t* pattern;
        const wchar_t* name;
        bool matches;
    } cases[] = {
        {L"*", L"anything.txt", true},
        {L"*", L"", true},
        {L"*.*", L"no_dot", true},
        {L"*.txt", L"Foo.TXT", true},
        {L"*.txt", L"Foo.txt.bak", false},
        {L"FOO.TXT", L"foo.txt", true},
        {L"foo.txt", L"foo.tx", false},
        {L"f?o.txt", L"fOo.txt", true},
        {L"f?o.txt", L"fo.txt", false},
        {L"mahjong*.gob", L"Mahjong_Data.GOB", true},
        {L"mahjong*.gob", L"mahjong.gob.old", false},
        {L"*a*b", L"xxaxxbxxb", true},
        {L"*a*b", L"xxaxxbxxc", false},
        {L"app_params*.app", L"app_params.app", true},
        {L"\u00E4rger.txt", L"\u00C4RGER.TXT", true},
        {L"?", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.pattern) + " ~ " + Narrow(c.name));
        EXPECT_EQ(Platform::MatchesWildcard(c.pattern, c.name), c.matches);
    }
}

TEST_F(NativeFilesTest, ResolvesEachComponentWithoutRegardToCase)
{
    MakeFile("Data/Sub/Foo.txt");
    struct {
        const wchar_t* windows;
        const char* native;
    } cases[] = {
        {L"Data\\Sub\\Foo.txt", "Data/Sub/Foo.txt"},
        {L"data\\SUB\\foo.TXT", "Data/Sub/Foo.txt"},
        {L"DATA//sub/Foo.txt", "Data/Sub/Foo.txt"},
        {L"data\\sub\\", "Data/Sub/"},
        {L"data\\New\\Bar.txt", "Data/New/Bar.txt"},
        {L"data\\SUB\\new.txt", "Data/Sub/new.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.windows));
        EXPECT_EQ(Platform::ResolveNativePath(Windows(c.windows)), (m_root / c.native).string());
    }
    EXPECT_EQ(Platform::ResolveNativePath(L"C:\\Windows"), std::nullopt);
}

TEST_F(NativeFilesTest, NamesThatDifferOnlyInCaseAreOneName)
{
    MakeFile("Dup/readme.txt");
    MakeFile("Dup/README.TXT");
    EXPECT_EQ(Platform::ResolveNativePath(Windows(L"dup\\Readme.Txt")), (m_root / "Dup/README.TXT").string());
    EXPECT_EQ(Names(Platform::FindFiles(Windows(L"dup\\Readme.Txt"))), std::vector<std::wstring>{L"README.TXT"});
    EXPECT_EQ(Names(Platform::FindFiles(Windows(L"dup\\r*"))), (std::vector<std::wstring>{L"README.TXT", L"readme.txt"}));
}

TEST_F(NativeFilesTest, FindsFilesAndFoldersByPattern)
{
    MakeFile("Data/Foo.txt");
    MakeFile("Data/bar.TXT");
    MakeFile("Data/baz.cfg");
    MakeFile("Data/Sub/inner.txt");
    struct {
        const wchar_t* pattern;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"data\\*.txt", {L"bar.TXT", L"Foo.txt"}},
        {L"DATA\\FOO.TXT", {L"Foo.txt"}},
        {L"data\\b*", {L"bar.TXT", L"baz.cfg"}},
        {L"data\\*", {L".\\", L"..\\", L"bar.TXT", L"baz.cfg", L"Foo.txt", L"Sub\\"}},
        {L"data\\sub", {L"Sub\\"}},
        {L"data\\", {}},
        {L"data\\missing.txt", {}},
        {L"missing\\*", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.pattern));
        EXPECT_EQ(Names(Platform::FindFiles(Windows(c.pattern))), c.names);
    }
}

TEST_F(NativeFilesTest, OpensCreatesAndDeletes)
{
    MakeFile("Data/Foo.txt", "contents");

    Platform::OpenedFile opened = Platform::OpenFile(Windows(L"DATA\\foo.txt"), "rb");
    ASSERT_NE(opened.file, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, opened.file), 8u);
    EXPECT_STREQ(buffer, "contents");
    std::fclose(opened.file);

    const Platform::OpenedFile folder = Platform::OpenFile(Windows(L"data"), "rb");
    EXPECT_EQ(folder.file, nullptr);
    EXPECT_EQ(folder.errorNumber, EISDIR);
    const Platform::OpenedFile missing = Platform::OpenFile(Windows(L"nowhere\\x.txt"), "wb+");
    EXPECT_EQ(missing.file, nullptr);
    EXPECT_EQ(missing.errorNumber, ENOENT);
    EXPECT_EQ(Platform::ErrorText(ENOENT), L"No such file or directory");

    EXPECT_TRUE(Platform::CreateDirectory(Windows(L"DATA\\New")));
    EXPECT_FALSE(Platform::CreateDirectory(Windows(L"data\\new")));
    EXPECT_TRUE(std::filesystem::is_directory(m_root / "Data/New"));

    EXPECT_FALSE(Platform::DeleteFile(Windows(L"data\\new")));
    EXPECT_TRUE(Platform::DeleteFile(Windows(L"data\\FOO.TXT")));
    EXPECT_FALSE(std::filesystem::exists(m_root / "Data/Foo.txt"));
    EXPECT_FALSE(Platform::DeleteFile(Windows(L"data\\FOO.TXT")));
}
