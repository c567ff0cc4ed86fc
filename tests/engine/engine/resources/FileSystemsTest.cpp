/*
 * Checks the registry that keeps file systems sorted by priority, where the lower number comes
 * first, and that opens and searches files across them. The registry tests fill it with file
 * systems held in memory, giving several the same file name so that the result shows which one was
 * used. Other tests create file systems through a factory table shared by the whole process, which
 * is why their fixture removes its entries again. The last test reads the description of a file
 * system from XML attributes.
 */
#include "engine/engine/resources/FileSystems.h"

#include <gtest/gtest.h>

#include <thread>

#include "MemoryFileSystem.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/LogTestSupport.h"
#include "support/LogLines.h"

using namespace CoreTest;

namespace {

using Entries = std::vector<Engine::FileSystems::FileEntry>;

// "name@priority" per entry, to see both keys of the order at once.
std::vector<std::wstring> Describe(const Entries& entries)
{
    std::vector<std::wstring> described;
    for (const auto& entry : entries)
        described.push_back(entry.name + L"@" + std::to_wstring(entry.fileSystem->GetInfo().PRIORITY));
    return described;
}

std::vector<std::int32_t> Priorities(const Engine::FileSystems& registry)
{
    std::vector<std::int32_t> priorities;
    for (const auto& fileSystem : registry.GetFileSystems())
        priorities.push_back(fileSystem->GetInfo().PRIORITY);
    return priorities;
}

// Removes what a test registered in the process-wide factory table.
class FactoryTableTest : public ::testing::Test {
protected:
    // Returns the prototype even when the table refuses it, so a test can try a second one of the
    // same type.
    std::shared_ptr<MemoryFileSystem> RegisterPrototype(Engine::FileSystemType::Enumeration type)
    {
        auto prototype = std::make_shared<MemoryFileSystem>(MakeInfo(0, false, type));
        // Only accepted prototypes are remembered, so that TearDown removes this test's own
        // entries and no others.
        if (Engine::FileSystems::RegisterFactory(prototype))
            m_registered.push_back(prototype);
        return prototype;
    }

    void TearDown() override
    {
        // A test may have removed its prototype already; the second attempt then returns false,
        // which is ignored here.
        for (const auto& prototype : m_registered)
            Engine::FileSystems::UnregisterFactory(prototype);
    }

private:
    std::vector<std::shared_ptr<MemoryFileSystem>> m_registered;
};

} // namespace

TEST(FileSystems, KeepsFileSystemsInStablePriorityOrder)
{
    Engine::FileSystems registry;
    auto first = MemoryFileSystem::Make(0);
    auto second = MemoryFileSystem::Make(0);
    // Added in the order 10, 0, null, -5, 0. The null is ignored, and the two with priority 0 keep
    // the order in which they were added, so first stays ahead of second.
    registry.Add(MemoryFileSystem::Make(10));
    registry.Add(first);
    registry.Add(nullptr);
    registry.Add(MemoryFileSystem::Make(-5));
    registry.Add(second);
    EXPECT_EQ(Priorities(registry), (std::vector<std::int32_t>{-5, 0, 0, 10}));
    EXPECT_EQ(registry.GetFileSystems()[1], first);
    EXPECT_EQ(registry.GetFileSystems()[2], second);

    // Removes this very object; the other file system with the same priority stays.
    registry.Remove(first);
    EXPECT_EQ(Priorities(registry), (std::vector<std::int32_t>{-5, 0, 10}));
    EXPECT_EQ(registry.GetFileSystems()[1], second);
}

