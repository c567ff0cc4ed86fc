/*
 * Exercises the Windows-style file system against a real temporary folder, looking at the results
 * from two sides. A test usually writes files straight to disk through the folder helper, asks the
 * file system for them by names with other case or separators, then checks the returned file
 * object, the disk contents or the log. Saving runs the other way: a file object with a buffer
 * goes into SetFile and the disk is read back. GoogleTest builds a new fixture object per test, so
 * no files carry over, but log levels and the file system registry are shared by the process and
 * need putting back.
 */
#include "engine/plugins/winfs/WinFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FilePtr.h"
#include "engine/engine/resources/LockedFilePtr.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/plugins/winfs/WinPath.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/LogTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/FoundFiles.h"
#include "support/LogLines.h"
#include "support/TempFolder.h"

using TestSupport::Contents;
using TestSupport::Narrow;

namespace {

// The length comes from the view, so no terminating null is counted: "first" gives a buffer of 5
// bytes.
std::shared_ptr<Engine::FileBuffer> BufferOf(std::string_view text)
{
    return std::make_shared<Engine::FileBuffer>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                static_cast<std::uint32_t>(text.size()));
}

class WinFileSystemTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_folder.IsMade()); }

    // Starts from the default info, so a test differs from the defaults just in its root and its
    // read-only flag.
    std::shared_ptr<WinFS::WinFileSystem> MakeFileSystem(const std::wstring& folderFile, bool readOnly = false)
    {
        Engine::FileSystemInfo info = WinFS::WinFileSystem::DefaultInfo();
        info.FOLDER_FILE = folderFile;
        info.READONLY = readOnly;
        return std::make_shared<WinFS::WinFileSystem>(info);
    }

    std::shared_ptr<WinFS::WinFileSystem> MakeRootedHere() { return MakeFileSystem(m_folder.Windows()); }

    TestSupport::TempFolder m_folder;
};

} // namespace

// The last part of the path counts as a file, and is dropped, when it has a dot and no separator
// after it. So Data\Init.ini gives Data\, while Data.v2/ stays a folder because of its closing
// slash, and Data without a dot gains a backslash. Doubled and forward slashes become single
// backslashes, and an empty setting stays empty instead of turning into a separator.
TEST_F(WinFileSystemTest, RootIsTheFolderOfFolderFile)
{
    const std::wstring base = m_folder.Windows();
    struct {
        std::wstring folderFile;
        std::wstring root;
    } cases[] = {
        {L"", L""},
        {base, base},
        {base + L"Data", base + L"Data\\"},
        {base + L"Data.v2/", base + L"Data.v2\\"},
        {base + L"Data\\Init.ini", base + L"Data\\"},
        {L"Content//Sub", L"Content\\Sub\\"},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output, since the checks share the same lines for the
        // whole table.
        SCOPED_TRACE(Narrow(c.folderFile));
        EXPECT_EQ(MakeFileSystem(c.folderFile)->GetRoot(), c.root);
    }
}

TEST_F(WinFileSystemTest, GetFileFindsNamesInAnyCase)
{
    m_folder.Write("Data/Foo.txt", "foo contents");
    const auto fileSystem = MakeRootedHere();
    for (const wchar_t* name : {L"Data\\Foo.txt", L"data/FOO.TXT", L"DATA\\\\foo.Txt"}) {
        SCOPED_TRACE(Narrow(name));
        Engine::FilePtr file;
        ASSERT_TRUE(fileSystem->GetFile(file, name));
        EXPECT_EQ(file.GetFileSystem(), fileSystem);
        EXPECT_NE(file.GetHandle(), nullptr);
        EXPECT_EQ(file.GetStart(), 0);
        // The end is an offset from the start of the file: "foo contents" is 12 bytes, so the
        // range is 0 to 12.
        EXPECT_EQ(file.GetEnd(), 12);
        // The open name follows the caller's spelling with its separators normalised, not the
        // spelling on disk.
        EXPECT_EQ(file.GetOpenName(), WinFS::NormalisePath(name));
        ASSERT_TRUE(file.ReadIn(false));
        EXPECT_EQ(Contents(file), "foo contents");
    }
    Engine::FilePtr file;
    ASSERT_TRUE(fileSystem->GetFile(file, L"data/FOO.TXT"));
    // Folder and name are split from the requested text, so they keep its case although the disk
    // has Data/Foo.txt. The folder part keeps its closing backslash.
    EXPECT_EQ(file.GetFileName(), L"FOO.TXT");
    EXPECT_EQ(file.GetFolder(), L"data\\");
}

