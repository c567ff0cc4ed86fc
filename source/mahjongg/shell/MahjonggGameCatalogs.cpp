// The game's catalogs of backgrounds and tile sets, and the level category items the levels are
// started from and recorded into.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SpriteParam.h"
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

// The sprite batch's variant that batches over several textures.
constexpr std::int32_t kBatchingSpriteMode = 1;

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

void MahjonggGame::LoadCatalogs()
{
    LoadCatalogFiles(*m_backgrounds, L"backgrounds*.bg");
    // Both select the active player's items now and follow the player from here on.
    m_backgrounds->Init(nullptr, m_profilManager);
    // The backgrounds are drawn with the sprite batch's standing options: no forced flags, the
    // batching variant unless sprite modes are off for the process.
    if (Engine::ISprite* sprite = m_renderer->GetSprite())
        sprite->SetDrawOptions(Engine::SpriteOptions(0, kBatchingSpriteMode, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f)));
    // The tile sets the lists name load into the options.
    LoadCatalogFiles(*m_stones, L"Stones*.stn");
    m_stones->Init(nullptr, m_profilManager);
}

} // namespace Mahjongg
