#pragma once

#include <memory>
#include <string>

#include "mahjongg/tiles/LevelType.h"
#include "misc/CategoryLoader.h"

namespace Mahjongg {

// Builds the category tree of one level type from the top node of a category file
// ("level\categories*.cat"): the first child "CATEGORIES_" + the type's name, whose categories
// are "CATEGORY_" + the name by default; for NORMAL, when there is none, the first "CATEGORIES"
// with "CATEGORY". The root is a save root unless its node says otherwise. Every category carries
// a MahjonggLevelCategories read from its node. Every Load loads the node's "TEXT_FILE" texts
// into the engine's text manager and reads the cheat profile's name from its "CHEAT_PROFILE"
// (default "KVRTZ"; empty: none). A short-lived value: one per level type.
class MahjonggLevelCategoriesLoader : public Misc::CategoryLoader {
public:
    explicit MahjonggLevelCategoriesLoader(LevelType::Enumeration type);

    // Empty when the node holds no tree for the type.
    std::shared_ptr<Misc::Category> Load(const Engine::XML::Node& node) override;
    std::shared_ptr<Misc::BaseCategoryItem> CreateItem(const Engine::XML::Node& node, Misc::Category& category) override;

    LevelType::Enumeration GetType() const { return m_type; }
    const std::wstring& GetCheatProfile() const { return m_cheatProfile; }

    static constexpr const wchar_t* kDefaultCheatProfile = L"KVRTZ";

private:
    LevelType::Enumeration m_type;
    std::wstring m_cheatProfile = kDefaultCheatProfile;
};

} // namespace Mahjongg