// README exists but is still refused because its name has no dot. Archive.d is a folder whose name
// looks like a file's, so it gets past a check on the name and has to fail later. After a failure
// the file object must stay unset.
TEST_F(WinFileSystemTest, GetFileFailsForWhatIsNoFile)
{
    m_folder.Write("Data/Foo.txt", "x");
    m_folder.Write("Data/README", "no dot in this name");
    m_folder.Write("Data/Archive.d/inner.txt", "x");
    const auto fileSystem = MakeRootedHere();
    for (const wchar_t* name : {L"Data\\Missing.txt", L"Data\\README", L"Data", L"Data\\Archive.d", L""}) {
        SCOPED_TRACE(Narrow(name));
        Engine::FilePtr file;
        EXPECT_FALSE(fileSystem->GetFile(file, name));
        EXPECT_FALSE(file.IsSet());
    }
}

TEST_F(WinFileSystemTest, GetFileSaysWhatItFound)
{
    m_folder.Write("Data/Foo.txt", "x");
    m_folder.Write("Data/Archive.d/inner.txt", "x");
    const auto fileSystem = MakeRootedHere();
    const std::wstring root = fileSystem->GetRoot();
    // The levels are reached through a static call and would outlast this test, so the guard has
    // to exist before the first assignment.
    LogTest::SettingsGuard settings;
    Engine::Log::ReportingLevel(Engine::LogSeverity::ERR) = Engine::LogLevel::L4;
    Engine::Log::ReportingLevel(Engine::LogSeverity::DBG) = Engine::LogLevel::L4;
    // Messages join the root and the name as the caller wrote it, so data/foo.TXT keeps its
    // forward slash. A missing file is reported as not found, but the folder Archive.d is found
    // and fails on opening, which gives a different message.
    TestSupport::ExpectGetFileLogs(*fileSystem, {
        {L"data/foo.TXT", L"WinFS::WinFileSystem::GetFile " + root + L"data/foo.TXT succeded!"},
        {L"Data\\Missing.txt", L"WinFS::WinFileSystem::GetFile " + root + L"Data\\Missing.txt not found!"},
        {L"Data\\Archive.d", L"WinFS::WinFileSystem::GetFile FOPEN_S " + root + L"Data\\Archive.d Failed!"},
    });
}

TEST_F(WinFileSystemTest, FindFilesKeepsTheFolderPartOfThePattern)
{
    m_folder.Write("Data/Foo.txt", "x");
    m_folder.Write("Data/bar.TXT", "x");
    m_folder.Write("Data/baz.cfg", "x");
    const auto fileSystem = MakeRootedHere();
    struct {
        const wchar_t* pattern;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"data\\*.txt", {L"data\\bar.TXT", L"data\\Foo.txt"}},
        {L"Data/b*", {L"Data\\bar.TXT", L"Data\\baz.cfg"}},
        {L"DATA\\FOO.TXT", {L"DATA\\Foo.txt"}},
        {L"Data\\*", {L"Data\\.", L"Data\\..", L"Data\\bar.TXT", L"Data\\baz.cfg", L"Data\\Foo.txt"}},
        {L"Data\\ba?", {}},
        {L"*.txt", {}},
        {L"Data\\", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.pattern));
        const TestSupport::FoundFiles found = TestSupport::FindFiles(fileSystem, c.pattern);
        EXPECT_EQ(found.answer, !c.names.empty());
        // Order matters in this comparison. The lists ignore case, with bar.TXT ahead of Foo.txt,
        // where plain character order would put the capital F first.
        EXPECT_EQ(found.names, c.names);
        EXPECT_EQ(fileSystem->Exists(c.pattern), !c.names.empty());
    }
}

