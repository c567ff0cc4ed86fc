#include "engine/plugins/gobfs/GOB2FileSystem.h"

#include <gtest/gtest.h>

#include <thread>

#include "ArchiveBuilder.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/LogTestSupport.h"
#include "engine/engine/resources/File.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/ZlibStream.h"
#include "engine/plugins/winfs/WinFileSystem.h"
#include "support/DeflatedZeros.h"
#include "support/FoundFiles.h"
#include "support/LogLines.h"
#include "support/TempFolder.h"

using namespace GOBFSTest;

using TestSupport::Contents;
using TestSupport::Narrow;

namespace {

Bytes Deflated(const std::string& text)
{
    return Engine::ZlibStream::Deflate(ToBytes(text)).value();
}

// Archives live in a temporary folder that the process-wide registry searches first.
class GOB2FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsMade());
        Engine::FileSystemInfo info = WinFS::WinFileSystem::DefaultInfo();
        info.FOLDER_FILE = m_folder.Windows();
        info.PRIORITY = -1000;
        m_disk = std::make_shared<WinFS::WinFileSystem>(info);
        Engine::FileSystems::Instance().Add(m_disk);
    }

    void TearDown() override { Engine::FileSystems::Instance().Remove(m_disk); }

    void WriteArchive(const std::string& name, const Bytes& bytes)
    {
        m_folder.Write(name, std::string(bytes.begin(), bytes.end()));
    }

    std::shared_ptr<GOBFS::GOB2FileSystem> Open(const std::wstring& archive, std::int32_t priority = 0)
    {
        Engine::FileSystemInfo info = GOBFS::GOB2FileSystem::DefaultInfo();
        info.FOLDER_FILE = archive;
        info.PRIORITY = priority;
        return std::make_shared<GOBFS::GOB2FileSystem>(info);
    }

    TestSupport::TempFolder m_folder;
    std::shared_ptr<WinFS::WinFileSystem> m_disk;
};

const std::vector<ArchiveEntry> kContent = {
    {"Data\\Foo.txt", ToBytes("foo, stored"), false},
    {"Level\\Categories_Easy.cat", Deflated("easy categories, deflated"), true},
    {"Level\\Categories_Hard.cat", ToBytes("hard categories"), false},
    {"Texte_DE.lng", ToBytes("texte"), false},
};

} // namespace

TEST_F(GOB2FileSystemTest, FindsEntriesByNameInAnyCaseAndSlash)
{
    WriteArchive("chain.gob", BuildChainArchive(kContent));
    WriteArchive("table.gob", BuildTableArchive({kContent[0], kContent[2]}));
    for (const wchar_t* archive : {L"chain.gob", L"TABLE.GOB"}) {
        SCOPED_TRACE(Narrow(archive));
        const auto archiveSystem = Open(archive);
        for (const wchar_t* name : {L"Data\\Foo.txt", L"data/foo.txt", L"DATA/FOO.TXT", L"/data//Foo.TXT"}) {
            SCOPED_TRACE(Narrow(name));
            Engine::FilePtr file;
            ASSERT_TRUE(archiveSystem->GetFile(file, name));
            EXPECT_EQ(file.GetFileName(), name);
            EXPECT_EQ(file.GetOpenName(), name);
            EXPECT_EQ(file.GetFolder(), L"");
            EXPECT_EQ(file.GetFileSystem(), archiveSystem);
            ASSERT_TRUE(file.ReadIn(false));
            EXPECT_EQ(Contents(file), "foo, stored");
        }
        EXPECT_TRUE(archiveSystem->Exists(L"LEVEL/categories_hard.CAT"));
        EXPECT_FALSE(archiveSystem->Exists(L"Data"));
        EXPECT_FALSE(archiveSystem->Exists(L"Data\\Foo"));
    }
}

TEST_F(GOB2FileSystemTest, CompressedEntriesComeInflated)
{
    WriteArchive("mahjong.gob", BuildChainArchive(kContent));
    const auto archive = Open(L"mahjong.gob");
    Engine::FilePtr file;
    ASSERT_TRUE(archive->GetFile(file, L"level\\categories_easy.cat"));
    ASSERT_NE(file.GetBuffer(), nullptr);
    EXPECT_EQ(Contents(file), "easy categories, deflated");

    ASSERT_TRUE(archive->GetFile(file, L"texte_de.lng"));
    ASSERT_TRUE(file.ReadIn(true));
    EXPECT_EQ(Contents(file), "texte");
}

