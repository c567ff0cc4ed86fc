// The game's level start and its slots on the running level's signals, over a level kind of the
// test's own that emits the signals on demand, HUD windows from node snippets and a recording
// sound back-end. The engine lives once per process, so the checks run in a child process.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "DesktopWindowId.h"
#include "EngineProcess.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/plugins/windesktop/WinDesktopWindow.h"
#include "platform/kernel/Clock.h"
#include "platform/window/SdlEvents.h"
#include "platform/window/Window.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/sound/RecordingSound.h"
#include "engine/engine/sound/SoundManager.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/ClassicLevelTestData.h"
#include "mahjongg/level/InertLevel.h"
#include "mahjongg/level/LevelTestData.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "support/LogLines.h"
#include "support/TempFolder.h"

namespace {
namespace LevelStart {

using Engine::MyEngine;
using Mahjongg::LevelType;
using Mahjongg::TextBoxReason;

// A window with the two looks the slots blend to.
std::wstring HudWindow(const std::wstring& name, const std::wstring& textId = L"")
{
    const std::wstring text = textId.empty() ? L"" : L"<TEXT_PARAM TEXT_ID=\"" + textId + L"\"/>";
    return L"<WINDOW NAME=\"" + name + L"\"><WINDOW_PARAMS>" + text +
           L"<SHAPE_GOALS><SHAPE_GOAL NAME=\"ALL\"><RELATIV L=\"0\" T=\"0\" R=\"1\" B=\"1\"/></SHAPE_GOAL></SHAPE_GOALS>"
           L"<OPTION_GOALS><OPTION_GOAL NAME=\"SHOWN\" ALPHA=\"1\"/><OPTION_GOAL NAME=\"HIDDEN\" ALPHA=\"0\"/>"
           L"</OPTION_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"ANI_NORMAL\" SHAPE=\"ALL\" OPTIONS=\"SHOWN\"/>"
           L"<ANIM_GOAL NAME=\"ANI_OFF\" SHAPE=\"ALL\" OPTIONS=\"HIDDEN\"/></ANIM_GOALS></WINDOW_PARAMS></WINDOW>";
}

// The board and the HUD windows of the slots; of the eighteen message windows three, one of them
// of another kind.
const std::vector<std::wstring> kMessageWindows = {L"I_LOSEMESSAGE1_NORMAL", L"I_WINMESSAGE2_NORMAL",
                                                   L"I_LOSEMESSAGE1_DRAGON"};

void LoadBoardScreen(MyEngine& engine)
{
    std::wstring gui = L"<GUI><WINDOW NAME=\"DRAW_LEVEL_HG\"><WINDOW NAME=\"DRAW_LEVEL\"/></WINDOW>" +
                       HudWindow(L"I_NO_MOVES_LEFT") + HudWindow(L"I_MOVES_LEFT", L"MOVES_LEFT");
    for (const std::wstring& name : kMessageWindows)
        gui += HudWindow(name);
    gui += L"</GUI>";
    Engine::XML::Node node;
    ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(node, gui));
    engine.GetGUISystem()->Load(node);
    Engine::XML::Node texts;
    ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(
        texts, LR"(<TEXTS><TEXT NAME="MOVES_LEFT" LANG="GER">"|{} Paare|"</TEXT>
                   <TEXT NAME="MOVES_LEFT" LANG="ENG">"|{} Paare|"</TEXT></TEXTS>)"));
    engine.GetTextManager()->Load(texts);
}

// The goal the window was last sent to; "-" for none.
std::string Goal(MyEngine& engine, const std::wstring& name)
{
    const auto window = engine.GetGUISystem()->FindWindow(name);
    if (!window)
        return "missing";
    const std::wstring& goal = window->GetActiveRequest().goal;
    return goal.empty() ? "-" : Engine::ToNarrowString(goal);
}

// A level that does nothing by itself: the test makes it emit its signals.
class SignalLevel : public LevelTest::InertLevel {
public:
    SignalLevel(Mahjongg::LevelDescription& description, Mahjongg::LevelStarter& starter, int moves)
        : InertLevel(description, starter.GetBoardWindow(), starter.GetLevelWindow(), starter.GetOptions())
        , m_moves(moves)
    {
    }
    int GetMoveCount() override { return m_moves; }
    void SkipAnimations(bool&) override { ++skips; }
    bool OnClick(const cml::vector2f&) override
    {
        ++clicks;
        return false;
    }
    void OnHover(const cml::vector2f&) override { ++hovers; }
    using InertLevel::GetCamera;
    std::shared_ptr<Mahjongg::CameraGUISlot> GetCamera(const cml::vector2f&) override { return camera; }

