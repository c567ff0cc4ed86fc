// The windows of the in-game display and of the evaluation screen, loaded from window snippets
// into the process's GUI system, with texts and font styles of their own.
#include "mahjongg/shell/HudScreens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIText.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/FontStyle.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/shell/StarGoal.h"
#include "support/MakeNode.h"

namespace {

using Mahjongg::HudScreens;
using Mahjongg::LevelType;
using Mahjongg::StarGoal;

using TestSupport::ParseNode;

// A window with the evaluation's looks and a text id.
std::wstring Window(const std::wstring& name, const std::wstring& textId = L"")
{
    return L"<WINDOW NAME=\"" + name + L"\"><WINDOW_PARAMS ACTUAL_GOAL=\"ANI_NORMAL\">" +
           (textId.empty() ? L"" : L"<TEXT_PARAM TEXT_ID=\"" + textId + L"\"/>") +
           L"<OPTION_GOALS><OPTION_GOAL NAME=\"SHOWN\" ALPHA=\"1\"/><OPTION_GOAL NAME=\"HIDDEN\" ALPHA=\"0\"/>"
           L"</OPTION_GOALS><ANIM_GOALS>"
           L"<ANIM_GOAL NAME=\"ANI_NORMAL\" OPTIONS=\"SHOWN\"/><ANIM_GOAL NAME=\"ANI_OFF\" OPTIONS=\"HIDDEN\"/>"
           L"<ANIM_GOAL NAME=\"ANI_OFF_WIN\" OPTIONS=\"HIDDEN\"/><ANIM_GOAL NAME=\"ANI_OFF_LOSE\" OPTIONS=\"HIDDEN\"/>"
           L"<ANIM_GOAL NAME=\"ANI_WIN\" OPTIONS=\"SHOWN\"/><ANIM_GOAL NAME=\"ANI_LOSE\" OPTIONS=\"SHOWN\"/>"
           L"</ANIM_GOALS></WINDOW_PARAMS></WINDOW>";
}

std::wstring Text(const std::wstring& name, const std::wstring& text)
{
    return L"<TEXT NAME=\"" + name + L"\" LANG=\"ENG\">\"|" + text + L"|\"</TEXT>";
}

// The screens' windows and texts, loaded once into the process's engine.
class HudScreensTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Engine::MyEngine& engine = Engine::MyEngine::Instance();
        std::wstring gui = L"<GUI>" + Window(L"I_POINTS", L"T_POINTS") + Window(L"I_TIME", L"T_TIME") +
                           Window(L"I_UNDO_MIX_TIPP", L"T_UNDO") + Window(L"A_TIME", L"T_A_TIME") +
                           Window(L"A_WIN", L"T_A_WIN") + Window(L"A_UNDO_MIX_TIPP", L"T_A_UNDO") +
                           Window(L"A_POINTS", L"T_A_POINTS");
        // NORMAL has its own time star and the unsuffixed ones; DRAGON has no time star; PHARAO
        // has all three.
        for (const std::wstring star : {L"A_STAR_TIME", L"A_STAR_WIN", L"A_STAR_UNDO_MIX_TIPP"}) {
            gui += Window(star);
            gui += Window(star + L"_PHARAO");
            if (star != L"A_STAR_TIME")
                gui += Window(star + L"_DRAGON");
        }
        gui += Window(L"A_STAR_TIME_NORMAL");
        engine.GetGUISystem()->Load(ParseNode(gui + L"</GUI>"));