TEST_F(GOB2FileSystemTest, AnEntryThatInflatesBeyondTheLimitIsNotRead)
{
    WriteArchive("mahjong.gob",
                 BuildChainArchive({{"bomb.xml", TestSupport::DeflatedZeros(Engine::ZlibStream::kMaxInflatedSize + 1), true},
                                    {"next.txt", Deflated("next"), true}}));
    const auto archive = Open(L"mahjong.gob");
    LogTest::SettingsGuard settings;
    Engine::Log::ReportingLevel(Engine::LogSeverity::ERR) = Engine::LogLevel::L4;
    Engine::LogCapture capture;

    Engine::FilePtr bomb;
    archive->GetFile(bomb, L"bomb.xml");
    EXPECT_FALSE(bomb.ReadIn(true));
    const std::wstring refused = L"Engine::FilePtr::Uncompress bomb.xml inflates to more than 67108864 bytes, not read!";
    const auto messages = TestSupport::LogMessages(capture);
    EXPECT_FALSE(messages.empty());
    for (const std::wstring& message : messages)
        EXPECT_EQ(message, refused);

    Engine::FilePtr next;
    ASSERT_TRUE(archive->GetFile(next, L"next.txt"));
    EXPECT_EQ(Contents(next), "next");
}

TEST_F(GOB2FileSystemTest, GetFileSaysWhatItFound)
{
    WriteArchive("mahjong.gob", BuildChainArchive(kContent));
    const auto archive = Open(L"mahjong.gob");
    LogTest::SettingsGuard settings;
    Engine::Log::ReportingLevel(Engine::LogSeverity::ERR) = Engine::LogLevel::L4;
    Engine::Log::ReportingLevel(Engine::LogSeverity::DBG) = Engine::LogLevel::L4;
    TestSupport::ExpectGetFileLogs(*archive, {
        {L"DATA/foo.txt", L"GOBFS::GOB2FileSystem::GetFile DATA/foo.txt succeded!"},
        {L"Data\\Missing.txt", L"GOBFS::GOB2FileSystem::GetFile Data\\Missing.txt not found!"},
    });
}

TEST_F(GOB2FileSystemTest, PatternsFollowArchiveOrder)
{
    WriteArchive("mahjong.gob", BuildChainArchive(kContent));
    const auto archive = Open(L"mahjong.gob");
    const std::vector<std::wstring> all = {L"data\\foo.txt", L"level\\categories_easy.cat",
                                           L"level\\categories_hard.cat", L"texte_de.lng"};
    struct {
        const wchar_t* pattern;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"*", all},
        {L"", all},
        {L"Level\\*.cat", {all[1], all[2]}},
        {L"level/categories*.CAT", {all[1], all[2]}},
        {L"*hard*", {all[2]}},
        {L"level", {}},
        {L"nothing.txt", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.pattern));
        const TestSupport::FoundFiles found = TestSupport::FindFiles(archive, c.pattern);
        EXPECT_EQ(found.answer, !c.names.empty());
        EXPECT_EQ(found.names, c.names);
    }

    Engine::FilePtr file;
    ASSERT_TRUE(archive->GetFile(file, L"LEVEL\\CATEGORIES*.cat"));
    EXPECT_EQ(Contents(file), "easy categories, deflated");
}

TEST_F(GOB2FileSystemTest, NoEntriesWithoutAnArchive)
{
    m_folder.Write("notes.gob", "PK\x03\x04 this is no game archive");
    for (const wchar_t* archive : {L"notes.gob", L"missing.gob"}) {
        SCOPED_TRACE(Narrow(archive));
        const auto archiveSystem = Open(archive);
        EXPECT_TRUE(archiveSystem->GetEntryNames().empty());
        EXPECT_FALSE(archiveSystem->Exists(L"*"));
    }
}

TEST_F(GOB2FileSystemTest, DamagedDirectoryKeepsTheGoodEntriesAndSaysWhy)
{
    std::vector<std::size_t> records;
    Bytes bytes = BuildChainArchive(kContent, &records);
    PutU32(bytes, records[2] + 8, 0x7FFFFFFF);
    WriteArchive("damaged.gob", bytes);

    Engine::LogCapture capture;
    const auto archive = Open(L"damaged.gob");
    EXPECT_EQ(archive->GetEntryNames(), (std::vector<std::wstring>{L"data\\foo.txt", L"level\\categories_easy.cat"}));
    EXPECT_EQ(TestSupport::LogMessages(capture),
              std::vector<std::wstring>{L"GOBFS::GOB2FileSystem::GOB2FileSystem damaged.gob entry 2: the data lies "
                                        L"outside the archive! The rest of the directory is skipped."});
}

