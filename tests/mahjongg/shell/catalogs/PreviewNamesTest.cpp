// The names level previews are kept under, and the cache that keeps them.
#include "mahjongg/shell/PreviewCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/TigerHash.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/CpuTexture2D.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "support/Utf16Bytes.h"

namespace PreviewNamesTests {

using Mahjongg::MahjonggLevelCategories;
using Mahjongg::PreviewCache;

// An item of its own for a level node, outside any tree.
std::unique_ptr<MahjonggLevelCategories> LevelItem(const std::wstring& level)
{
    // The item gets no parent, which is enough here: the preview name depends only on the level's
    // own keys and the prefix.
    Engine::XML::Node node;
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, level));
    return std::make_unique<MahjonggLevelCategories>(node, nullptr, L"");
}

// Puts three boards in memory into the global file systems while a test runs. They are taken out
// again in the destructor, so that later tests do not find them.
class PreviewNames : public testing::Test {
protected:
    PreviewNames() { Engine::FileSystems::Instance().Add(files); }
    ~PreviewNames() override { Engine::FileSystems::Instance().Remove(files); }

    // Builds a new item for each call, so equal names come from equal content and not from
    // something an item remembered.
    std::wstring Name(const std::wstring& level, const std::wstring& prefix = L"CLASSIC") const
    {
        return LevelItem(level)->GetPreviewFileName(prefix);
    }

    static constexpr std::wstring_view kBoard = L"<BOARD><STEIN POSITION=\"0 0\" EBENE=\"0\"/></BOARD>";
    std::shared_ptr<CoreTest::MemoryFileSystem> files = CoreTest::MemoryFileSystem::Make(
        -1000, {{L"Boards\\a.brd", TestSupport::Utf16File(kBoard)},
                // The same text in UTF-8 with its mark: the decoded text counts, not the bytes.
                {L"Boards\\b.brd", [] {
                     // These three bytes are the UTF-8 byte order mark.
                     CoreTest::Bytes bytes{0xEF, 0xBB, 0xBF};
                     const std::string text = Engine::ToNarrowString(std::wstring(kBoard));
                     bytes.insert(bytes.end(), text.begin(), text.end());
                     return bytes;
                 }()},
                {L"Boards\\c.brd", TestSupport::Utf16File(L"<BOARD/>")}});
};

TEST_F(PreviewNames, LevelsWithTheSameBoardTextAndKindShareAName)
{
    const std::wstring a = Name(L"<LEVEL LEVEL_FILE=\"Boards\\a.brd\"/>");
    EXPECT_TRUE(a.starts_with(L"Previews\\Level_")) << Engine::ToNarrowString(a);
    EXPECT_TRUE(a.ends_with(L"_preview.png")) << Engine::ToNarrowString(a);
    // Neither the level's name, its text id nor the path of its board may enter the preview name.
    EXPECT_EQ(Name(L"<LEVEL NAME=\"OTHER\" LEVEL_FILE=\"Boards\\b.brd\" TEXT_ID=\"X\"/>"), a);

    // Each case changes one of the three parts of the name and keeps the other two as in a, so a
    // part dropped from the hash fails under its own label.
    const struct {
        const char* name;
        std::wstring level;
        std::wstring prefix;
    } others[] = {
        {"another board text", L"<LEVEL LEVEL_FILE=\"Boards\\c.brd\"/>", L"CLASSIC"},
        {"another kind", L"<LEVEL LEVEL_FILE=\"Boards\\a.brd\" TYPE=\"DRAGON\"/>", L"CLASSIC"},
        {"another tile set", L"<LEVEL LEVEL_FILE=\"Boards\\a.brd\"/>", L"MODERN"},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        EXPECT_NE(Name(other.level, other.prefix), a);
    }
}

TEST_F(PreviewNames, AMissingBoardFileNamesThePreviewByTheTileSetAndTheKindAlone)
{
    // The hash input is the tile set followed by the kind, with nothing in place of the board
    // text. A path that leads nowhere and a level without LEVEL_FILE therefore share one name.
    const std::wstring expected = L"Previews\\Level_" + Engine::TigerHashString(L"CLASSICPHARAO") + L"_preview.png";
    for (const std::wstring level : {L"<LEVEL LEVEL_FILE=\"Boards\\missing.brd\" TYPE=\"PHARAO\"/>",
                                     L"<LEVEL TYPE=\"PHARAO\"/>"}) {
        SCOPED_TRACE(Engine::ToNarrowString(level));
        EXPECT_EQ(Name(level), expected);
    }
}

// Keeps the order of the entries, which is newest first.
std::vector<std::wstring> Names(const PreviewCache& cache)
{
    std::vector<std::wstring> names;
    for (const PreviewCache::Entry& entry : cache.GetEntries())
        names.push_back(entry.name);
    return names;
}

TEST(PreviewCache, KeepsTheFiveNewestAndDropsTheFirstDrawn)
{
    PreviewCache cache;
    // Holds on to every texture so that Find can be compared by identity; P1 is at index 0, hence
    // P2 at index 1.
    std::vector<std::shared_ptr<Engine::Texture2D>> textures;
    for (int i = 1; i <= 6; ++i) {
        textures.push_back(std::make_shared<TestSupport::CpuTexture2D>());
        // The sixth Add goes over the limit of five and pushes out P1.
        cache.Add(L"P" + std::to_wstring(i), textures.back());
    }
    EXPECT_EQ(Names(cache), (std::vector<std::wstring>{L"P6", L"P5", L"P4", L"P3", L"P2"}));
    EXPECT_FALSE(cache.Contains(L"P1"));
    EXPECT_EQ(cache.Find(L"P1"), nullptr);
    EXPECT_EQ(cache.Find(L"P2"), textures[1]);

    // Added again, a name moves to the front with its new texture, once.
    const auto redrawn = std::make_shared<TestSupport::CpuTexture2D>();
    // A known name replaces its entry, so the cache stays at five and P2 is not pushed out. P2 is
    // also still last although it was just looked up: Find does not refresh an entry.
    cache.Add(L"P3", redrawn);
    EXPECT_EQ(Names(cache), (std::vector<std::wstring>{L"P3", L"P6", L"P5", L"P4", L"P2"}));
    EXPECT_EQ(cache.Find(L"P3"), redrawn);

    // Removing from the middle leaves the order of the others as it was.
    cache.Remove(L"P5");
    EXPECT_EQ(Names(cache), (std::vector<std::wstring>{L"P3", L"P6", L"P4", L"P2"}));
    cache.Clear();
    EXPECT_TRUE(cache.GetEntries().empty());
}

} // namespace PreviewNamesTests
