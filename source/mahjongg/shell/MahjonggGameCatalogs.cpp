// The game's catalogs of backgrounds and tile sets, and the level category items the levels are
// started from and recorded into.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/FileSortFlags.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/shell/BackgroundManager.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/StonesManager.h"
#include "misc/Category.h"
#include "misc/ProfilManager.h"

namespace Mahjongg {

namespace {

template <class Catalog>
void LoadCatalogFiles(Catalog& catalog, const wchar_t* pattern)
{
    for (const auto& entry : Engine::FileSystems::Instance().FindFiles(pattern, Engine::FileSortFlags::DEFAULT)) {
        Engine::XML::Node node;
        if (Engine::XML::NodeFile::Load(node, entry))
            catalog.Load(node);
    }
}

} // namespace

void MahjonggGame::LoadStonesCatalog()
{
    m_stones = std::make_shared<StonesManager>(m_options);
    LoadCatalogFiles(*m_stones, L"Stones*.stn");
}

void MahjonggGame::LoadCatalogs()
{
    m_backgrounds = std::make_shared<BackgroundManager>();
    LoadCatalogFiles(*m_backgrounds, L"backgrounds*.bg");
    // Both select the active player's items now and follow the player from here on.
    m_backgrounds->Init(nullptr, m_profilManager);
    if (m_stones)
        m_stones->Init(nullptr, m_profilManager);
}

bool MahjonggGame::StartFirstLevelItem(const Engine::XML::Node& categories)
{
    const Engine::XML::Node* node = LevelStarter::FindFirstLevel(categories, m_startKind);
    const std::shared_ptr<Misc::Category>& tree = GetLevelCategories(m_startKind);
    std::wstring name;
    if (node == nullptr || !tree || !node->GetAttribute(name, L"NAME"))
        return false;
    const std::shared_ptr<Misc::Category> category = tree->FindByName(name, true);
    std::shared_ptr<MahjonggLevelCategories> item =
        category ? std::dynamic_pointer_cast<MahjonggLevelCategories>(category->GetItem()) : nullptr;
    if (!item)
        return false;
    item->StartGameStatistik();
    // A level that could not be built is logged by the starter; nothing runs then.
    if (m_levelStarter->Start(item->GetDescription()) && m_levelStarter->GetLevel()) {
        m_currentKind = m_startKind;
        m_selectedLevelItem[static_cast<std::size_t>(m_startKind)] = item;
        m_levelItem = std::move(item);
        m_levelStarter->GetLevel()->LevelEnded.connect(this, &MahjonggGame::onLevelEnded, SigSlot::kDefaultPriority);
    }
    return true;
}

int MahjonggGame::onLevelEnded(const double& points, const bool& won, const std::uint32_t&)
{
    if (!m_levelItem)
        return 0;
    std::uint32_t goals = 0;
    float timeMargin = 0.0f;
    std::int32_t movesMargin = 0;
    m_levelItem->EvaluateGame(goals, timeMargin, movesMargin, points, won, true);
    // The trees store the stars, statistics and highscores into the profiles as the file is built.
    if (m_profilManager)
        m_profilManager->Save();
    return 0;
}

} // namespace Mahjongg