    int skips = 0;
    int clicks = 0;
    int hovers = 0;
    std::shared_ptr<Mahjongg::CameraGUISlot> camera;

private:
    int m_moves;
};

// Builds SignalLevels and notes what it was asked for.
struct Builds {
    std::vector<LevelType::Enumeration> kinds;
    // Whether the game's previous level was gone when the next one was built.
    std::vector<bool> previousGone;
    std::weak_ptr<Mahjongg::BaseLevel> last;
    int moves = 3;
    bool fail = false;

    Mahjongg::LevelStarter::Builder Builder()
    {
        return [this](Mahjongg::LevelDescription& description, LevelType::Enumeration kind,
                      Mahjongg::LevelStarter& starter) -> std::shared_ptr<Mahjongg::BaseLevel> {
            kinds.push_back(kind);
            previousGone.push_back(last.expired() && starter.GetLevel() == nullptr);
            if (fail)
                throw Engine::error(L"ERROR Steinverteilung!");
            auto level = std::make_shared<SignalLevel>(description, starter, moves);
            last = level;
            return level;
        };
    }
};

std::shared_ptr<Mahjongg::MahjonggLevelCategories> Item(const std::wstring& level)
{
    Engine::XML::Node node;
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, level));
    return std::make_shared<Mahjongg::MahjonggLevelCategories>(node, nullptr, L"");
}

// The recording back-end in place of the engine's, with cues of the game's sound names: installed
// before the engine starts, so the plug-ins' back-end stays out.
std::shared_ptr<SoundTest::RecordingSound> RecordingBackEnd()
{
    auto sound = std::make_shared<SoundTest::RecordingSound>();
    Engine::XML::Node list(L"OPENAL_PARAMS");
    for (const wchar_t* cue : {L"MATCH", L"NO_MATCH", L"NO_MOVES"})
        list.AddChild(SoundTest::MakeNode(
            L"CUE_ENTRY", {{L"NAME", cue}},
            {SoundTest::MakeNode(L"WAVES_TO_PLAY", {}, {SoundTest::MakeNode(L"WAVE", {{L"WAVE", cue}})})}));
    sound->LoadList(list);
    return sound;
}

template <class Checks>
void OnEngineWithRecordedSound(const TestSupport::TempFolder& folder, Checks checks)
{
    EngineProcess::InInstallFolder(folder, [&checks] {
        MyEngine& engine = MyEngine::Instance();
        const auto sound = RecordingBackEnd();
        engine.GetSoundManager()->InstallSound(sound);
        STATIC_INIT registration(engine);
        if (!engine.Init({}))
            std::_Exit(3);
        checks(engine, *sound);
        engine.Release();
    });
}

std::vector<std::string> Cues(const SoundTest::RecordingSound& sound)
{
    std::vector<std::string> names;
    for (const auto& cue : sound.cues)
        names.push_back(Engine::ToNarrowString(cue->GetName()));
    return names;
}

