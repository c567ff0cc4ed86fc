/*
 * Checks how a category file becomes one category tree per level type. TreesOf parses a text once,
 * runs a new loader for NORMAL, DRAGON and PHARAO over the same node, and flattens the results
 * into one string, so that a table case compares three trees at once. The second test reads the
 * bundled categories.cat as bytes instead and checks which categories and levels start unlocked.
 */
#include "mahjongg/shell/MahjonggLevelCategoriesLoader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/NodeFile.h"
#include "misc/BaseCategoryItem.h"
#include "misc/Category.h"

namespace {

using Engine::XML::Node;
using Mahjongg::LevelType;

// The tree of each type as "type: root name(child tag: children)", or "type: none".
std::wstring TreesOf(const std::wstring& text)
{
    Node file;
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(file, text));
    std::wstring trees;
    for (const auto type : {LevelType::NORMAL, LevelType::DRAGON, LevelType::PHARAO}) {
        Mahjongg::MahjonggLevelCategoriesLoader loader(type);
        const std::shared_ptr<Misc::Category> root = loader.Load(file);
        trees += LevelType::ToString(type) + L": ";
        // A type without a root in the file loads as null, which has to be caught before the root
        // is dereferenced below.
        if (!root) {
            trees += L"none; ";
            continue;
        }
        trees += root->GetName() + (root->IsSaveRoot() ? L"" : L" not a save root") + L"(" + root->GetVarName() + L":";
        // A plus marks an unlocked category, a minus a locked one: N1 with DEFAULT_UNLOCKED="1"
        // shows as N1+, D without the key as D-.
        for (const auto& category : root->GetAllSubCategories(true))
            trees += L" " + category->GetName() + (category->GetItem()->IsUnlocked() ? L"+" : L"-");
        trees += L"); ";
    }
    return trees;
}

TEST(MahjonggLevelCategoriesLoader, BuildsATreePerLevelTypeWithTheFallbackForNormal)
{
    // In the first case X is skipped because its tag is CATEGORY and not CATEGORY_DRAGON, E is
    // missing because the second CATEGORIES_DRAGON is not merged into the first, and F stays out
    // because CATEGORIES serves NORMAL only when there is no CATEGORIES_NORMAL. A root without
    // NAME is called ROOT.
    struct {
        const char* what;
        std::wstring file;
        std::wstring trees;
    } cases[] = {
        {"a root per type",
         LR"(<CATEGORIES><CATEGORIES_DRAGON><CATEGORY_DRAGON NAME="D"/><CATEGORY NAME="X"/></CATEGORIES_DRAGON>)"
         LR"(<CATEGORIES_NORMAL NAME="N" IS_ROOT="0"><CATEGORY_NORMAL NAME="N1" DEFAULT_UNLOCKED="1"/></CATEGORIES_NORMAL>)"
         LR"(<CATEGORIES><CATEGORY NAME="F"/></CATEGORIES><CATEGORIES_DRAGON><CATEGORY_DRAGON NAME="E"/></CATEGORIES_DRAGON></CATEGORIES>)",
         L"NORMAL: N not a save root(CATEGORY_NORMAL: N1+); DRAGON: ROOT(CATEGORY_DRAGON: D-); PHARAO: none; "},
        {"only CATEGORIES: NORMAL from it, nothing for the others",
         LR"(<CATEGORIES><CATEGORIES><CATEGORY NAME="F"/><CATEGORY_NORMAL NAME="G"/></CATEGORIES></CATEGORIES>)",
         L"NORMAL: ROOT(CATEGORY: F-); DRAGON: none; PHARAO: none; "},
        {"nothing", LR"(<CATEGORIES/>)", L"NORMAL: none; DRAGON: none; PHARAO: none; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TreesOf(c.file), c.trees);
    }
}

TEST(MahjonggLevelCategoriesLoader, TheBundledFileOpensItsFirstNormalCategoryAndLocksTheOthers)
{
    std::ifstream stream(std::filesystem::path(VERDALUNE_CONTENT_DIR) / "level" / "categories.cat", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    Node file;
    ASSERT_TRUE(Engine::XML::NodeFile::FromBytes(file, bytes));
    Mahjongg::MahjonggLevelCategoriesLoader loader(LevelType::NORMAL);
    const std::shared_ptr<Misc::Category> root = loader.Load(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetSaveName(), L"LEVEL_CATEGORIES_NORMAL");
    std::wstring categories;
    // Passing false leaves the levels out, so the string compared at the end names the four
    // categories alone.
    for (const auto& category : root->GetAllSubCategories(false)) {
        categories += category->GetName() + (category->GetItem()->IsUnlocked() ? L"+ " : L"- ");
        // Each category holds its levels, each read as a category of its own, open once its
        // category is.
        const auto levels = category->GetSubCategoriesByVarName(L"LEVEL");
        EXPECT_GE(levels.size(), 6u) << Engine::ToNarrowString(category->GetName());
        // The levels read as open even below NORMAL_2 to NORMAL_4, whose own items are locked.
        for (const auto& level : levels)
            EXPECT_TRUE(level->GetItem()->IsUnlocked()) << Engine::ToNarrowString(level->GetName());
    }
    EXPECT_EQ(categories, L"NORMAL_1+ NORMAL_2- NORMAL_3- NORMAL_4- ");
}

} // namespace