TEST(FileSystems, GetFileOpensFromTheFirstFileSystemInOrder)
{
    Engine::FileSystems registry;
    // Added first but with priority 10, so it comes last. Between the two archives of priority 0
    // the one added earlier wins.
    auto folder = MemoryFileSystem::Make(10, {{L"a.txt", ToBytes("folder")}});
    auto firstArchive = MemoryFileSystem::Make(0, {{L"a.txt", ToBytes("first archive")}});
    auto secondArchive = MemoryFileSystem::Make(0, {{L"a.txt", ToBytes("second archive")}});
    registry.Add(folder);
    registry.Add(firstArchive);
    registry.Add(secondArchive);

    for (const std::int32_t flags : {0, static_cast<std::int32_t>(Engine::FileSortFlags::DEFAULT)}) {
        SCOPED_TRACE(flags);
        Engine::FilePtr file;
        ASSERT_TRUE(registry.GetFile(file, L"a.txt", flags));
        EXPECT_EQ(file.GetFileSystem(), firstArchive);
    }

    Engine::FilePtr file;
    // A file system named by the caller wins over the order, here over two archives with a lower
    // number.
    ASSERT_TRUE(registry.GetFile(file, L"a.txt", 0, folder));
    EXPECT_EQ(file.GetFileSystem(), folder);
}

TEST(FileSystems, GetFileOfAMissingNameFailsWithItsMessage)
{
    Engine::FileSystems registry;
    registry.Add(MemoryFileSystem::Make(0, {{L"a.txt", ToBytes("a")}}));
    LogTest::SettingsGuard settings({L"FILEIO"});
    // The line has no log file of its own; the console switch of "FILEIO" decides alone.
    struct {
        bool console;
        bool output;
        std::vector<std::wstring> messages;
    } cases[] = {
        {true, false, {L"Engine::FileSystems::GetFile missing.txt not found!"}},
        {false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.console);
        // Both switches belong to the whole process, so each round sets both; otherwise the
        // previous round's values would carry over.
        Engine::Log::SetConsoleCategory(L"FILEIO", c.console);
        Engine::Log::SetOutputCategory(L"FILEIO", c.output);
        Engine::LogCapture capture;
        Engine::FilePtr file;
        EXPECT_FALSE(registry.GetFile(file, L"missing.txt", 0));
        EXPECT_FALSE(file.IsSet());
        EXPECT_EQ(TestSupport::LogMessages(capture), c.messages);
    }
}

TEST(FileSystems, FindFilesOrdersAndThinsOutByFlags)
{
    Engine::FileSystems registry;
    // b.txt exists in both file systems, so the number behind it shows which copy a search lists
    // first or keeps.
    registry.Add(MemoryFileSystem::Make(5, {{L"b.txt", {}}, {L"a.txt", {}}}));
    registry.Add(MemoryFileSystem::Make(1, {{L"c.txt", {}}, {L"b.txt", {}}}));
    using F = Engine::FileSortFlags;
    // Without flags the patterns are worked through from left to right, each across the file
    // systems by priority; the empty pattern between two bars adds nothing. Removing duplicates
    // keeps the first entry of the final order: b.txt@1 by default, but b.txt@5 when the higher
    // priority comes first. For "b.txt|b.txt" both the repeated pattern and the second file system
    // deliver the name again, and one entry remains.
    struct {
        const char* what;
        const wchar_t* patterns;
        std::int32_t flags;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"as found, pattern by pattern", L"a.txt|b.txt||c.txt", 0,
         {L"a.txt@5", L"b.txt@1", L"b.txt@5", L"c.txt@1"}},
        {"as found, file system by file system", L"*", 0, {L"b.txt@1", L"c.txt@1", L"a.txt@5", L"b.txt@5"}},
        {"default", L"*", F::DEFAULT, {L"a.txt@5", L"b.txt@1", L"c.txt@1"}},
        {"by name", L"*", F::SORT_BY_NAME, {L"a.txt@5", L"b.txt@1", L"b.txt@5", L"c.txt@1"}},
        {"by name descending", L"*", F::SORT_BY_NAME_REV, {L"c.txt@1", L"b.txt@1", L"b.txt@5", L"a.txt@5"}},
        {"by name, higher priority first", L"*", F::SORT_BY_NAME | F::SORT_BY_PRIORITY_REV,
         {L"a.txt@5", L"b.txt@5", L"b.txt@1", L"c.txt@1"}},
        {"by priority descending", L"*", F::SORT_BY_PRIORITY_REV, {L"a.txt@5", L"b.txt@5", L"b.txt@1", L"c.txt@1"}},
        {"duplicates of the higher priority kept", L"*", F::SORT_BY_PRIORITY_REV | F::REMOVE_DUPLICATE_NAME,
         {L"a.txt@5", L"b.txt@5", L"c.txt@1"}},
        {"duplicates removed without sorting keys", L"b.txt|b.txt", F::REMOVE_DUPLICATE_NAME, {L"b.txt@1"}},
        {"nothing found", L"none.txt", F::DEFAULT, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Describe(registry.FindFiles(c.patterns, c.flags)), c.expected);
    }
}