void StartLevels(MyEngine& engine, SoundTest::RecordingSound& recorded)
{
    SoundTest::RecordingSound* sound = &recorded;
    ASSERT_EQ(engine.GetSound(), sound);
    // The variant whose show-playable option is on until a level starts.
    Mahjongg::MahjonggGame game(true);
    LoadBoardScreen(engine);
    Builds builds;
    game.SetLevelBuilder(builds.Builder());
    EXPECT_TRUE(game.IsLevelClosed()) << "before the first start";
    EXPECT_TRUE(game.GetOptions()->GetSettings().showNotMoveable);

    // The level kind and the tutorial strip by the description.
    const struct {
        const wchar_t* level;
        LevelType::Enumeration kind;
        const char* tutorial;
    } kinds[] = {
        {L"<LEVEL/>", LevelType::NORMAL, "TUT_NORMAL_GOALS"},
        {L"<LEVEL TYPE=\"NORMAL\" CHECK_GOALS_ONLY=\"0\"/>", LevelType::NORMAL, "TUT_NORMAL_NO_GOALS"},
        {L"<LEVEL TYPE=\"DRAGON\"/>", LevelType::DRAGON, "TUT_DRAGON_GOALS"},
        {L"<LEVEL TYPE=\"PHARAO\" CHECK_GOALS_ONLY=\"0\"/>", LevelType::PHARAO, "TUT_PHARAO_NO_GOALS"},
        {L"<LEVEL TYPE=\"END\"/>", LevelType::PHARAO, "TUT_PHARAO_GOALS"},
    };
    for (const auto& c : kinds) {
        SCOPED_TRACE(Engine::ToNarrowString(c.level));
        const auto item = Item(c.level);
        builds.kinds.clear();
        ASSERT_TRUE(game.StartLevel(item));
        EXPECT_EQ(builds.kinds, std::vector<LevelType::Enumeration>{c.kind});
        EXPECT_EQ(Engine::ToNarrowString(item->GetDescription().tutorialName), c.tutorial);
        EXPECT_NE(item->GetGameStatistik(), nullptr) << "a fresh game statistic";
        EXPECT_FALSE(game.IsLevelClosed());
        EXPECT_FALSE(game.GetOptions()->GetSettings().showNotMoveable) << "show-playable off for the level";
    }

    // Started twice: the old level goes before the new one is built, and the game hears the new
    // one only, once per signal.
    const auto item = Item(L"<LEVEL/>");
    const std::shared_ptr<Mahjongg::MahjonggLevelCategories> selected = item;
    ASSERT_TRUE(game.StartLevel(selected));
    const auto firstStatistic = item->GetGameStatistik();
    builds.previousGone.clear();
    // The game made the level's clock; a menu action paused it.
    ASSERT_NE(engine.GetUpdateTimer().FindChild(L"INGAME_TIMER"), nullptr);
    engine.GetUpdateTimer().FindChild(L"INGAME_TIMER")->SetPaused(5);
    ASSERT_TRUE(game.StartLevel(selected));
    EXPECT_EQ(builds.previousGone, std::vector<bool>{true});
    EXPECT_NE(item->GetGameStatistik(), firstStatistic);
    EXPECT_EQ(engine.GetUpdateTimer().FindChild(L"INGAME_TIMER")->GetPaused(), 0) << "the in-game time runs";
    Mahjongg::BaseLevel* level = builds.last.lock().get();
    ASSERT_NE(level, nullptr);
    sound->cues.clear();
    level->PairRemoved.emit(nullptr, nullptr);
    level->InvalidClick.emit();
    EXPECT_EQ(Cues(*sound), (std::vector<std::string>{"MATCH", "NO_MATCH"}));

    // No item: false, the kind's selection emptied, the running level left as it was.
    EXPECT_FALSE(game.StartLevel(nullptr));
    EXPECT_EQ(builds.last.lock().get(), level);
    sound->cues.clear();
    level->PairRemoved.emit(nullptr, nullptr);
    EXPECT_EQ(Cues(*sound), std::vector<std::string>{"MATCH"});
    EXPECT_FALSE(game.IsLevelClosed());

    // The HUD at the start: the moves, the no-moves window, every message window hidden.
    const struct {
        int moves;
        const char* movesText;
        const char* noMoves;
        std::vector<std::string> cues;
    } huds[] = {
        {3, "3 Paare", "ANI_OFF", {}},
        {0, "0 Paare", "ANI_NORMAL", {"NO_MOVES"}},
    };
    for (const auto& c : huds) {
        SCOPED_TRACE(c.moves);
        builds.moves = c.moves;
        sound->cues.clear();
        ASSERT_TRUE(game.StartLevel(Item(L"<LEVEL/>")));
        EXPECT_EQ(Engine::ToNarrowString(engine.GetGUISystem()->FindWindow(L"I_MOVES_LEFT")->GetText().GetText()),
                  c.movesText);
        EXPECT_EQ(Goal(engine, L"I_NO_MOVES_LEFT"), c.noMoves);
        EXPECT_EQ(Cues(*sound), c.cues);
        for (const std::wstring& name : kMessageWindows)
            EXPECT_EQ(Goal(engine, name), "ANI_OFF") << Engine::ToNarrowString(name);
    }

    // The level's signals after the start.
    level = builds.last.lock().get();
    level->ShowTextBox.emit(true, TextBoxReason::LOSEMESSAGE1);
    EXPECT_EQ(Goal(engine, L"I_LOSEMESSAGE1_NORMAL"), "ANI_NORMAL");
    EXPECT_EQ(Goal(engine, L"I_WINMESSAGE2_NORMAL"), "ANI_OFF");
    EXPECT_EQ(Goal(engine, L"I_LOSEMESSAGE1_DRAGON"), "ANI_OFF") << "another kind's";
    level->ShowTextBox.emit(false, TextBoxReason::LOSEMESSAGE1);
    EXPECT_EQ(Goal(engine, L"I_LOSEMESSAGE1_NORMAL"), "ANI_OFF");
    level->MovesLeftChanged.emit(12);
    EXPECT_EQ(Engine::ToNarrowString(engine.GetGUISystem()->FindWindow(L"I_MOVES_LEFT")->GetText().GetText()),
              "12 Paare");
    sound->cues.clear();
    level->NoMovesLeft.emit(true);
    EXPECT_EQ(Goal(engine, L"I_NO_MOVES_LEFT"), "ANI_NORMAL");
    level->NoMovesLeft.emit(false);
    EXPECT_EQ(Goal(engine, L"I_NO_MOVES_LEFT"), "ANI_OFF");
    EXPECT_EQ(Cues(*sound), std::vector<std::string>{"NO_MOVES"});
}