        std::wstring texts = L"<TEXTE>" + Text(L"T_POINTS", L"P {}") + Text(L"T_TIME", L"T {}:{}") +
                             Text(L"T_UNDO", L"U {}") + Text(L"T_UNDO_PASSED", L"U+ {}") +
                             Text(L"T_UNDO_FAILED", L"U- {}") + Text(L"T_A_POINTS_NORMAL", L"N {} {} {}") +
                             Text(L"T_A_POINTS_DRAGON", L"D {} {} {}");
        for (const std::wstring suffix : {L"", L"_PASSED", L"_FAILED", L"_NOT_WON"}) {
            texts += Text(L"T_A_TIME" + suffix, L"time" + suffix + L" {}:{}");
            texts += Text(L"T_A_WIN" + suffix, L"win" + suffix + L" {}");
            texts += Text(L"T_A_UNDO" + suffix, L"undo" + suffix + L" {}");
        }
        engine.GetTextManager()->Load(ParseNode(texts + L"</TEXTE>"));
        engine.GetFontManager()->Load(
            ParseNode(L"<FONTFILE><FONTSTYLES><FONTSTYLE NAME=\"AUSWERTUNG_PASSED\"><STYLE SLOT=\"0\"/></FONTSTYLE>"
                      L"<FONTSTYLE NAME=\"AUSWERTUNG_FAILED\"><STYLE SLOT=\"0\"/></FONTSTYLE>"
                      L"</FONTSTYLES></FONTFILE>"));
    }

    HudScreensTest()
        : screens(gui(), *Engine::MyEngine::Instance().GetFontManager(), *Engine::MyEngine::Instance().GetTextManager())
    {
    }

    static Engine::GUISystem& gui() { return *Engine::MyEngine::Instance().GetGUISystem(); }
    static Engine::GUIWindow& Find(const std::wstring& name)
    {
        const std::shared_ptr<Engine::GUIWindow> window = gui().FindWindow(name);
        EXPECT_TRUE(window) << "no window";
        return *window;
    }
    static std::wstring Shown(const std::wstring& name) { return Find(name).GetText().GetText(); }
    // The goal the window is at, then each waiting request as goal@delay.
    static std::wstring Look(const std::wstring& name)
    {
        const Engine::GUIWindow& window = Find(name);
        std::wstring look = window.GetCurrentGoalName();
        for (const Engine::AnimGoalRequest& request : window.GetDelayedRequests())
            look += L" " + request.goal + L"@" + std::to_wstring(static_cast<int>(request.delay));
        return look;
    }
    // Every star window back at its shown look, no request waiting.
    static void ResetStars()
    {
        for (const std::wstring star : {L"A_STAR_TIME", L"A_STAR_WIN", L"A_STAR_UNDO_MIX_TIPP"}) {
            for (const std::wstring suffix : {L"", L"_NORMAL", L"_DRAGON", L"_PHARAO"}) {
                if (const std::shared_ptr<Engine::GUIWindow> window = gui().FindWindow(star + suffix)) {
                    Engine::AnimGoalRequest request(L"ANI_NORMAL", 0.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
                    window->BlendToAnimGoal(request);
                }
            }
        }
    }

    HudScreens screens;
};