TEST(FileSystems, NamesSortByUtf16CodeUnits)
{
    Engine::FileSystems registry;
    // As a code point U+E000 is below U+10000, but in UTF-16 the latter begins with the unit D800,
    // which is below E000. Comparing units therefore puts the name beyond the BMP first, which a
    // plain comparison of code points would not.
    const std::wstring privateUse = L"\uE000.txt";
    const std::wstring beyondBmp = std::wstring(1, static_cast<wchar_t>(0x10000)) + L".txt";
    registry.Add(MemoryFileSystem::Make(0, {{privateUse, {}}, {beyondBmp, {}}, {L"z.txt", {}}}));
    const Entries entries = registry.FindFiles(L"*", Engine::FileSortFlags::SORT_BY_NAME);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, L"z.txt");
    EXPECT_EQ(entries[1].name, beyondBmp);
    EXPECT_EQ(entries[2].name, privateUse);
}

TEST(FileSystems, SearchesWithDifferentFlagsMayRunAtTheSameTime)
{
    Engine::FileSystems registry;
    std::map<std::wstring, Bytes> files;
    // The names run from f1000 to f1199. With equal length, their order as text is the same as
    // their order as numbers.
    for (int i = 0; i < 200; ++i)
        files[L"f" + std::to_wstring(1000 + i) + L".txt"] = {};
    registry.Add(MemoryFileSystem::Make(0, files));

    // Each thread writes to a flag of its own and they share only the registry. If the search kept
    // its flags anywhere shared, one thread could sort by the other's order. The rounds stop at
    // the first wrong order.
    auto search = [&registry](std::int32_t flags, bool ascending, bool& ordered) {
        ordered = true;
        for (int round = 0; round < 50 && ordered; ++round) {
            const Entries entries = registry.FindFiles(L"*", flags);
            // The names are all different, so "not less" means greater, and one comparison serves
            // both directions.
            for (std::size_t i = 1; i < entries.size(); ++i)
                ordered = ordered && ((entries[i - 1].name < entries[i].name) == ascending);
        }
    };
    // Starts as false, so a search that never ran fails the test.
    bool ascendingOrdered = false;
    bool descendingOrdered = false;
    // std::ref is needed because a thread copies its arguments and the search wants a reference to
    // the flag.
    std::thread ascending(search, Engine::FileSortFlags::SORT_BY_NAME, true, std::ref(ascendingOrdered));
    std::thread descending(search, Engine::FileSortFlags::SORT_BY_NAME_REV, false, std::ref(descendingOrdered));
    // Both flags may be read only after the joins, when the threads have finished writing.
    ascending.join();
    descending.join();
    EXPECT_TRUE(ascendingOrdered);
    EXPECT_TRUE(descendingOrdered);
}

TEST(FileSystems, FirstWritableInPriorityOrder)
{
    Engine::FileSystems registry;
    // An empty registry answers with null instead of failing, so callers have to check the result.
    EXPECT_EQ(registry.GetFirstWritable(), nullptr);
    // Two different ways to be unwritable: this one is made read-only, the next is writable by its
    // description but protected afterwards.
    auto readOnly = MemoryFileSystem::Make(0, {}, true);
    auto protectedOne = MemoryFileSystem::Make(1);
    protectedOne->SetWriteProtect(true);
    auto writable = MemoryFileSystem::Make(2);
    // Added from the last priority to the first, so that only sorting can put the two unwritable
    // ones in front.
    registry.Add(writable);
    registry.Add(protectedOne);
    registry.Add(readOnly);
    EXPECT_FALSE(readOnly->IsWritable());
    EXPECT_FALSE(protectedOne->IsWritable());
    EXPECT_EQ(registry.GetFirstWritable(), writable);
}