TEST(LevelStart, StartsByKindWithItsTutorialNameHudAndTheNewLevelsSignalsOnly)
{
    TestSupport::TempFolder folder;
    OnEngineWithRecordedSound(folder, StartLevels);
}

// A level whose tiles cannot be dealt: the start answers false with an error line, the board
// stays closed and no level runs; the item is selected with a fresh statistic.
void StartALevelThatThrows(MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    LoadBoardScreen(engine);
    Builds builds;
    game.SetLevelBuilder(builds.Builder());
    ASSERT_TRUE(game.StartLevel(Item(L"<LEVEL/>")));
    builds.fail = true;
    const auto item = Item(L"<LEVEL/>");
    Engine::LogCapture capture;
    EXPECT_FALSE(game.StartLevel(item));
    EXPECT_TRUE(game.IsLevelClosed());
    EXPECT_EQ(builds.last.lock(), nullptr) << "the old level went first";
    ASSERT_NE(game.GetLevelStarter(), nullptr);
    EXPECT_EQ(game.GetLevelStarter()->GetLevel(), nullptr);
    EXPECT_NE(item->GetGameStatistik(), nullptr);
    const std::vector<std::wstring> lines = TestSupport::LogMessages(capture);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        L"Mahjongg::MahjonggGame::StartLevel ERROR Steinverteilung!: no level"),
              lines.end());
}

