// The game's part in the screen flow: the level kind the menus choose and the level starts they
// ask for.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine/foundation/LoopChanges.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "misc/Category.h"

namespace Mahjongg {

bool MahjonggGame::ChooseLevelKind(const std::wstring& action)
{
    constexpr std::wstring_view kPrefix = L"START_";
    if (!action.starts_with(kPrefix))
        return false;
    const std::wstring_view name = std::wstring_view(action).substr(kPrefix.size());
    for (std::int32_t kind = LevelType::NORMAL; kind < LevelType::END; ++kind) {
        if (name == LevelType::ToString(kind)) {
            m_currentKind = static_cast<LevelType::Enumeration>(kind);
            return true;
        }
    }
    return false;
}

std::shared_ptr<MahjonggLevelCategories> MahjonggGame::OpenActiveLevel() const
{
    const std::shared_ptr<Misc::Category>& root = GetLevelCategories(m_currentKind);
    const std::shared_ptr<Misc::Category> active = root ? root->GetActiveLeaf() : nullptr;
    if (!active || !active->IsLeaf())
        return nullptr;
    std::shared_ptr<MahjonggLevelCategories> item = std::dynamic_pointer_cast<MahjonggLevelCategories>(active->GetItem());
    if (!item || !(item->IsCheat() || item->HasStars(item->GetStarsNeeded())))
        return nullptr;
    return item;
}

void MahjonggGame::RequestLevelStart(std::shared_ptr<MahjonggLevelCategories> item)
{
    // Applied at once while the loops share the main thread; with workers the main loop applies
    // what waits before the game goes.
    Engine::LoopChanges::Update().Post([this, item = std::move(item)] { StartLevel(item); });
}

} // namespace Mahjongg