TEST_F(FactoryTableTest, OneFactoryPerType)
{
    auto first = RegisterPrototype(Engine::FileSystemType::ZIP);
    // Already refused inside the helper because the type is taken; the next line makes that
    // visible.
    auto second = RegisterPrototype(Engine::FileSystemType::ZIP);
    EXPECT_FALSE(Engine::FileSystems::RegisterFactory(second));

    Engine::FileSystemInfo info = MakeInfo(7, true, Engine::FileSystemType::ZIP);
    const auto made = Engine::FileSystems::CreateFileSystem(info);
    ASSERT_NE(made, nullptr);
    // The prototype has priority 0, so the 7 shows that the new file system follows the given
    // description and not the prototype.
    EXPECT_EQ(made->GetInfo().PRIORITY, 7);
    EXPECT_EQ(made->GetName(), L"ZIP");
    // A created file system has to know the shared pointer that owns it.
    EXPECT_EQ(made->GetSelf(), made);

    EXPECT_TRUE(Engine::FileSystems::UnregisterFactory(first));
    EXPECT_FALSE(Engine::FileSystems::UnregisterFactory(first));
    // Without a factory the single form gives null and the list form an empty list.
    EXPECT_EQ(Engine::FileSystems::CreateFileSystem(info), nullptr);
    EXPECT_TRUE(Engine::FileSystems::CreateFileSystems(info).empty());
}

TEST_F(FactoryTableTest, AddFromInfoAddsEveryFileSystemOfTheList)
{
    RegisterPrototype(Engine::FileSystemType::ZIP);
    Engine::FileSystems registry;
    registry.Add(MemoryFileSystem::Make(5));
    Engine::FileSystemInfo info = MakeInfo(3, false, Engine::FileSystemType::ZIP);
    info.FOLDER_FILE = L"one two three";
    registry.AddFromInfo(info);
    // The three names become three file systems, each with priority 3. They go ahead of the one
    // with 5 that was there before and keep the order of the list.
    EXPECT_EQ(Priorities(registry), (std::vector<std::int32_t>{3, 3, 3, 5}));
    EXPECT_EQ(registry.GetFileSystems()[0]->GetInfo().FOLDER_FILE, L"one");
    EXPECT_EQ(registry.GetFileSystems()[2]->GetInfo().FOLDER_FILE, L"three");

    info.TYPE = Engine::FileSystemType::GOB; // no factory in these tests
    // A type nobody can create adds nothing, not even a null entry, so the count stays at four.
    registry.AddFromInfo(info);
    EXPECT_EQ(registry.GetFileSystems().size(), 4u);
}

TEST(FileSystemInfo, LoadsTheAttributesThatArePresent)
{
    // An attribute that is absent leaves the default: NATIVE, priority 0, no folder and writable.
    // The order of the attributes does not matter, and a trailing backslash in the folder is kept.
    struct {
        const char* what;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes;
        Engine::FileSystemType::Enumeration type;
        std::int32_t priority;
        const wchar_t* folderFile;
        bool readOnly;
    } cases[] = {
        {"defaults", {}, Engine::FileSystemType::NATIVE, 0, L"", false},
        {"archives", {{L"TYPE", L"GOB"}, {L"PRIORITY", L"-3"}, {L"FOLDER_FILE", L"mahjong*.gob"}},
         Engine::FileSystemType::GOB, -3, L"mahjong*.gob", false},
        {"read-only folder", {{L"FOLDER_FILE", L"Content\\"}, {L"READONLY", L"1"}, {L"PRIORITY", L"10"}},
         Engine::FileSystemType::NATIVE, 10, L"Content\\", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::XML::Node node(L"FILESYSTEM");
        for (const auto& [key, value] : c.attributes)
            node.AddAttribute(Engine::XML::Attribute(key, std::wstring(value)));
        // A fresh description for each case, so that values loaded earlier cannot pass for
        // defaults.
        Engine::FileSystemInfo info;
        // The values arrive as text and are converted here: "GOB" to the type, "-3" to a negative
        // number and "1" to true.
        info.Load(node);
        EXPECT_EQ(info.TYPE, c.type);
        EXPECT_EQ(info.PRIORITY, c.priority);
        EXPECT_EQ(info.FOLDER_FILE, c.folderFile);
        EXPECT_EQ(info.READONLY, c.readOnly);
    }
}