TEST(LevelStart, ALevelThatCannotBeBuiltLeavesTheBoardClosedWithAnErrorLine)
{
    TestSupport::TempFolder folder;
    EngineProcess::OnStartedEngine(folder, StartALevelThatThrows);
}

// The level's own strip is asked for at the start; when it comes on screen or waits for its turn
// the tiles stop flying in.
void StartWithTheLevelsStrip(MyEngine& engine)
{
    Mahjongg::MahjonggGame game(false);
    ASSERT_NE(game.GetMenuManager(), nullptr);
    LoadBoardScreen(engine);
    Builds builds;
    game.SetLevelBuilder(builds.Builder());
    const struct {
        const wchar_t* level;
        int skips;
    } cases[] = {
        {L"<LEVEL TYPE=\"NORMAL\"/>", 0},
        {L"<LEVEL TYPE=\"DRAGON\" CHECK_GOALS_ONLY=\"0\"/>", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.level));
        ASSERT_TRUE(game.StartLevel(Item(c.level)));
        EXPECT_EQ(static_cast<SignalLevel&>(*builds.last.lock()).skips, c.skips);
    }
}

TEST(LevelStart, TheLevelsOwnStripSettlesTheTilesWhenItIsShown)
{
    TestSupport::TempFolder folder;
    folder.Write("menu.mnu", R"(<MENUS ACTIVE_MENU="INGAME"><MENU NAME="INGAME"/><MENU NAME="TUTORIAL"/></MENUS>)");
    folder.Write("tutorial.tut",
                 R"(<TUTORIALS TUTORIALMENU="TUTORIAL"><STRIP NAME="TUT_DRAGON_NO_GOALS"><PAGE/></STRIP></TUTORIALS>)");
    EngineProcess::OnStartedEngine(folder, StartWithTheLevelsStrip);
}

// A board of 10 x 8 tile widths fitted into (0, 0) to (1000, 800), which a camera shows.
struct CameraRig : LevelTest::LevelFixture {
    CameraRig()
        : level(MakeLevel())
        , window(std::make_shared<ClassicTest::ScreenWindow>())
        , drawer(std::make_shared<Mahjongg::SteinDrawer>(tiles, places, blink, stones.options))
    {
        window->screen = Engine::RECTANGLE<float>(0.0f, 0.0f, 1000.0f, 800.0f);
        Tile(0, 0, 0);
        Tile(9, 7, 0);
        camera = std::make_shared<Mahjongg::CameraGUISlot>(*level, window, stones.options);
        bool fit = true;
        bool draw = true;
        camera->AddDrawer(fit, draw, drawer);
        camera->SetOwnScales(0.5f, 2.0f, 10.0f);
    }
    cml::vector2f Drag() const
    {
        bool target = true;
        return camera->GetDrag(target);
    }

    std::unique_ptr<LevelTest::TestLevel> level;
    std::shared_ptr<ClassicTest::ScreenWindow> window;
    std::atomic<float> blink{0.0f};
    Mahjongg::SteinDrawer::Places places;
    std::shared_ptr<Mahjongg::SteinDrawer> drawer;
    std::shared_ptr<Mahjongg::CameraGUISlot> camera;
};

using EngineProcess::WindowId;

void PushWheel(std::uint32_t windowId, int notches)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = windowId;
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

// The board screen's windows over the whole screen, taking the cursor.
void OpenBoardScreen(MyEngine& engine)
{
    LoadBoardScreen(engine);
    for (const wchar_t* name : {L"DRAW_LEVEL_HG", L"DRAW_LEVEL"}) {
        const auto window = engine.GetGUISystem()->FindWindow(name);
        ASSERT_NE(window, nullptr);
        window->GetActualState().Shape().SetRelativ(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1.0f, 1.0f)));
        window->GetActualState().Options().SetFocusFlags(Engine::GUIEventPropagation::NORMAL);
        window->GetActualState().Options().SetInputFlags(Engine::GUIEventPropagation::NORMAL);
        window->ApplyActualChanges();
    }
}