TEST_F(WinFileSystemTest, SetFileMakesMissingFoldersAndReopensItsOwnFile)
{
    const auto fileSystem = MakeRootedHere();
    Engine::FilePtr file;
    // This file object is filled in by hand instead of coming from GetFile, so it has no file
    // system or handle. Its folder does not exist yet, and SetFile has to make both levels.
    file.Set(L"Profile.prf", L"Save\\Player 1\\", 0, 0, true, L"", nullptr, nullptr);
    file.SetBuffer(BufferOf("first"));
    EXPECT_TRUE(fileSystem->SetFile(file));
    EXPECT_EQ(m_folder.Read("Save/Player 1/Profile.prf"), "first");
    EXPECT_EQ(file.GetFileSystem(), nullptr); // written for another file system: left as it was

    // Now the file belongs to this file system, which is the case where SetFile must reopen it
    // after writing.
    ASSERT_TRUE(fileSystem->GetFile(file, L"save\\player 1\\profile.prf"));
    ASSERT_TRUE(file.ReadIn(false));
    file.SetBuffer(BufferOf("second, longer"));
    EXPECT_TRUE(fileSystem->SetFile(file));
    EXPECT_EQ(m_folder.Read("Save/Player 1/Profile.prf"), "second, longer");
    EXPECT_NE(file.GetHandle(), nullptr);
    // The end has to move with the new contents, from the 5 bytes of "first" to the 14 of "second,
    // longer".
    EXPECT_EQ(file.GetEnd(), 14);
    EXPECT_EQ(file.GetFolder(), L"save\\player 1\\");
    EXPECT_EQ(file.GetFileName(), L"profile.prf");

    // The new handle reads what was written.
    file.ReleaseBuffer();
    // With the buffer released just before, the text must come from the disk and not from the
    // buffer that was saved.
    ASSERT_TRUE(file.ReadIn(false));
    EXPECT_EQ(Contents(file), "second, longer");

    Engine::FilePtr empty;
    // A file object with nothing in it is refused with false, not with an exception.
    EXPECT_FALSE(fileSystem->SetFile(empty));
}

