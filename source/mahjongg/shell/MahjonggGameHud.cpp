// The game's update step around the running level: the board hidden while the game is paused,
// the in-game display, the countdown to the evaluation screen; the frame-rate factor of the
// board's detail and the debug keys.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/KeyState.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SpriteBatchFlags.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/HudScreens.h"
#include "mahjongg/shell/HudValues.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/Stones.h"
#include "mahjongg/shell/StonesManager.h"
#include "mahjongg/tiles/LevelState.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/ShowPlayable.h"
#include "mahjongg/tutorials/TutorialManager.h"
#include "misc/BaseProfil.h"

namespace Mahjongg {
namespace {

// The key the debug keys' Shift is read from.
constexpr std::uint32_t kShiftKey = 16;

bool IsOver(const BaseLevel& level)
{
    return level.GetState() == LevelState::WON || level.GetState() == LevelState::LOST;
}

} // namespace

const std::shared_ptr<MahjonggLevelCategories>& MahjonggGame::SelectedLevelItem() const
{
    return m_selectedLevelItem[static_cast<std::size_t>(m_currentKind)];
}

double MahjonggGame::BeginLevelStep(Engine::Timer& timer)
{
    BaseLevel* level = GetRunningLevel();
    if (!level)
        return 0.0;
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    HudValues::BoardState board;
    board.levelOver = IsOver(*level);
    board.timerPaused = m_ingameTimer && m_ingameTimer->GetPaused() != 0;
    board.hasFocus = engine.HasFocus();
    bool stripActive = false;
    // The menus and the tutorials change on the input step too: read under their locks, in their
    // order. The board is laid out again under the GUI's frame lock, as the render step draws it.
    const std::lock_guard input(engine.GetInputControllerManager()->GetLock());
    const Engine::GUISystem::FrameLock frame(*engine.GetGUISystem());
    board.onBoardScreen = m_menuManager && m_menuManager->GetActiveMenuName() == L"INGAME";
    if (m_tutorialManager && m_tutorialManager->HasActiveStrip()) {
        stripActive = true;
        board.activeStrip = m_tutorialManager->GetActiveStripName();
        board.levelTutorial = level->GetDescription().tutorialName;
    }
    // A change lays the tiles out again, through the options' tile-set signal.
    level->SetBoardHidden(HudValues::BoardHidden(board));

    // The level's time stands still while a strip explains it.
    if (stripActive)
        return 0.0;
    const double dt = timer.GetDelta();
    return m_ingameTimer ? std::min(m_ingameTimer->GetDelta(), dt) : dt;
}

void MahjonggGame::FinishLevelStep(Engine::Timer& timer, double levelStep)
{
    BaseLevel* level = GetRunningLevel();
    if (!level)
        return;
    m_shownPoints = HudValues::EaseShownPoints(m_shownPoints, level->GetPoints(), levelStep);
    if (m_showPlayableOption)
        m_showPlayableOption->Update(static_cast<float>(levelStep));

    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    HudScreens screens(*engine.GetGUISystem(), *engine.GetFontManager(), *engine.GetTextManager(), &m_displayWindows);
    {
        // The render step draws these windows: their texts change under the GUI's frame lock.
        const Engine::GUISystem::FrameLock frame(*engine.GetGUISystem());
        screens.ShowPoints(m_shownPoints);
        float timeLeft = 0.0f;
        std::int32_t movesLeft = 0;
        const std::shared_ptr<MahjonggLevelCategories>& item = SelectedLevelItem();
        if (item && item->GetGoalsLeft(timeLeft, movesLeft))
            screens.ShowGoalsLeft(timeLeft, movesLeft);
    }
    CountDownToEvaluation(timer);
}

void MahjonggGame::CountDownToEvaluation(const Engine::Timer& timer)
{
    if (!HudValues::CountDown(m_evaluationCountdown, timer.GetDelta()))
        return;
    m_evaluationPending = true;
    if (!m_menuManager)
        return;
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    const std::lock_guard input(engine.GetInputControllerManager()->GetLock());
    const Engine::GUISystem::FrameLock frame(*engine.GetGUISystem());
    m_menuManager->SetActiveMenu(L"AUSWERTUNG", -1.0);
}

void MahjonggGame::HandleRefreshRequest()
{
    if (m_refreshRequested.exchange(false, std::memory_order_acq_rel))
        RefreshAfterModeChange();
}

void MahjonggGame::RefreshAfterModeChange()
{
    // The level selection's preview and the tile-set preview were drawn off screen for the old
    // mode: the screen that shows one draws it again. The menus change on the input step.
    std::wstring screen;
    {
        Engine::MyEngine& engine = Engine::MyEngine::Instance();
        const std::lock_guard input(engine.GetInputControllerManager()->GetLock());
        const Engine::GUISystem::FrameLock frame(*engine.GetGUISystem());
        if (m_menuManager)
            screen = m_menuManager->GetActiveMenuName();
    }
    // Both draw with neither lock held.
    if (screen == L"VORSCHAU")
        ShowTileSetPreview();
    else if (screen == L"SPIELAUSWAHL")
        QueueLevelDetails();
}

void MahjonggGame::ApplyFrameRateFactor()
{
    // The render loop steps on when nothing is drawn, and its rate then tells nothing of what a
    // frame costs: without a frame drawn since the last look the quality stays.
    const std::uint64_t drawn = m_drawnFrames.load(std::memory_order_relaxed);
    const bool anyDrawn = drawn != m_drawnAtQualityCheck;
    m_drawnAtQualityCheck = drawn;
    if (!anyDrawn || !GetRunningLevel() || !SelectedLevelItem())
        return;
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    // Nor does it while the loop rested within the second the rate is taken over: a tile pair
    // flown off after a still board read as a slow frame rate, and the board lost its slices
    // and got them back half a second later, laid out and painted anew each time.
    constexpr std::uint32_t kRateWindowMilliseconds = 1000;
    if (engine.RestedWithin(kRateWindowMilliseconds))
        return;
    const double framesPerSecond = engine.GetRenderTimer().GetFPS();
    // The render step reads the slice counts while it draws the board under the GUI's frame
    // lock; a change lays the tiles out again, as hiding the board does, under the same locks.
    const std::lock_guard input(engine.GetInputControllerManager()->GetLock());
    const Engine::GUISystem::FrameLock frame(*engine.GetGUISystem());
    m_options->SetSliceQuality(HudValues::NextSliceQuality(m_options->GetSliceQuality(), framesPerSecond));
}

int MahjonggGame::onKeyDown(Engine::KeyState& state, Engine::VirtualKeyCode::Enumeration key, Engine::ProcessedList&)
{
    if (!Engine::MyEngine::Instance().GetDebugMode())
        return 0;
    if (key == Engine::VirtualKeyCode::VKC_F1 && state.DownTime(kShiftKey) != 0) {
        // Keys arrive on the input step only; the render step reads the flag for its overlay.
        const bool batching = !m_spriteBatching.load(std::memory_order_relaxed);
        m_spriteBatching.store(batching, std::memory_order_relaxed);
        // The sprite drawer belongs to the render step.
        Engine::LoopChanges::Render().Post([renderer = m_renderer, batching] {
            const std::uint32_t flags =
                batching ? Engine::SpriteBatchFlags::FORCE_BATCHING : Engine::SpriteBatchFlags::FORCE_NO_BATCHING;
            renderer->GetSprite()->SetDrawOptions(Engine::SpriteOptions(flags, 1, {1.0f, 1.0f, 1.0f, 1.0f}));
            Engine::MyEngine::Instance().RequestFrame();
        });
    } else if (key == Engine::VirtualKeyCode::VKC_F8) {
        // The live board written as the selected level's preview picture at its next draw; the
        // level lives on the update step.
        Engine::LoopChanges::Update().Post([this] {
            BaseLevel* level = GetRunningLevel();
            const std::shared_ptr<MahjonggLevelCategories>& item = SelectedLevelItem();
            const auto tileSet = m_stones ? m_stones->GetSelected() : nullptr;
            if (!level || !item || !tileSet)
                return;
            if (const std::shared_ptr<CameraGUISlot> camera = level->GetCamera())
                camera->SetCaptureFile(item->GetPreviewFileName(tileSet->GetName()));
        });
    } else if (key == Engine::VirtualKeyCode::VKC_F9 && GetRunningLevel()) {
        TakeIngameScreenshot();
    }
    return 0;
}

} // namespace Mahjongg