TEST_F(GOB2FileSystemTest, NeverWritable)
{
    WriteArchive("mahjong.gob", BuildChainArchive(kContent));
    const auto archive = Open(L"mahjong.gob");
    EXPECT_TRUE(archive->GetWriteProtect());
    EXPECT_FALSE(archive->IsWritable());
    EXPECT_FALSE(GOBFS::GOB2FileSystem().IsWritable());

    Engine::FilePtr file;
    ASSERT_TRUE(archive->GetFile(file, L"data\\foo.txt"));
    ASSERT_TRUE(file.ReadIn(false));
    EXPECT_FALSE(archive->SetFile(file));
    EXPECT_FALSE(archive->DeleteFile(file));
    std::wstring name;
    EXPECT_FALSE(archive->GetTempFileName(name));
}

TEST_F(GOB2FileSystemTest, EntriesShareTheArchiveHandleAcrossThreads)
{
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < 8; ++i)
        entries.push_back({"file" + std::to_string(i) + ".txt", ToBytes(std::string(5000, static_cast<char>('a' + i))), false});
    WriteArchive("many.gob", BuildChainArchive(entries));
    const auto archive = Open(L"many.gob");

    std::vector<std::thread> readers;
    std::vector<int> wrong(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        readers.emplace_back([&, i] {
            for (int round = 0; round < 50; ++round) {
                Engine::FilePtr file;
                if (!archive->GetFile(file, L"file" + std::to_wstring(i) + L".txt") || !file.ReadIn(false)
                    || Contents(file) != std::string(5000, static_cast<char>('a' + i)))
                    ++wrong[i];
            }
        });
    }
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, std::vector<int>(entries.size(), 0));
}

TEST_F(GOB2FileSystemTest, OneFileSystemPerArchiveFound)
{
    for (const char* name : {"mahjong1.gob", "Mahjong2.GOB", "mahjong3.gob"})
        WriteArchive(name, BuildChainArchive({{std::string(name) + ".txt", ToBytes(name), false}}));
    m_folder.Write("other.gob", "");

    GOBFS::GOB2FileSystem prototype;
    Engine::FileSystemInfo info = GOBFS::GOB2FileSystem::DefaultInfo();
    info.FOLDER_FILE = L"mahjong*.gob";
    info.PRIORITY = 4;
    const auto list = prototype.CreateList(info);
    std::vector<std::wstring> archives;
    for (const auto& archive : list) {
        archives.push_back(archive->GetInfo().FOLDER_FILE);
        EXPECT_EQ(archive->GetInfo().PRIORITY, 4);
        EXPECT_EQ(std::static_pointer_cast<GOBFS::GOB2FileSystem>(archive)->GetEntryNames().size(), 1u);
    }
    EXPECT_EQ(archives, (std::vector<std::wstring>{L"mahjong1.gob", L"Mahjong2.GOB", L"mahjong3.gob"}));
}

TEST_F(GOB2FileSystemTest, RegistryFindsArchiveEntriesBeforeTheFolderBehind)
{
    WriteArchive("mahjong.gob", BuildChainArchive(kContent));
    m_folder.Write("data/FOO.TXT", "from the folder");
    Engine::FileSystems registry;
    registry.Add(Open(L"mahjong.gob", 0));
    Engine::FileSystemInfo folderInfo = WinFS::WinFileSystem::DefaultInfo();
    folderInfo.FOLDER_FILE = m_folder.Windows();
    folderInfo.PRIORITY = 10;
    registry.Add(std::make_shared<WinFS::WinFileSystem>(folderInfo));

    Engine::FilePtr file;
    ASSERT_TRUE(registry.GetFile(file, L"data/FOO.TXT", 0));
    ASSERT_TRUE(file.ReadIn(true));
    EXPECT_EQ(Contents(file), "foo, stored");

    const auto entries = registry.FindFiles(L"data/FOO.TXT", Engine::FileSortFlags::DEFAULT);
    ASSERT_EQ(entries.size(), 2u); // the two spellings differ, so both stay
    EXPECT_EQ(entries[0].name, L"data\\FOO.TXT");
    EXPECT_EQ(entries[1].name, L"data\\foo.txt");
}

TEST_F(GOB2FileSystemTest, SaveAsPassesTheArchiveOverForAWritableFolder)
{
    WriteArchive("mahjong.gob", BuildChainArchive(kContent));
    const auto archive = Open(L"mahjong.gob");
    Engine::File file;
    ASSERT_TRUE(file.Open(Engine::FileSystems::FileEntry{L"level\\categories_easy.cat", archive}));
    EXPECT_TRUE(file.SaveAs(L"Copies\\easy.cat", 0, archive));
    EXPECT_EQ(m_folder.Read("Copies/easy.cat"), "easy categories, deflated");
}