TEST_F(WinFileSystemTest, SetFileThrowsWhenTheFileCannotBeSaved)
{
    m_folder.Write("Blocked.d/x.txt", "a folder where the file should go");
    m_folder.Write("disk.full", "the old file");
    const auto fileSystem = MakeRootedHere();
    const std::wstring root = fileSystem->GetRoot();
    LogTest::SettingsGuard settings;
    Engine::Log::ReportingLevel(Engine::LogSeverity::ERR) = Engine::LogLevel::L1;
    struct {
        const char* what;
        const wchar_t* fileName;
        // Both sizes exceed the limit of 4 bytes set below but may fail at different points:
        // buffered output can accept 10 bytes and fail on the flush, while a megabyte is too large
        // to wait in a usual buffer. The caller must see the same error either way.
        std::size_t size;
        std::wstring message;
    } cases[] = {
        {"cannot be created", L"Blocked.d", 10, L"FOPEN_S " + root + L"Blocked.d Failed! Is a directory"},
        {"disk full after a few bytes", L"disk.full", 10, L"FWRITE " + root + L"disk.full Failed! File too large"},
        {"disk full in a large write", L"disk.full", 1 << 20, L"FWRITE " + root + L"disk.full Failed! File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::FilePtr file;
        file.Set(c.fileName, L"", 0, 0, true, L"", nullptr, nullptr);
        // Just the size matters here, as no byte of this buffer should reach the target.
        file.SetBuffer(std::make_shared<Engine::FileBuffer>(static_cast<std::uint32_t>(c.size)));
        Engine::LogCapture capture;
        {
            // The inner block ends the limit before the checks below run.
            const TestSupport::FileSizeLimit full(4);
            try {
                fileSystem->SetFile(file);
                ADD_FAILURE() << "no error thrown";
            } catch (const Engine::error& e) {
                EXPECT_EQ(e.message, c.message);
            }
        }
        // The error is logged once, with the same text as the exception behind a method prefix.
        // The capture is made anew for each case, so earlier messages are not counted.
        EXPECT_EQ(TestSupport::LogMessages(capture),
                  std::vector<std::wstring>{L"WinFS::WinFileSystem::SetFile " + c.message});
        // What failed leaves the old file and nothing beside it.
        EXPECT_EQ(m_folder.Read("disk.full"), "the old file");
        EXPECT_EQ(m_folder.Read("Blocked.d/x.txt"), "a folder where the file should go");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted before comparing. The
        // exact list also shows that no partly written file stays behind.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Blocked.d", "disk.full"}));
    }
}

TEST_F(WinFileSystemTest, SetFileWritesBesideTheTargetUnderANameOfItsOwn)
{
    // What another writer (or an older version) left beside the file is neither used nor in
    // the way.
    m_folder.Write("Profile.prf", "old");
    // The obvious temporary name is taken by a folder that is not empty, so a save relying on that
    // fixed name could neither open it as a file nor replace it.
    m_folder.Write("Profile.prf.tmp/x.txt", "another writer's");
    const auto fileSystem = MakeRootedHere();
    Engine::FilePtr file;
    file.Set(L"profile.prf", L"", 0, 0, true, L"", nullptr, nullptr);
    file.SetBuffer(BufferOf("new"));
    EXPECT_TRUE(fileSystem->SetFile(file));
    // The new file replaces the old one under the name it has on disk.
    EXPECT_EQ(m_folder.Read("Profile.prf"), "new");
    EXPECT_EQ(m_folder.Read("Profile.prf.tmp/x.txt"), "another writer's");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Two entries prove both points: no second file named profile.prf appeared beside Profile.prf,
    // and no temporary file was left.
    EXPECT_EQ(names, (std::vector<std::string>{"Profile.prf", "Profile.prf.tmp"}));
}

TEST_F(WinFileSystemTest, MoveFileNeverTakesTheNameOfAnotherFile)
{
    m_folder.Write("Profile.prf", "damaged");
    m_folder.Write("profile.prf.bad", "set aside before");
    const auto fileSystem = MakeRootedHere();
    // The target differs from the existing profile.prf.bad in case alone and still counts as
    // taken. The refused move must leave the source in place, because the next line moves the same
    // file.
    EXPECT_FALSE(fileSystem->MoveFile(L"profile.prf", L"PROFILE.PRF.BAD"));
    EXPECT_TRUE(fileSystem->MoveFile(L"profile.prf", L"profile.prf.bad2"));
    EXPECT_EQ(m_folder.Read("profile.prf.bad"), "set aside before");
    EXPECT_EQ(m_folder.Read("profile.prf.bad2"), "damaged");
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "Profile.prf"));
    // The source is gone after the successful move, so a further move reports false.
    EXPECT_FALSE(fileSystem->MoveFile(L"profile.prf", L"profile.prf.bad3"));
}

TEST_F(WinFileSystemTest, TempFileNamesSkipThoseInUse)
{
    const auto fileSystem = MakeRootedHere();
    std::wstring name;
    ASSERT_TRUE(fileSystem->GetTempFileName(name));
    EXPECT_EQ(name, L"tempfile_0.tmp");
    m_folder.Write("tempfile_0.tmp", "");
    // The upper-case name occupies number 1 just as a lower-case one would, so with 0 and 1 taken
    // the next free name is tempfile_2.tmp.
    m_folder.Write("TEMPFILE_1.TMP", "");
    ASSERT_TRUE(fileSystem->GetTempFileName(name));
    EXPECT_EQ(name, L"tempfile_2.tmp");
}

TEST_F(WinFileSystemTest, DeleteFileReleasesTheHandleFirst)
{
    m_folder.Write("Data/Old.txt", "old");
    const auto fileSystem = MakeRootedHere();
    Engine::FilePtr file;
    ASSERT_TRUE(fileSystem->GetFile(file, L"data\\old.txt"));
    // A weak pointer watches the handle without keeping it alive. If it has expired after the
    // delete, the file object gave up the handle and nobody else still holds it.
    const std::weak_ptr<Engine::LockedFilePtr> handle = file.GetHandle();
    EXPECT_TRUE(fileSystem->DeleteFile(file));
    EXPECT_TRUE(handle.expired());
    EXPECT_FALSE(file.IsSet());
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "Data/Old.txt"));
    // The first delete left the file object unset, so there is nothing to delete and the answer is
    // false.
    EXPECT_FALSE(fileSystem->DeleteFile(file));
}