TEST_F(HudScreensTest, TheTimeAndMovesLeftTexts)
{
    const struct {
        float t;
        std::int32_t m;
        std::wstring time;
        std::wstring moves;
    } cases[] = {
        {-75.5f, -2, L"T -1:15", L"U- 2"}, {59.9f, 0, L"T 0:59", L"U 0"},
        {0.0f, 4, L"T 0:0", L"U+ 4"},       {-0.5f, 123456, L"T 0:0", L"U+ 123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        screens.ShowGoalsLeft(c.t, c.m);
        EXPECT_EQ(Shown(L"I_TIME"), c.time);
        EXPECT_EQ(Shown(L"I_UNDO_MIX_TIPP"), c.moves);
    }
    screens.ShowPoints(1234.0);
    EXPECT_EQ(Shown(L"I_POINTS"), L"P 1234");
    // A literal: the next change of the texts does not bring the pattern back.
    EXPECT_EQ(Find(L"I_POINTS").GetText().GetMode(), Engine::GUITextTooltipBase::LITERAL);
}

TEST_F(HudScreensTest, TheDisplayKeepsTheWindowsItFoundUntilTheyAreReplaced)
{
    HudScreens::DisplayWindows found;
    HudScreens keeping(gui(), *Engine::MyEngine::Instance().GetFontManager(),
                       *Engine::MyEngine::Instance().GetTextManager(), &found);
    keeping.ShowPoints(10.0);
    const std::shared_ptr<Engine::GUIWindow> first = gui().FindWindow(L"I_POINTS");
    EXPECT_EQ(found.points.window.lock(), first);
    EXPECT_EQ(first->GetText().GetText(), L"P 10");

    // Renamed, the window no longer shows the points, and there is no other.
    first->SetName(L"I_POINTS_BEFORE");
    keeping.ShowPoints(15.0);
    keeping.ShowPoints(16.0);
    EXPECT_EQ(first->GetText().GetText(), L"P 10");
    EXPECT_TRUE(found.points.missed);

    // A window of the name is added: the values go there from now on.
    gui().Load(ParseNode(L"<GUI>" + Window(L"I_POINTS", L"T_POINTS") + L"</GUI>"));
    keeping.ShowPoints(20.0);
    EXPECT_EQ(Shown(L"I_POINTS"), L"P 20");
    EXPECT_EQ(first->GetText().GetText(), L"P 10");
    EXPECT_EQ(found.points.window.lock(), gui().FindWindow(L"I_POINTS"));
}

TEST_F(HudScreensTest, EvaluationEdgeCases)
{
    const std::uint32_t all = StarGoal::TIME | StarGoal::WIN | StarGoal::UNDO_MIX_TIPP;
    const struct {
        const char* what;
        HudScreens::Game game;
        std::uint32_t stars;
        // The star windows (time, win, undo-mix-tip of the kind) after the preparation, then
        // after the reveal.
        std::vector<std::wstring> prepared;
        std::vector<std::wstring> revealed;
        std::wstring time;
        std::wstring win;
        std::wstring undo;
        std::wstring points;
        std::wstring sounds;
    } cases[] = {
        {"a lost game", {LevelType::NORMAL, 0, -30.5f, 2, 120.0, 130.0, -10.0, 12}, 0,
         {L"ANI_OFF_LOSE", L"ANI_OFF_LOSE", L"ANI_OFF_LOSE"},
         {L"ANI_OFF_LOSE ANI_LOSE@1", L"ANI_OFF_LOSE ANI_LOSE@2", L"ANI_OFF_LOSE ANI_LOSE@3"},
         L"time_NOT_WON 0:30", L"win_FAILED 12", L"undo_NOT_WON 2", L"N 120 130 10", L"LOSE@0 "},
        {"won, only the win goal", {LevelType::NORMAL, StarGoal::WIN, -5.0f, -1, 500.0, 500.0, 0.0, 0}, 1,
         {L"ANI_OFF_LOSE", L"ANI_OFF_WIN", L"ANI_OFF_LOSE"},
         {L"ANI_OFF_LOSE ANI_LOSE@1", L"ANI_OFF_WIN ANI_WIN@2", L"ANI_OFF_LOSE ANI_LOSE@3"},
         L"time_FAILED 0:5", L"win_PASSED 0", L"undo_FAILED 1", L"N 500 500 0", L"BRONZE@0 STAR@2 "},
        {"all three, moves margin 0", {LevelType::NORMAL, all, 125.7f, 0, 900.0, 900.0, 0.0, 0}, 3,
         {L"ANI_OFF_WIN", L"ANI_OFF_WIN", L"ANI_OFF_WIN"},
         {L"ANI_OFF_WIN ANI_WIN@1", L"ANI_OFF_WIN ANI_WIN@2", L"ANI_OFF_WIN ANI_WIN@3"},
         L"time_PASSED 2:5", L"win_PASSED 0", L"undo 0", L"N 900 900 0", L"GOLD@0 STAR@1 STAR@2 STAR@3 "},
        {"a dragon level without its time star", {LevelType::DRAGON, all, 10.0f, 3, 50.0, 50.0, 0.0, 0}, 3,
         {L"ANI_NORMAL", L"ANI_OFF_WIN", L"ANI_OFF_WIN"},
         {L"ANI_NORMAL", L"ANI_OFF_WIN ANI_WIN@2", L"ANI_OFF_WIN ANI_WIN@3"},
         L"time_PASSED 0:10", L"win_PASSED 0", L"undo_PASSED 3", L"D 50 50 0", L"GOLD@0 STAR@1 STAR@2 STAR@3 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetStars();
        screens.HideEvaluationStars();
        // Every kind's own stars are hidden; the unsuffixed ones are not among them.
        EXPECT_EQ(Look(L"A_STAR_WIN_DRAGON"), L"ANI_OFF");
        EXPECT_EQ(Look(L"A_STAR_UNDO_MIX_TIPP_PHARAO"), L"ANI_OFF");
        EXPECT_EQ(Look(L"A_STAR_WIN"), L"ANI_NORMAL");
        ResetStars();

        screens.PrepareEvaluation(c.game);
        // The NORMAL time star is its own; its win and undo-mix-tip stars are the unsuffixed ones.
        // The dragon's missing time star does not fall back to the unsuffixed one.
        const std::wstring kind = LevelType::ToString(c.game.kind);
        const bool normal = c.game.kind == LevelType::NORMAL;
        const bool dragon = c.game.kind == LevelType::DRAGON;
        const std::vector<std::wstring> stars = {dragon ? L"A_STAR_TIME" : L"A_STAR_TIME_" + kind,
                                                 normal ? L"A_STAR_WIN" : L"A_STAR_WIN_" + kind,
                                                 normal ? L"A_STAR_UNDO_MIX_TIPP" : L"A_STAR_UNDO_MIX_TIPP_" + kind};
        for (std::size_t row = 0; row < 3; ++row)
            EXPECT_EQ(Look(stars[row]), c.prepared[row]) << row;
        for (const std::wstring text : {L"A_TIME", L"A_WIN", L"A_UNDO_MIX_TIPP"})
            EXPECT_EQ(Look(text), L"ANI_OFF");
        EXPECT_EQ(Look(L"A_POINTS"), L"ANI_OFF ANI_NORMAL@5");
        EXPECT_EQ(Shown(L"A_TIME"), c.time);
        EXPECT_EQ(Shown(L"A_WIN"), c.win);
        EXPECT_EQ(Shown(L"A_UNDO_MIX_TIPP"), c.undo);
        EXPECT_EQ(Shown(L"A_POINTS"), c.points);
        const auto style = [&](const std::wstring& name) {
            return Find(name).GetText().GetFontStyleNormal().GetName();
        };
        EXPECT_EQ(style(L"A_WIN"), (c.game.goals & StarGoal::WIN) ? L"AUSWERTUNG_PASSED" : L"AUSWERTUNG_FAILED");
        EXPECT_EQ(style(L"A_TIME"), (c.game.goals & StarGoal::TIME) ? L"AUSWERTUNG_PASSED" : L"AUSWERTUNG_FAILED");

        std::wstring sounds;
        screens.RevealEvaluation(c.game.kind, c.stars, c.game.goals, [&](const std::wstring& name, float delay) {
            sounds += name + L"@" + std::to_wstring(static_cast<int>(delay)) + L" ";
        });
        EXPECT_EQ(sounds, c.sounds);
        for (std::size_t row = 0; row < 3; ++row)
            EXPECT_EQ(Look(stars[row]), c.revealed[row]) << row;
        EXPECT_EQ(Look(L"A_TIME"), L"ANI_OFF ANI_NORMAL@2");
        EXPECT_EQ(Look(L"A_WIN"), L"ANI_OFF ANI_NORMAL@3");
        EXPECT_EQ(Look(L"A_UNDO_MIX_TIPP"), L"ANI_OFF ANI_NORMAL@4");
    }
}

} // namespace
