/*
 * Checks how a level is picked from a category tree and when starting one is refused. The first
 * test runs the static search over small XML strings. The second loads a screen into a GUI system,
 * builds a starter on it and expects a refused start to leave no level. The last runs the same
 * search on the bundled category file, loads the node it finds into a level description and looks
 * for that level's board files on disk.
 */
#include "mahjongg/shell/LevelStarter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/tiles/LevelDescription.h"

namespace {

// The "NAME" of the level the game would start for the type, or "none".
std::wstring FirstLevelName(const std::wstring& text, Mahjongg::LevelType::Enumeration type)
{
    Engine::XML::Node file;
    // EXPECT, because gtest's ASSERT macros return without a value and so do not compile in a
    // function that returns a string.
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(file, text));
    const Engine::XML::Node* level = Mahjongg::LevelStarter::FindFirstLevel(file, type);
    if (level == nullptr)
        return L"none";
    std::wstring name;
    level->GetAttribute(name, L"NAME");
    return name;
}

// Wraps inner in depth untagged categories below the dragon root: Nested(2, x) puts x inside two
// CATEGORY_DRAGON elements. A depth of 0 puts it directly under the root.
std::wstring Nested(int depth, const std::wstring& inner)
{
    std::wstring text;
    for (int i = 0; i < depth; ++i)
        text += L"<CATEGORY_DRAGON>";
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += L"</CATEGORY_DRAGON>";
    return L"<CATEGORIES><CATEGORIES_DRAGON>" + text + L"</CATEGORIES_DRAGON></CATEGORIES>";
}

TEST(LevelStarter, TheFirstLevelIsTheFirstLevelNodeInFileOrderOfACategoryOfLevels)
{
    using Mahjongg::LevelType;
    // This is a category itself, so it adds one to the depth Nested is given: with
    // kMaxCategoryDepth - 1 wrappers the levels sit in category number kMaxCategoryDepth below the
    // root.
    const std::wstring levels = L"<CATEGORY_DRAGON VAR_NAME=\"LEVEL\"><LEVEL NAME=\"DEEP\"/></CATEGORY_DRAGON>";
    // VAR_NAME names the child elements a category is searched for, and a category without one
    // takes its parent's. In "the tag passes down" the root says GROUP, the outer GROUP inherits
    // that, and its inner GROUP switches to LEVEL, so N is found. In the second case X is passed
    // over because its category never names LEVEL.
    const struct {
        const char* name;
        std::wstring file;
        LevelType::Enumeration type;
        std::wstring expected;
    } cases[] = {
        {"file order, not name order",
         L"<C><CATEGORIES_NORMAL><CATEGORY_NORMAL NAME=\"Z\" VAR_NAME=\"LEVEL\"><LEVEL NAME=\"B\"/><LEVEL NAME=\"A\"/>"
         L"</CATEGORY_NORMAL><CATEGORY_NORMAL NAME=\"A\" VAR_NAME=\"LEVEL\"><LEVEL NAME=\"C\"/></CATEGORY_NORMAL>"
         L"</CATEGORIES_NORMAL></C>",
         LevelType::NORMAL, L"B"},
        {"levels only in a category of levels",
         L"<C><CATEGORIES_NORMAL><CATEGORY_NORMAL><LEVEL NAME=\"X\"/></CATEGORY_NORMAL>"
         L"<CATEGORY_NORMAL VAR_NAME=\"LEVEL\"><LEVEL NAME=\"Y\"/></CATEGORY_NORMAL></CATEGORIES_NORMAL></C>",
         LevelType::NORMAL, L"Y"},
        {"the tag passes down",
         L"<C><CATEGORIES_NORMAL VAR_NAME=\"GROUP\"><GROUP><GROUP VAR_NAME=\"LEVEL\"><LEVEL NAME=\"N\"/></GROUP>"
         L"</GROUP></CATEGORIES_NORMAL></C>",
         LevelType::NORMAL, L"N"},
        {"the root itself holds levels",
         L"<C><CATEGORIES_DRAGON VAR_NAME=\"LEVEL\"><LEVEL NAME=\"D\"/></CATEGORIES_DRAGON></C>", LevelType::DRAGON,
         L"D"},
        {"each type under its own root",
         L"<C><CATEGORIES_NORMAL VAR_NAME=\"LEVEL\"><LEVEL NAME=\"N\"/></CATEGORIES_NORMAL></C>", LevelType::DRAGON,
         L"none"},
        {"no level at all", L"<C><CATEGORIES_PHARAO><CATEGORY_PHARAO/></CATEGORIES_PHARAO></C>", LevelType::PHARAO,
         L"none"},
        {"as deep as allowed", Nested(Mahjongg::LevelStarter::kMaxCategoryDepth - 1, levels), LevelType::DRAGON,
         L"DEEP"},
        {"deeper is not searched", Nested(Mahjongg::LevelStarter::kMaxCategoryDepth + 1, levels), LevelType::DRAGON,
         L"none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Engine::ToNarrowString(FirstLevelName(c.file, c.type)), Engine::ToNarrowString(c.expected));
    }
}

TEST(LevelStarter, NoLevelIsBuiltWithoutALevelOrABoardWindowOrForAKindTheScreenCannotShow)
{
    const struct {
        const char* name;
        const wchar_t* screen;
        // Null takes the StartFirst path with a category file; otherwise this node goes straight
        // to Start.
        const wchar_t* level;
    } cases[] = {
        {"no level of the kind in the category file",
         L"<GUI><WINDOW NAME=\"DRAW_LEVEL_HG\"><WINDOW NAME=\"DRAW_LEVEL\"/></WINDOW></GUI>", nullptr},
        {"no board window", L"<GUI><WINDOW NAME=\"DRAW_LEVEL_HG\"/></GUI>", L"<LEVEL TYPE=\"NORMAL\"/>"},
        {"a pharaoh level", L"<GUI><WINDOW NAME=\"DRAW_LEVEL_HG\"><WINDOW NAME=\"DRAW_LEVEL\"/></WINDOW></GUI>",
         L"<LEVEL TYPE=\"PHARAO\"/>"},
        {"any kind but the first two is a pharaoh level",
         L"<GUI><WINDOW NAME=\"DRAW_LEVEL_HG\"><WINDOW NAME=\"DRAW_LEVEL\"/></WINDOW></GUI>",
         L"<LEVEL TYPE=\"END\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::GUISystem gui;
        Engine::XML::Node screen;
        ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(screen, c.screen));
        gui.Load(screen);
        Mahjongg::LevelStarter starter(gui, nullptr);
        // Holds for the screen without DRAW_LEVEL too, so that case is refused for its missing
        // board and not for a missing level window.
        EXPECT_TRUE(starter.GetLevelWindow() != nullptr);
        if (c.level == nullptr) {
            Engine::XML::Node categories;
            ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(
                categories, L"<C><CATEGORIES_NORMAL VAR_NAME=\"LEVEL\"><LEVEL/></CATEGORIES_NORMAL></C>"));
            // The file does hold a level, but a normal one: the refusal comes from the kind asked
            // for, not from an empty file.
            EXPECT_FALSE(starter.StartFirst(categories, Mahjongg::LevelType::DRAGON));
        } else {
            Engine::XML::Node level;
            ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(level, c.level));
            EXPECT_FALSE(starter.Start(level));
        }
        // A refused start must not leave a partly built level behind.
        EXPECT_EQ(starter.GetLevel(), nullptr);
    }
}

