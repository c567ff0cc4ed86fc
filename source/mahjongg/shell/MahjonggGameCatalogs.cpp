// The game's catalogs of backgrounds and tile sets, and the level category items the levels are
// started from and recorded into.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/FileSortFlags.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/shell/BackgroundManager.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/StonesManager.h"
#include "misc/Category.h"
#include "misc/ProfilManager.h"

namespace Mahjongg {

namespace {

constinit Engine::LogSource s_log(L"MahjonggGame", L"GAME");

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

} // namespace Mahjongg
