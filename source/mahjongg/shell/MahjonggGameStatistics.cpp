// The game object's statistics screens: the totals of the three level kinds with their trophies,
// the last started level's numbers with its highscores, and the detail of one highscore.
#include <memory>
#include <mutex>

#include "engine/engine/foundation/TagComponentShared.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/StatisticsScreens.h"
#include "misc/BaseHighscore.h"
#include "misc/BaseProfil.h"
#include "misc/ProfilManager.h"

namespace Mahjongg {

void MahjonggGame::FillStatistics()
{
    Engine::GUISystem& gui = *Engine::MyEngine::Instance().GetGUISystem();
    const Engine::GUISystem::FrameLock frame(gui);
    StatisticsScreens::FillTotals(gui, m_levelCategories);
}

void MahjonggGame::FillLevelStatistics()
{
    const std::shared_ptr<MahjonggLevelCategories> item = m_selectedLevelItem[static_cast<std::size_t>(m_currentKind)];
    if (!item)
        return;
    Engine::GUISystem& gui = *Engine::MyEngine::Instance().GetGUISystem();
    const Engine::GUISystem::FrameLock frame(gui);
    const std::shared_ptr<Misc::BaseProfil> player = m_profilManager ? m_profilManager->GetActiveProfil() : nullptr;
    for (const auto& button : StatisticsScreens::FillLevel(gui, *item, player.get()))
        button->sigClick.connect(this, &MahjonggGame::onHighscoreClicked, SigSlot::kDefaultPriority);
}

int MahjonggGame::onHighscoreClicked(Engine::GUIWindow* button, const Engine::CursorAction::Enumeration&)
{
    if (!button)
        return 0;
    try {
        // A window without an entry throws here.
        const std::shared_ptr<Misc::BaseHighscore> entry =
            button->GetComponent<Engine::TagComponentShared<Misc::BaseHighscore>>()->GetTag();
        if (!entry)
            return 0;
        StatisticsScreens::FillDetail(*Engine::MyEngine::Instance().GetGUISystem(), *entry);
        if (m_menuManager)
            m_menuManager->SetActiveMenu(L"HIGHSCOREDETAIL", -1.0);
    } catch (const Engine::error&) {
        // Not a highscore button: nothing to show.
    }
    return 0;
}

} // namespace Mahjongg