TEST_F(WinFileSystemTest, FilesOpenAgainThroughARootedFileSystem)
{
    m_folder.Write("Content/Data/Foo.txt", "foo");
    const auto fileSystem = MakeFileSystem(m_folder.Windows(L"Content"));
    Engine::FilePtr file;
    ASSERT_TRUE(fileSystem->GetFile(file, L"Data\\Foo.txt"));
    // Without a handle, ReadIn has to open the file again by its name below the Content root. The
    // check at the end shows that this read leaves no handle on the file object.
    file.ReleaseHandle();
    ASSERT_TRUE(file.ReadIn(false));
    EXPECT_EQ(Contents(file), "foo");
    EXPECT_EQ(file.GetHandle(), nullptr);
}

TEST_F(WinFileSystemTest, FactoryMakesOneFileSystemForTheInfo)
{
    // A default-built object serves as the prototype: CreateList makes the usable file system from
    // the info passed in, and the prototype itself stays writable while the new one is read-only.
    WinFS::WinFileSystem prototype;
    EXPECT_EQ(prototype.GetInfo().TYPE, Engine::FileSystemType::NATIVE);
    EXPECT_EQ(prototype.GetName(), L"NATIVE");
    EXPECT_TRUE(prototype.IsWritable());

    Engine::FileSystemInfo info = WinFS::WinFileSystem::DefaultInfo();
    info.FOLDER_FILE = m_folder.Windows(L"Save");
    info.READONLY = true;
    const auto list = prototype.CreateList(info);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0]->IsWritable());
    // GetRoot is reached through the concrete type. The static cast is unchecked and relies on the
    // prototype making objects of its own class.
    EXPECT_EQ(std::static_pointer_cast<WinFS::WinFileSystem>(list[0])->GetRoot(), m_folder.Windows(L"Save\\"));
}

TEST_F(WinFileSystemTest, AFileIncludingItselfUnderOtherSpellingsIsReadOnce)
{
    // Every spelling names a.xml on this file system, which keeps "." components and case.
    const char* const spellings[] = {"a.xml",     ".\\a.xml",       ".\\.\\a.xml",     "./././a.xml",
                                     "A.XML",     "sub\\..\\a.xml", "sub/./../A.xml", ".\\.\\.\\.\\.\\a.xml"};
    std::string includes;
    for (const char* spelling : spellings)
        includes += std::string("<XML_INCLUDE FILE_NAME=\"") + spelling + "\"/>";
    m_folder.Write("a.xml", "<A>" + includes + "</A>");
    // Creates the folder sub, so the spellings that go through sub and back up pass a folder that
    // exists.
    m_folder.Write("sub/other.txt", "");
    const auto fileSystem = MakeFileSystem(m_folder.Windows());
    // Load takes a name and no file system, so the file system must be registered first. The
    // registry outlives the test, hence the removal after loading; the checks in between are
    // EXPECT and not ASSERT so that a failure still reaches it.
    Engine::FileSystems::Instance().Add(fileSystem);
    LogTest::SettingsGuard settings;
    Engine::Log::ReportingLevel(Engine::LogSeverity::ERR) = Engine::LogLevel::L4;
    Engine::LogCapture capture;

    for (const char* spelling : spellings) {
        Engine::FilePtr file;
        // Opening every spelling first shows that they all resolve, so a skipped include cannot be
        // explained by a missing file. The character-by-character widening is enough because the
        // spellings are plain ASCII.
        EXPECT_TRUE(fileSystem->GetFile(file, std::wstring(spelling, spelling + std::strlen(spelling)))) << spelling;
    }
    Engine::XML::Node node;
    EXPECT_TRUE(Engine::XML::NodeFile::Load(node, L"a.xml"));
    Engine::FileSystems::Instance().Remove(fileSystem);

    EXPECT_EQ(node.GetName(), L"A");
    // A skipped include adds no node, so the root element ends up without children.
    EXPECT_TRUE(node.GetChildNodes().empty());
    std::size_t skipped = 0;
    // The capture also covers the GetFile calls above, so messages are picked by their ending and
    // not by the total. Eight spellings must give eight skips; a spelling not recognised as the
    // same file would be read again and change the count.
    for (const std::wstring& message : TestSupport::LogMessages(capture))
        skipped += message.ends_with(L" is being read already, include skipped!") ? 1 : 0;
    EXPECT_EQ(skipped, std::size(spellings));
}
