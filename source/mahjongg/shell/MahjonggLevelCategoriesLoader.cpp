/*
 * Loads a category file's texts, then builds the category tree for one level type. Load settles
 * the cheat name before it makes the root category, because the loader passes itself along and
 * CreateItem gives that name to each item it makes.
 */
#include "mahjongg/shell/MahjonggLevelCategoriesLoader.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "misc/BaseCategoryItem.h"
#include "misc/Category.h"

namespace Mahjongg {

namespace {

Engine::TextManager* TextManagerOrNull()
{
    // The engine reports a failed lookup by throwing; turned into null, it costs only the texts
    // and the tree is still built.
    try {
        return Engine::MyEngine::Instance().GetTextManager();
    } catch (const Engine::error&) {
        return nullptr;
    }
}

} // namespace

MahjonggLevelCategoriesLoader::MahjonggLevelCategoriesLoader(LevelType::Enumeration type)
    : m_type(type)
{
}

std::shared_ptr<Misc::Category> MahjonggLevelCategoriesLoader::Load(const Engine::XML::Node& node)
{
    for (const Engine::XML::Node* file : node.GetChildren(L"TEXT_FILE")) {
        Engine::XML::Node texts;
        Engine::TextManager* manager = TextManagerOrNull();
        // The manager is tested first, so no text file is read when nothing could take its texts.
        if (manager != nullptr && Engine::XML::NodeFile::LoadDescribed(texts, *file))
            manager->Load(texts);
    }
    // Set back on each call, or a node without CHEAT_PROFILE would keep the name from an earlier
    // Load.
    m_cheatProfile = kDefaultCheatProfile;
    node.GetAttribute(m_cheatProfile, L"CHEAT_PROFILE");

    const std::wstring& typeName = LevelType::ToString(m_type);
    if (const Engine::XML::Node* root = node.GetChild(L"CATEGORIES_" + typeName))
        return std::make_shared<Misc::Category>(*this, L"CATEGORY_" + typeName, true, *root, nullptr);
    // Only NORMAL may fall back to the tree without a type name; otherwise several types would
    // build the same categories.
    if (m_type != LevelType::NORMAL)
        return nullptr;
    if (const Engine::XML::Node* root = node.GetChild(L"CATEGORIES"))
        return std::make_shared<Misc::Category>(*this, L"CATEGORY", true, *root, nullptr);
    return nullptr;
}

std::shared_ptr<Misc::BaseCategoryItem> MahjonggLevelCategoriesLoader::CreateItem(const Engine::XML::Node& node,
                                                                                Misc::Category& category)
{
    return std::make_shared<MahjonggLevelCategories>(node, &category, m_cheatProfile);
}

} // namespace Mahjongg
