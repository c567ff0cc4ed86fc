// The game's level start and its slots on the running level's signals, over a level kind of the
// test's own that emits the signals on demand, HUD windows from node snippets and a recording
// sound back-end. The engine lives once per process, so the checks run in a child process.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcess.h"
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
#include "mahjongg/level/InertLevel.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/tiles/LevelDescription.h"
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

    int skips = 0;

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
    Mahjongg::MahjonggGame game(false);
    LoadBoardScreen(engine);
    Builds builds;
    game.SetLevelBuilder(builds.Builder());
    EXPECT_TRUE(game.IsLevelClosed()) << "before the first start";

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
    }

    // Started twice: the old level goes before the new one is built, and the game hears the new
    // one only, once per signal.
    const auto item = Item(L"<LEVEL/>");
    const std::shared_ptr<Mahjongg::MahjonggLevelCategories> selected = item;
    ASSERT_TRUE(game.StartLevel(selected));
    const auto firstStatistic = item->GetGameStatistik();
    builds.previousGone.clear();
    engine.GetUpdateTimer().AddTimerSlot(L"INGAME_TIMER")->SetPaused(5);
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

} // namespace LevelStart
} // namespace