// The window's messages, the input step, the game's update step.
void Step(MyEngine& engine, Mahjongg::MahjonggGame& game)
{
    std::uint32_t exitValue = 0;
    engine.GetDisplay()->GetWindow()->ProcessMessages(exitValue);
    engine.GetInputControllerManager()->Update(0.01f);
    engine.GetUpdateTimer().UpdateByStep(0.01, true);
    game.onUpdate(engine.GetUpdateTimer());
}

// The board's input from the window through the input controls, the cursor and the GUI system to
// the game's slots, applied by the game's update step.
void PlayOnTheBoard(MyEngine& engine)
{
    // Presses count as a double click by their ticks.
    Platform::FakeClock clock;
    std::uint32_t ticks = 1000;
    const auto later = [&](std::uint32_t ms) { clock.SetTickCount(ticks += ms); };
    Mahjongg::MahjonggGame game(false);
    OpenBoardScreen(engine);
    CameraRig rig;
    Builds builds;
    const auto builder = builds.Builder();
    game.SetLevelBuilder([&](Mahjongg::LevelDescription& description, LevelType::Enumeration kind,
                             Mahjongg::LevelStarter& starter) {
        auto level = builder(description, kind, starter);
        static_cast<SignalLevel&>(*level).camera = rig.camera;
        return level;
    });
    const auto ingame = engine.GetUpdateTimer().FindChild(L"INGAME_TIMER");
    ASSERT_NE(ingame, nullptr);
    ASSERT_TRUE(game.StartLevel(Item(L"<LEVEL/>")));
    auto& level = static_cast<SignalLevel&>(*builds.last.lock());

    const std::uint32_t id = WindowId(engine);
    const auto step = [&] { Step(engine, game); };
    const auto moveTo = [&](int x, int y) {
        WindowTest::PushMotion(id, x, y);
        step();
    };
    moveTo(500, 400);

    // The wheel zooms by 1.2 a notch, gliding over 3 seconds.
    const struct {
        int notches;
        float zoom;
    } wheel[] = {{1, 1.2f}, {1, 1.44f}, {-1, 1.2f}};
    for (const auto& c : wheel) {
        SCOPED_TRACE(c.zoom);
        PushWheel(id, c.notches);
        step();
        // The wheel's control ends at the next input step.
        step();
        rig.camera->Update(3.0f);
        EXPECT_NEAR(rig.camera->GetZoom(), c.zoom, 1e-4f);
    }

    // Zoomed in, the camera drags wherever it is sent. A press that moves 24 units in all stays
    // a click; with 26 the board follows by the whole way.
    rig.camera->SetZoom(2.0f, 0.0f);
    rig.camera->FitToBoard();
    ASSERT_TRUE(rig.camera->IsZoomedIn());
    const struct {
        int distance;
        float dragged;
    } drags[] = {{24, 0.0f}, {26, 26.0f}};
    for (const auto& c : drags) {
        SCOPED_TRACE(c.distance);
        const cml::vector2f before = rig.Drag();
        const int clicks = level.clicks;
        later(1000);
        WindowTest::PushButton(id, true, SDL_BUTTON_LEFT, 1, 500, 400);
        step();
        EXPECT_EQ(level.clicks, clicks + 1);
        for (int x = 504; x <= 500 + c.distance; x += 4)
            moveTo(x, 400);
        if (c.distance % 4 != 0)
            moveTo(500 + c.distance, 400);
        EXPECT_NEAR(rig.Drag()[0] - before[0], c.dragged, 1e-3f);
        EXPECT_NEAR(rig.Drag()[1] - before[1], 0.0f, 1e-3f);
        WindowTest::PushButton(id, false, SDL_BUTTON_LEFT, 1, 500 + c.distance, 400);
        moveTo(500, 400);
    }

    // A double click's second press is a click while the game runs in a window with the focus.
    const struct {
        const char* name;
        std::int32_t paused;
        bool focus;
        int clicks;
    } doubles[] = {{"running", 0, true, 1}, {"paused", 1, true, 0}, {"without the focus", 0, false, 0}};
    for (const auto& c : doubles) {
        SCOPED_TRACE(c.name);
        ingame->SetPaused(c.paused);
        engine.onFocusChanged(c.focus);
        later(1000);
        WindowTest::PushButton(id, true, SDL_BUTTON_LEFT, 1, 500, 400);
        WindowTest::PushButton(id, false, SDL_BUTTON_LEFT, 1, 500, 400);
        step();
        const int clicks = level.clicks;
        later(100);
        WindowTest::PushButton(id, true, SDL_BUTTON_LEFT, 2, 500, 400);
        WindowTest::PushButton(id, false, SDL_BUTTON_LEFT, 2, 500, 400);
        step();
        EXPECT_EQ(level.clicks - clicks, c.clicks);
        ingame->SetPaused(0);
        engine.onFocusChanged(true);
        step();
    }
}

