// The game's part in the screen flow: the level kind the menus choose and the level starts they
// ask for.
#include <cmath>
#include <cstdint>
#include <mutex>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>

#include "engine/engine/foundation/LoopChanges.h"
#include "mahjongg/menus/MenuManager.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/input/CursorAction.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayMode.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/ViewTurn.h"
#include "misc/BaseProfil.h"
#include "misc/Category.h"
#include "misc/FullscreenWindow.h"
#include "misc/ProfilManager.h"
#include "misc/Resolution.h"

namespace Mahjongg {

namespace {

// One press of a view button turns the board by an eighth of a turn.
constexpr float kViewTurnDegrees = 45.0f;
// Seconds the view takes to turn.
constexpr float kViewTurnSeconds = 2.0f;

} // namespace

cml::vector2f TurnViewTarget(const cml::vector2f& target, float degrees)
{
    const float length = std::sqrt(target[0] * target[0] + target[1] * target[1]);
    const cml::vector2f direction =
        length > 0.0f ? cml::vector2f(target[0] / length, target[1] / length) : cml::vector2f(1.0f, 0.0f);
    const float angle = degrees * std::numbers::pi_v<float> / 180.0f;
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    return cml::vector2f((direction[0] * cosine - direction[1] * sine) * kViewTargetDistance,
                         (direction[0] * sine + direction[1] * cosine) * kViewTargetDistance);
}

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

void MahjonggGame::RequestLevelStart(std::shared_ptr<MahjonggLevelCategories> item, bool backOnFailure)
{
    // Applied at once while the loops share the main thread; with workers the main loop applies
    // what waits before the game goes.
    Engine::LoopChanges::Update().Post([this, item = std::move(item), backOnFailure] {
        // The render step draws the board window while the level comes into it, and the input
        // step hands the board's clicks to the starter: the level is built under both locks.
        Engine::MyEngine& engine = Engine::MyEngine::Instance();
        const std::lock_guard input(engine.GetInputControllerManager()->GetLock());
        const Engine::GUISystem::FrameLock frame(*engine.GetGUISystem());
        // A level that cannot be dealt leaves the player where the start was asked for.
        if (!StartLevel(item) && backOnFailure && m_menuManager)
            m_menuManager->UndoLastActiveMenu(-1, {}, -1.0);
    });
}

} // namespace Mahjongg

namespace Mahjongg {

void MahjonggGame::TurnView(int direction)
{
    Engine::LoopChanges::Update().Post([this, direction] {
        BaseLevel* level = GetRunningLevel();
        if (!level)
            return;
        for (const std::shared_ptr<CameraGUISlot>& camera : level->GetCameras()) {
            if (camera)
                camera->SetViewTarget(TurnViewTarget(camera->GetViewTarget(), direction * kViewTurnDegrees),
                                      kViewTurnSeconds);
        }
    });
}

void MahjonggGame::ApplyOptions(bool& allow)
{
    Engine::Display* display = Engine::MyEngine::Instance().GetDisplay();
    if (display && m_resolution && m_fullscreen) {
        const Engine::DisplayModeFullscreen current = display->GetCurrentMode();
        const Engine::DisplayMode chosen = m_resolution->GetSelectedDisplayMode();
        const bool fullscreen = m_fullscreen->GetValue();
        if (fullscreen != current.fullscreen || chosen.width != current.width || chosen.height != current.height ||
            chosen.format != current.format || chosen.refreshRate != current.refreshRate) {
            Engine::DisplayModeFullscreen mode = current;
            mode.fullscreen = fullscreen;
            mode.format = chosen.format;
            mode.refreshRate = chosen.refreshRate;
            mode.SetRenderResolution(chosen.width, chosen.height);
            // On trial: the display hands the change to the main loop when it is asked from a
            // loop step, and the confirmation screen keeps or rejects it.
            display->SetMode(mode, true, true);
            ShowScreen(L"USE_RESOLUTION");
            allow = false;
        }
    }
    if (m_profilManager)
        m_profilManager->Save();
}

int MahjonggGame::onCursorAction(Engine::Cursor&, const Engine::CursorAction::Enumeration& action,
                                 Engine::ProcessedList&)
{
    if (action == Engine::CursorAction::ACTION1)
        PlaySound(L"KLICK");
    return 0;
}

} // namespace Mahjongg