// The game opens on the first level of a kind: each kind has one in the bundled file, on boards
// the content holds (the pharaoh's with its hands, next stones and pile).
TEST(LevelStarter, TheBundledCategoriesHaveALevelOfEveryKindOnBundledBoards)
{
    const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
    std::ifstream stream(content / "level" / "categories.cat", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    Engine::XML::Node file;
    ASSERT_TRUE(Engine::XML::NodeFile::FromBytes(file, bytes));
    const struct {
        Mahjongg::LevelType::Enumeration type;
        std::size_t extraBoards;
    } cases[] = {
        {Mahjongg::LevelType::NORMAL, 0}, {Mahjongg::LevelType::DRAGON, 0}, {Mahjongg::LevelType::PHARAO, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(Mahjongg::LevelType::ToString(c.type)));
        const Engine::XML::Node* node = Mahjongg::LevelStarter::FindFirstLevel(file, c.type);
        // Stops the test here, as the node is dereferenced below.
        ASSERT_NE(node, nullptr);
        Mahjongg::LevelDescription description;
        description.Load(*node);
        // The search goes by the root the level lies under, the description by the level's own
        // data; the two must agree.
        EXPECT_EQ(description.type, c.type);
        EXPECT_EQ(description.additionalFiles.size(), c.extraBoards);
        std::vector<std::wstring> boards = description.additionalFiles;
        // The level's own board joins the extra ones, so five paths are checked for the pharaoh
        // level and one for each other kind.
        boards.push_back(description.levelFile);
        for (std::wstring board : boards) {
            // Outside Windows a backslash is an ordinary character in a file name, so a path like
            // a\b has to become a/b to be found.
            std::replace(board.begin(), board.end(), L'\\', L'/');
            EXPECT_TRUE(std::filesystem::exists(content / board)) << Engine::ToNarrowString(board);
        }
    }
}

} // namespace