TEST(LevelStart, TheBoardTakesClicksWheelNotchesAndDragsPastItsThreshold)
{
    TestSupport::TempFolder folder;
    std::filesystem::copy_file(std::filesystem::path(VERDALUNE_CONTENT_DIR) / "input.put", folder.Path() / "input.put");
    // The second press of a double click is the double start alone.
    folder.Write("cursor.cur", R"(<CURSOR NAME="CURSOR" POSITION_ABS_X="CURSOR_ABS_X" POSITION_ABS_Y="CURSOR_ABS_Y"
        AUTO_SEND_GUI="ALL" CLEAR_DEFAULTS="1">
        <INPUT_ACTION INPUT_CONTROL="CURSOR_ACTION_1" ACTION="ACTION1" SEND_DBL_NORMAL_STARTS="0"/>
        <INPUT_ACTION INPUT_CONTROL="CURSOR_ACTION_UP" ACTION="ACTIONUP"/>
        <INPUT_ACTION INPUT_CONTROL="CURSOR_ACTION_DOWN" ACTION="ACTIONDOWN"/></CURSOR>)");
    EngineProcess::OnStartedEngine(folder, PlayOnTheBoard);
}

// With the bundled cursor a double click's second press is a double start and a plain start:
// it selects once, not twice.
void DoubleClickWithPlainStarts(MyEngine& engine)
{
    Platform::FakeClock clock;
    Mahjongg::MahjonggGame game(false);
    OpenBoardScreen(engine);
    Builds builds;
    game.SetLevelBuilder(builds.Builder());
    ASSERT_TRUE(game.StartLevel(Item(L"<LEVEL/>")));
    const auto& level = static_cast<const SignalLevel&>(*builds.last.lock());
    const std::uint32_t id = WindowId(engine);
    for (const std::uint32_t ticks : {1000u, 1100u}) {
        clock.SetTickCount(ticks);
        WindowTest::PushButton(id, true, SDL_BUTTON_LEFT, 1, 500, 400);
        WindowTest::PushButton(id, false, SDL_BUTTON_LEFT, 1, 500, 400);
        Step(engine, game);
    }
    EXPECT_EQ(level.clicks, 2);
}

TEST(LevelStart, ADoubleClickWhosePlainStartFollowsCountsOnce)
{
    TestSupport::TempFolder folder;
    for (const char* name : {"input.put", "cursor.cur"})
        std::filesystem::copy_file(std::filesystem::path(VERDALUNE_CONTENT_DIR) / name, folder.Path() / name);
    EngineProcess::OnStartedEngine(folder, DoubleClickWithPlainStarts);
}

} // namespace LevelStart
} // namespace
