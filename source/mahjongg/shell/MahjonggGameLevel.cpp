// The game object's part in the running level: the level start, the slots on the level's
// signals (sounds and HUD windows) and the board window's input.
#include <cmath>
#include <memory>
#include <string>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/ShowPlayable.h"
#include "mahjongg/tutorials/TutorialManager.h"
#include "misc/TutorialStartParams.h"

namespace Mahjongg {
namespace {

// Brings a level onto the board and carries what passes between it, the HUD windows and the
// player's cursor. StartLevel has the LevelStarter build the level, resets the per-level state and
// connects the game's slots, so that the level's signals come out as sounds and window changes.
// Input goes the other way: the board window's slots only record a BoardInput with the starter,
// and ApplyBoardInput, the handler given to the starter, turns it into clicks, hovering, zoom and
// drag. While m_levelClosed is set that handler drops all input, so StartLevel clears it last.
constinit Engine::LogSource s_log(L"MahjonggGame", L"GAME");

constexpr const wchar_t* kStart = L"Mahjongg::MahjonggGame::StartLevel";
// One wheel notch zooms by this factor, gliding over the blend time.
constexpr float kZoomStep = 1.2f;
constexpr float kZoomBlend = 3.0f;
// A primary press stays a click until the cursor has moved this far in all, in screen units.
constexpr float kDragThreshold = 25.0f;

// Shown and hidden over one second, dropping the requests that wait.
void BlendTo(Engine::GUIWindow& window, const wchar_t* goal)
{
    Engine::AnimGoalRequest request(goal, 1.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
    window.BlendToAnimGoal(request);
}

std::shared_ptr<Engine::GUIWindow> FindWindow(const std::wstring& name)
{
    return Engine::MyEngine::Instance().GetGUISystem()->FindWindow(name);
}

void Play(const wchar_t* name)
{
    if (Engine::ISound* sound = Engine::MyEngine::Instance().GetSound())
        sound->Play(name, 0.0f);
}

// One record must match the action and carry both flags; a record that sends double starts without
// the plain start after them does not count. On true, onBoardDoubleClick leaves the click to the
// plain start.
bool PlainStartFollows(const Engine::Cursor& cursor, Engine::CursorAction::Enumeration action)
{
    for (const Engine::Cursor::CursorInputAction& record : cursor.GetActions()) {
        if (record.action == action && record.sendDoubleStarts && record.sendNormalStartsAfterDouble)
            return true;
    }
    return false;
}

const wchar_t* TutorialPrefix(LevelType::Enumeration kind)
{
    switch (kind) {
    case LevelType::NORMAL:
        return L"TUT_NORMAL_";
    case LevelType::DRAGON:
        return L"TUT_DRAGON_";
    // Every kind but NORMAL and DRAGON lands here, so a new kind needs its own case or it shares
    // this tutorial.
    default:
        return L"TUT_PHARAO_";
    }
}

} // namespace

// True means the new level is set, connected and open for input. A null item clears the selection
// and returns before the old level is touched; a failed build returns false with the old level
// already stopped and the board closed.
bool MahjonggGame::StartLevel(const std::shared_ptr<MahjonggLevelCategories>& item)
{
    // The caller's pointer may be the selected one itself ("RESTART"): a copy keeps the item.
    const std::shared_ptr<MahjonggLevelCategories> started = item;
    // Selected before the build, so the item stays the selected one even when no level comes of
    // it.
    m_selectedLevelItem[static_cast<std::size_t>(m_currentKind)] = started;
    if (!started)
        return false;
    started->StartGameStatistik();
    LevelStarter& starter = MakeLevelStarter();
    // The old level goes before the new one reads the options and the windows.
    starter.Stop();

    // A reference, not a copy: the tutorial name set further down is written into this same
    // description.
    LevelDescription& description = started->GetDescription();
    const LevelType::Enumeration kind = LevelStarter::KindOf(description);
    std::shared_ptr<BaseLevel> level;
    try {
        // Only Engine::error becomes a false return; any other exception goes on to the caller.
        level = starter.Build(description, kind);
    } catch (const Engine::error& failure) {
        // A level that cannot be dealt ("ERROR Steinverteilung!") is the content's fault: the
        // player stays off the board.
        if (s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
            Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
                << kStart << L" " << failure.message << L": no level";
        m_levelClosed = true;
        return false;
    }
    if (!level) {
        m_levelClosed = true;
        return false;
    }
    starter.SetLevel(level);

    if (m_showPlayableOption)
        m_showPlayableOption->ResetForLevel();
    // A missing timer is allowed: BeginLevelStep then takes the update timer's own delta, and
    // ApplyBoardInput counts the game as running. A timer found is released from pause, as a pause
    // left over would keep the new level from taking hovers and drags.
    m_ingameTimer = Engine::MyEngine::Instance().GetUpdateTimer().FindChild(L"INGAME_TIMER");
    if (m_ingameTimer)
        m_ingameTimer->SetPaused(0);

    // A NORMAL level that checks goals only gets "TUT_NORMAL_GOALS", any other NORMAL level
    // "TUT_NORMAL_NO_GOALS".
    description.tutorialName =
        std::wstring(TutorialPrefix(kind)) + (description.checkGoalsOnly ? L"GOALS" : L"NO_GOALS");
    if (m_tutorialManager) {
        Misc::TutorialStartParams params;
        params.NAME = description.tutorialName;
        params.PRIORITY = -1;
        params.PAUSE_ACTUAL_TUTORIAL = false;
        params.OVERRIDE_SHOWN = false;
        params.OVERRIDE_CAN_SHOW = true;
        const int answer = m_tutorialManager->StartTutorial(params);
        // The strip explains the board as it lies: the tiles stop flying in.
        if (answer == 2 || answer == 3) {
            bool extraStep = false;
            level->SkipAnimations(extraStep);
        }
    }
    // Set outright, so the easing in FinishLevelStep begins at this level's points instead of
    // running there from the last level's.
    m_shownPoints = level->GetPoints();
    const int moves = level->GetMoveCount();
    // The slots are called by hand to give the windows their first values without waiting for a
    // signal. A level with 0 moves shows the no-moves window and plays its sound right away.
    onMovesLeft(moves);
    onNoMovesLeft(moves == 0);
    ConnectLevel(*level);
    // With show false every box is turned off, whichever reason is passed.
    onTextBox(false, TextBoxReason::MISCMESSAGE1);
    // A countdown still running from the level before would otherwise open the evaluation screen
    // over the new board.
    m_evaluationCountdown = -1.0f;
    m_levelClosed = false;
    return true;
}

// Made at the first level start and kept for the later ones, so the board window's slots are
// connected once per starter and not once per level.
LevelStarter& MahjonggGame::MakeLevelStarter()
{
    if (m_levelStarter)
        return *m_levelStarter;
    m_levelStarter = std::make_unique<LevelStarter>(*Engine::MyEngine::Instance().GetGUISystem(), m_options);
    m_levelStarter->SetBuilder(m_levelBuilder);
    // The handler holds a bare this, so the starter must not outlive the game object.
    m_levelStarter->SetInputHandler([this](const BoardInput& input) { ApplyBoardInput(input); });
    if (const std::shared_ptr<Engine::GUIWindow>& board = m_levelStarter->GetBoardWindow()) {
        board->sigCursorStart.connect(this, &MahjonggGame::onBoardCursorStart, SigSlot::kDefaultPriority);
        board->sigCursorStartDBL.connect(this, &MahjonggGame::onBoardDoubleClick, SigSlot::kDefaultPriority);
        board->sigCursorMove.connect(this, &MahjonggGame::onBoardCursorMove, SigSlot::kDefaultPriority);
    }
    return *m_levelStarter;
}

// Does nothing without a starter. After a release the next StartLevel makes a new one with the
// builder kept in m_levelBuilder.
void MahjonggGame::ReleaseLevelStarter()
{
    if (!m_levelStarter)
        return;
    // No input slot may reach the starter while it goes.
    if (const std::shared_ptr<Engine::GUIWindow>& board = m_levelStarter->GetBoardWindow()) {
        board->sigCursorStart.disconnect(this);
        board->sigCursorStartDBL.disconnect(this);
        board->sigCursorMove.disconnect(this);
    }
    m_levelStarter.reset();
}

// Works before and after the starter exists: the member keeps the builder for MakeLevelStarter,
// and a starter already made gets it at once for its next build.
void MahjonggGame::SetLevelBuilder(LevelStarter::Builder builder)
{
    m_levelBuilder = std::move(builder);
    if (m_levelStarter)
        m_levelStarter->SetBuilder(m_levelBuilder);
}

void MahjonggGame::ConnectLevel(BaseLevel& level)
{
    // Disconnecting first keeps one connection per signal if the same level comes here twice;
    // otherwise one removed pair would play its sound twice.
    level.LevelEnded.disconnect(this);
    level.MovesLeftChanged.disconnect(this);
    level.NoMovesLeft.disconnect(this);
    level.ShowTextBox.disconnect(this);
    level.PairRemoved.disconnect(this);
    level.InvalidClick.disconnect(this);
    level.LevelEnded.connect(this, &MahjonggGame::onLevelEnded, SigSlot::kDefaultPriority);
    level.MovesLeftChanged.connect(this, &MahjonggGame::onMovesLeft, SigSlot::kDefaultPriority);
    level.NoMovesLeft.connect(this, &MahjonggGame::onNoMovesLeft, SigSlot::kDefaultPriority);
    level.ShowTextBox.connect(this, &MahjonggGame::onTextBox, SigSlot::kDefaultPriority);
    level.PairRemoved.connect(this, &MahjonggGame::onPairRemoved, SigSlot::kDefaultPriority);
    level.InvalidClick.connect(this, &MahjonggGame::onNoMatch, SigSlot::kDefaultPriority);
}

int MahjonggGame::onPairRemoved(Stein*, Stein*)
{
    Play(L"MATCH");
    return 0;
}

int MahjonggGame::onNoMatch()
{
    Play(L"NO_MATCH");
    return 0;
}

int MahjonggGame::onNoMovesLeft(bool none)
{
    if (const std::shared_ptr<Engine::GUIWindow> window = FindWindow(L"I_NO_MOVES_LEFT"))
        BlendTo(*window, none ? L"ANI_NORMAL" : L"ANI_OFF");
    // The sound does not depend on the window: it plays even when no such window is found.
    if (none)
        Play(L"NO_MOVES");
    return 0;
}

// Walks through all pairs of kind and reason, turning on the one that matches and off the others,
// so a box shown earlier goes when another comes. Windows that do not exist are passed over.
int MahjonggGame::onTextBox(bool show, TextBoxReason::Enumeration reason)
{
    for (std::int32_t kind = LevelType::NORMAL; kind < LevelType::END; ++kind) {
        for (std::int32_t box = TextBoxReason::WINMESSAGE1; box < TextBoxReason::END; ++box) {
            const std::shared_ptr<Engine::GUIWindow> window =
                FindWindow(L"I_" + TextBoxReason::ToString(box) + L"_" + LevelType::ToString(kind));
            if (!window)
                continue;
            const bool shown = show && kind == m_currentKind && box == reason;
            BlendTo(*window, shown ? L"ANI_NORMAL" : L"ANI_OFF");
        }
    }
    return 0;
}

int MahjonggGame::onMovesLeft(int count)
{
    const std::shared_ptr<Engine::GUIWindow> window = FindWindow(L"I_MOVES_LEFT");
    if (!window)
        return 0;
    Engine::GUIText& text = window->GetText();
    // The format is fetched by text id on each call, since the text on show already has the last
    // number filled in.
    const std::shared_ptr<Engine::LanguageText> format =
        Engine::MyEngine::Instance().GetTextManager()->GetText(text.GetTextId());
    if (format)
        text.SetText(format->Format(count), false);
    return 0;
}

int MahjonggGame::onBoardCursorStart(Engine::GUIWindow*, Engine::Cursor& cursor,
                                     const Engine::CursorAction::Enumeration& action,
                                     Engine::GUICursorEventProcessed&)
{
    if (!m_levelStarter)
        return 0;
    BoardInput input;
    input.kind = BoardInput::Kind::START;
    input.action = action;
    input.cursor = input.position = cursor.GetPosition();
    m_levelStarter->Record(input);
    return 0;
}

int MahjonggGame::onBoardDoubleClick(Engine::GUIWindow*, Engine::Cursor& cursor,
                                     const Engine::CursorAction::Enumeration& action,
                                     Engine::GUICursorEventProcessed&)
{
    // When the cursor sends the plain start after the double start too, that start is the
    // click: a quick second click must not select and deselect a tile at once.
    if (!m_levelStarter || PlainStartFollows(cursor, action))
        return 0;
    BoardInput input;
    input.kind = BoardInput::Kind::DOUBLE_CLICK;
    input.action = action;
    input.cursor = input.position = cursor.GetPosition();
    // Focus is noted as the event arrives and travels with the record, so ApplyBoardInput judges
    // the click by that moment.
    input.focus = Engine::MyEngine::Instance().HasFocus();
    m_levelStarter->Record(input);
    return 0;
}

int MahjonggGame::onBoardCursorMove(Engine::GUIWindow*, Engine::Cursor& cursor, const cml::vector2f& position,
                                    Engine::GUICursorEventProcessed&)
{
    if (!m_levelStarter)
        return 0;
    BoardInput input;
    input.kind = BoardInput::Kind::MOVE;
    // Two positions are kept: the hover uses the one handed to the slot, the camera lookup the
    // cursor's own.
    input.cursor = cursor.GetPosition();
    input.position = position;
    input.movement = cursor.GetDelta();
    input.actionHeld = cursor.GetActionValue(Engine::CursorAction::ACTION1) != 0.0f;
    input.focus = Engine::MyEngine::Instance().HasFocus();
    m_levelStarter->Record(input);
    return 0;
}

void MahjonggGame::ApplyBoardInput(const BoardInput& input)
{
    BaseLevel* level = GetRunningLevel();
    if (m_levelClosed || level == nullptr)
        return;
    // Only double clicks and moves ask for this; a plain start is applied during a pause too.
    const bool running = !m_ingameTimer || m_ingameTimer->GetPaused() == 0;
    switch (input.kind) {
    case BoardInput::Kind::START: {
        if (input.action == Engine::CursorAction::ACTION1) {
            level->OnClick(input.position);
            // Each primary press starts the way anew, so every drag has to pass the threshold
            // again.
            m_dragDistance = m_dragX = m_dragY = 0.0f;
        }
        const std::shared_ptr<CameraGUISlot> camera = level->GetCamera(input.position);
        if (!camera)
            break;
        // Multiplying and dividing by the same factor lets the notches cancel out: 1.0 goes up to
        // 1.2, and one notch down from 1.2 leads back to 1.0.
        if (input.action == Engine::CursorAction::ACTIONUP)
            camera->SetZoom(camera->GetZoom() * kZoomStep, kZoomBlend);
        else if (input.action == Engine::CursorAction::ACTIONDOWN)
            camera->SetZoom(camera->GetZoom() / kZoomStep, kZoomBlend);
        break;
    }
    case BoardInput::Kind::DOUBLE_CLICK:
        // The second click of a double click counts as a click.
        if (input.action == Engine::CursorAction::ACTION1 && running && input.focus)
            level->OnClick(input.position);
        break;
    case BoardInput::Kind::MOVE: {
        if (!running || !input.focus)
            break;
        // Hovering comes before the camera and button checks, so it is reported with no camera
        // under the cursor and during a drag as well.
        level->OnHover(input.position);
        const std::shared_ptr<CameraGUISlot> camera = level->GetCamera(input.cursor);
        if (!camera || !input.actionHeld)
            break;
        const float dx = input.movement[0];
        const float dy = input.movement[1];
        cml::vector2f step(dx, dy);
        // Three moves of (10, 0) bring the distance to 10, 20 and 30: the first two only add up,
        // the third passes 25 and moves the board by the whole (30, 0). A further move of (4, 0)
        // skips this block and moves it by just (4, 0).
        if (m_dragDistance < kDragThreshold) {
            m_dragX += dx;
            m_dragY += dy;
            // The length of the path counts, not the distance from the press: 15 to the right and
            // 15 back make 30 and begin a drag, though the summed step is zero.
            m_dragDistance += std::sqrt(dx * dx + dy * dy);
            if (m_dragDistance <= kDragThreshold)
                break;
            // Past the threshold the board catches up with the whole way the cursor went.
            step = cml::vector2f(m_dragX, m_dragY);
        }
        bool target = true;
        // The step is added to the drag the camera already has, so a new drag goes on from where
        // the board lies.
        camera->SetDrag(camera->GetDrag(target) + step, 0.0f);
        break;
    }
    }
}

} // namespace Mahjongg
