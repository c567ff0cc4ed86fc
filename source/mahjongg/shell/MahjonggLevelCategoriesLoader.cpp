#include "mahjongg/shell/MahjonggLevelCategoriesLoader.h"

#include "engine/engine/foundation/Node.h"
#include "misc/BaseCategoryItem.h"
#include "misc/Category.h"

namespace Mahjongg {

MahjonggLevelCategoriesLoader::MahjonggLevelCategoriesLoader(LevelType::Enumeration type)
    : m_type(type)
{
}

std::shared_ptr<Misc::Category> MahjonggLevelCategoriesLoader::Load(const Engine::XML::Node& node)
{
    const std::wstring& typeName = LevelType::ToString(m_type);
    if (const Engine::XML::Node* root = node.GetChild(L"CATEGORIES_" + typeName))
        return std::make_shared<Misc::Category>(*this, L"CATEGORY_" + typeName, true, *root, nullptr);
    if (m_type != LevelType::NORMAL)
        return nullptr;
    if (const Engine::XML::Node* root = node.GetChild(L"CATEGORIES"))
        return std::make_shared<Misc::Category>(*this, L"CATEGORY", true, *root, nullptr);
    return nullptr;
}

std::shared_ptr<Misc::BaseCategoryItem> MahjonggLevelCategoriesLoader::CreateItem(const Engine::XML::Node& node,
                                                                                Misc::Category& category)
{
    return std::make_shared<Misc::BaseCategoryItem>(node, &category);
}

} // namespace Mahjongg
