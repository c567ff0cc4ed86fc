/*
 * Checks how an option goal is read from its XML node and how it answers when an option is taken
 * from elsewhere. Options have records that name a source: the goal's own value, the last or
 * actual state, or another goal by name. Keys and inherit children fill the records at parsing,
 * setters turn them into own values, and the getters follow them, looking up named goals in the
 * window the goal was built for. A goal therefore has to be added to that window before others can
 * take values from it. A bound on the steps ends lookups that run in a circle.
 */
#include "engine/engine/gui/GUIOptionsGoal.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GUITestSupport.h"

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUIWindow.h"
#include "support/GUIWindowFixture.h"
#include "support/LogLines.h"

namespace GUIOptionsGoalTest {

using Engine::GUIDrawStep;
using Engine::GUIGoalSource;
using Engine::GUIOptions;
using Engine::GUIOptionsGoal;
using Engine::TriState;
using Color = GUIOptions::Color;
using Steps = GUIOptions::DrawStepList;
using Vector = GUIOptions::Vector;

using GUITest::Parse;

// The sounds share one block of records that starts at kSounds and is indexed by window flag:
// CLICK_ACTION2 has the value 3, so its record is kSounds + 3.
GUIOptionsGoal::Field SoundRecord(Engine::GUIWindowFlag::Enumeration sound)
{
    return GUIOptionsGoal::Field(GUIOptionsGoal::kSounds + static_cast<std::size_t>(sound));
}

void ExpectColor(const Color& color, const Color& expected)
{
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_FLOAT_EQ(color[channel], expected[channel]) << "channel " << channel;
}

// A window with the option goals of a test, each read for it.
class OptionGoals : public ::testing::Test {
protected:
    OptionGoals() { window.SetName(L"SETTINGS"); }

    // The window takes over the shared pointer, so the returned reference is good for as long as
    // the window keeps the goal. The reference is taken before the move, after which the local
    // pointer is empty.
    const GUIOptionsGoal& Add(std::wstring_view node)
    {
        auto goal = std::make_shared<GUIOptionsGoal>(Parse(node), &window);
        const GUIOptionsGoal& added = *goal;
        window.AddOptionsGoal(std::move(goal));
        return added;
    }

    Engine::GUIWindow window;
};

// The goals here are not added to the window and have no inherit child, so each record must end as
// ORG, whether or not its key was present. Colours are read as AARRGGBB in hexadecimal: 80FFFFFF
// is white with alpha 0x80, that is 128 / 255.
TEST_F(OptionGoals, KeysReadTheirValueForms)
{
    // MOVER_BLEND_VERH and ANIMATOR_BLEND_VERH fill the same value: with 0.5 and 0.25 given, the
    // second one wins, and a 0 in it counts as a value, not as an absent key.
    struct {
        const wchar_t* node;
        std::function<void(const GUIOptionsGoal&)> check;
    } cases[] = {
        {LR"(<OPTION_GOAL INPUT_FOCUS_FLAGS="TO_PARENT" FOCUS_FLAGS="NORMAL"/>)",
         [](const GUIOptionsGoal& g) {
             // INPUT_FOCUS_FLAGS alone would set both values to TO_PARENT, which is 1; the
             // narrower FOCUS_FLAGS replaces the focus one with NORMAL, 0.
             EXPECT_EQ(g.GetInputFlags(0), 1);
             EXPECT_EQ(g.GetFocusFlags(0), 0);
         }},
        {LR"(<OPTION_GOAL INPUT_FLAGS="IGNORE_THIS IGNORE_SUBS" FOCUS_FLAGS="IGNORE_THIS !IGNORE_THIS"/>)",
         [](const GUIOptionsGoal& g) {
             // The words add up, 2 | 4 = 6, and a word with an exclamation mark takes its bit out
             // again, leaving 0.
             EXPECT_EQ(g.GetInputFlags(0), 6);
             EXPECT_EQ(g.GetFocusFlags(0), 0);
         }},
        // A word that names no member adds nothing; a number of no member is the last name's.
        {LR"(<OPTION_GOAL INPUT_FLAGS="IGNORE_SUBS  SIDEWAYS" FOCUS_FLAGS="5"/>)",
         [](const GUIOptionsGoal& g) {
             // The unknown word leaves the 4 of IGNORE_SUBS alone, and the double blank yields no
             // extra word. The 5 is not taken as the sum 1 | 4 but falls back to a single member.
             EXPECT_EQ(g.GetInputFlags(0), 4);
             EXPECT_EQ(g.GetFocusFlags(0), 1);
         }},
        {LR"(<OPTION_GOAL DRAW_STEPS="ALL_WINDOW SUBWINDOWS"/>)",
         [](const GUIOptionsGoal& g) {
             EXPECT_EQ(g.GetDrawSteps(0), (Steps{GUIDrawStep::PRE_WINDOW, GUIDrawStep::WINDOW,
                                                 GUIDrawStep::POST_WINDOW, GUIDrawStep::SUBWINDOWS}));
         }},
        // Unknown words and numbers of no member give WINDOW; a sum written as a number and
        // repeated steps stay as written.
        {LR"(<OPTION_GOAL DRAW_STEPS="BACKDROP 3 7 TEXTS TEXTS"/>)",
         [](const GUIOptionsGoal& g) {
             // Five words give five entries. 7 equals the group ALL_WINDOW and stays one entry,
             // unlike the group's name in the case above, which is split into its three steps. 3
             // would be the sum of two steps but is no member and falls back to WINDOW.
             EXPECT_EQ(g.GetDrawSteps(0), (Steps{GUIDrawStep::WINDOW, GUIDrawStep::WINDOW, GUIDrawStep::ALL_WINDOW,
                                                 GUIDrawStep::TEXTS, GUIDrawStep::TEXTS}));
         }},
        {LR"(<OPTION_GOAL DRAW_STEPS="ALL" ACTIVATE_STENCIL="ALL_TEXTS !TEXTS"/>)",
         [](const GUIOptionsGoal& g) {
             EXPECT_EQ(g.GetDrawSteps(0), GUIOptions::AllDrawSteps());
             // The stencil steps are one mask rather than a list: ALL_TEXTS is 448, and the
             // negated word removes the TEXTS bit from it.
             EXPECT_EQ(g.GetActivateStencil(0), GUIDrawStep::PRE_TEXTS | GUIDrawStep::POST_TEXTS);
         }},
        {LR"(<OPTION_GOAL DRAW_STEPS=""/>)", [](const GUIOptionsGoal& g) { EXPECT_TRUE(g.GetDrawSteps(0).empty()); }},
        {LR"(<OPTION_GOAL COLOR="FF0000FF"/>)",
         [](const GUIOptionsGoal& g) { EXPECT_EQ(g.GetColor(0), Color(0.0f, 0.0f, 1.0f, 1.0f)); }},
        {LR"(<OPTION_GOAL COLOR="80FFFFFF"/>)",
         [](const GUIOptionsGoal& g) { ExpectColor(g.GetColor(0), Color(1.0f, 1.0f, 1.0f, 128.0f / 255.0f)); }},
        {LR"(<OPTION_GOAL COLOR=""/>)", [](const GUIOptionsGoal& g) { EXPECT_EQ(g.GetColor(0), Color(0, 0, 0, 0)); }},
        // The channel form is not read here: "R255" reads no hexadecimal digit.
        {LR"(<OPTION_GOAL COLOR="R255G0B0A255"/>)",
         [](const GUIOptionsGoal& g) { EXPECT_EQ(g.GetColor(0), Color(0, 0, 0, 0)); }},
        {LR"(<OPTION_GOAL COLOR="0x1FFFFFFFF"/>)",
         [](const GUIOptionsGoal& g) { EXPECT_EQ(g.GetColor(0), Color(1, 1, 1, 1)); }},
        {LR"(<OPTION_GOAL TEXT_ID="MENU_TITLE" TEXT="Menu"/>)",
         [](const GUIOptionsGoal& g) {
             // Giving a text or a text id also switches on the setting that applies it, which is
             // off by default. The next case shows that an explicit 0 keeps it off.
             EXPECT_EQ(g.GetTextId(0), L"MENU_TITLE");
             EXPECT_TRUE(g.GetSetTextIdOnInterpolate(0));
             EXPECT_EQ(g.GetText(0), L"Menu");
             EXPECT_TRUE(g.GetSetTextOnInterpolate(0));
         }},
        {LR"(<OPTION_GOAL TEXT_ID="MENU_TITLE" SET_TEXT_ID_ON_INTERPOLATE="0"/>)",
         [](const GUIOptionsGoal& g) { EXPECT_FALSE(g.GetSetTextIdOnInterpolate(0)); }},
        {LR"(<OPTION_GOAL MOVER_BLEND_VERH="0.5" ANIMATOR_BLEND_VERH="0.25"/>)",
         [](const GUIOptionsGoal& g) { EXPECT_EQ(g.GetMoverBlendVerh(0), 0.25f); }},
        {LR"(<OPTION_GOAL ANIMATOR_BLEND_VERH="0"/>)",
         [](const GUIOptionsGoal& g) { EXPECT_EQ(g.GetMoverBlendVerh(0), 0.0f); }},
        {LR"(<OPTION_GOAL TEXT_SCALE_REF_SIZE="800"/>)",
         [](const GUIOptionsGoal& g) { EXPECT_EQ(g.GetStoredTextScaleRefSize(), Vector(800, 800)); }},
        {LR"(<OPTION_GOAL TEXT_SCALE_REF_SIZE="800 600" USE_TEXT_SCALE_REF_SIZE="1" TEXT_SCALE_MODE="FIT"/>)",
         [](const GUIOptionsGoal& g) {
             // The getter returns the stored size because its use is switched on here. The case
             // before has no such key and reads the stored value directly; a single number there
             // fills both components.
             EXPECT_EQ(g.GetTextScaleRefSize(0), Vector(800, 600));
             EXPECT_EQ(g.GetTextScaleMode(0), Engine::GUIScaleMode::FIT);
         }},
        {LR"(<OPTION_GOAL OVERRIDE_VISIBLE_FOR_USER="5" OVERRIDE_SETINPUTWINDOW_ON_DBL_ONLY="MAYBE"/>)",
         [](const GUIOptionsGoal& g) {
             // 5 is no member and gives T_TRUE, while an unknown word gives T_NONE. The next case
             // shows that names are read with and without the T_ prefix.
             EXPECT_EQ(g.GetOverrideVisibleForUser(0), TriState::T_TRUE);
             EXPECT_EQ(g.GetOverrideSetInputWindowOnDblOnly(0), TriState::T_NONE);
         }},
        {LR"(<OPTION_GOAL OVERRIDE_VISIBLE_FOR_USER="T_FALSE" OVERRIDE_SETINPUTWINDOW_ON_DBL_ONLY="TRUE"/>)",
         [](const GUIOptionsGoal& g) {
             EXPECT_EQ(g.GetOverrideVisibleForUser(0), TriState::T_FALSE);
             EXPECT_EQ(g.GetOverrideSetInputWindowOnDblOnly(0), TriState::T_TRUE);
         }},
        {LR"(<OPTION_GOAL DOCK_TYPE="9" TEXT_SCALE_MODE="9"/>)",
         [](const GUIOptionsGoal& g) {
             // A number beyond the members ends on the last name of the enumeration, TOP and Y
             // here; the next case shows that an unknown word gives NONE instead.
             EXPECT_EQ(g.GetDockType(0), Engine::GUIDockType::TOP);
             EXPECT_EQ(g.GetTextScaleMode(0), Engine::GUIScaleMode::Y);
         }},
        {LR"(<OPTION_GOAL DOCK_TYPE="SIDEWAYS" TEXT_SCALE_MODE="LARGE"/>)",
         [](const GUIOptionsGoal& g) {
             EXPECT_EQ(g.GetDockType(0), Engine::GUIDockType::NONE);
             EXPECT_EQ(g.GetTextScaleMode(0), Engine::GUIScaleMode::NONE);
         }},
        {LR"(<OPTION_GOAL VISIBLE="0" ENABLED="0" DRAW_TEXT="1" ALPHA="0.5" EBENE="3" EBENE_INPUT="2.5" TIME="MENU"
                 VISIBLE_ON_LANGUAGE="ENG" VISIBLE_ON_LANGUAGE_ONLY="1" SOUND_ON_CLICK_ACTION1="CLICK"
                 SOUND_ON_VISIBLE="HUM"/>)",
         [](const GUIOptionsGoal& g) {
             EXPECT_FALSE(g.GetVisible(0));
             EXPECT_FALSE(g.GetEnabled(0));
             EXPECT_TRUE(g.GetDrawText(0));
             EXPECT_EQ(g.GetAlpha(0), 0.5f);
             EXPECT_EQ(g.GetEbene(0), 3.0f);
             EXPECT_EQ(g.GetEbeneInput(0), 2.5f);
             EXPECT_EQ(g.GetTime(0), L"MENU");
             EXPECT_EQ(g.GetVisibleOnLanguage(0), L"ENG");
             EXPECT_TRUE(g.GetVisibleOnLanguageOnly(0));
             EXPECT_EQ(g.GetSound(Engine::GUIWindowFlag::CLICK_ACTION1, 0), L"CLICK");
             EXPECT_EQ(g.GetSound(Engine::GUIWindowFlag::VISIBLE, 0), L"HUM");
             EXPECT_EQ(g.GetSound(Engine::GUIWindowFlag::MOVE, 0), L"");
         }},
        {LR"(<OPTION_GOAL>
               <LAYOUT_AREA L="0.1" T="0.2" R="0.9" B="0.8"/>
               <TEXT_AREA_REL L="0.05" T="0.1" R="0.95" B="0.5"/>
               <EXTRA_PASS_COLOR>"|GLOW|" "|0xFF00FF00|" "|SHADE|" "|R255A128|" "|ODD|"</EXTRA_PASS_COLOR>
             </OPTION_GOAL>)",
         [](const GUIOptionsGoal& g) {
             const Engine::RECTANGLE<float>& layout = g.GetLayoutArea(0);
             EXPECT_EQ((std::array{layout.L, layout.T, layout.R, layout.B}), (std::array{0.1f, 0.2f, 0.9f, 0.8f}));
             EXPECT_EQ(g.GetTextAreaRel(0), GUITest::Rect(0.05f, 0.1f, 0.95f, 0.5f));
             const GUIOptions::ColorMap& extra = g.GetExtraPassColor(0);
             // ODD has no value in the element's text and is dropped, leaving two entries. The
             // assertion ends the check on another count, before at() could throw for a missing
             // name.
             ASSERT_EQ(extra.size(), 2u);
             // Both colour forms are read in this map: 0xFF00FF00 is opaque green, and R255A128
             // leaves the channels it does not name at 0.
             EXPECT_EQ(extra.at(L"GLOW"), Color(0, 1, 0, 1));
             ExpectColor(extra.at(L"SHADE"), Color(1, 0, 0, 128.0f / 255.0f));
             EXPECT_EQ(g.GetInherit(GUIOptionsGoal::EXTRA_PASS_COLOR).source, GUIGoalSource::ORG);
         }},
        // Absent keys keep the defaults.
        {LR"(<OPTION_GOAL NAME="PLAIN"/>)",
         [](const GUIOptionsGoal& g) {
             EXPECT_EQ(g.GetName(), L"PLAIN");
             EXPECT_EQ(g.GetInputFlags(0), Engine::GUIEventPropagation::IGNORE_THIS);
             EXPECT_EQ(g.GetDrawSteps(0), GUIOptions::AllDrawSteps());
             EXPECT_EQ(g.GetMoverBlendVerh(0), 1.0f);
             EXPECT_TRUE(g.GetVisible(0));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.node));
        const GUIOptionsGoal goal(Parse(c.node), &window);
        c.check(goal);
        for (std::size_t field = 0; field < GUIOptionsGoal::kFieldCount; ++field)
            EXPECT_EQ(goal.GetInherit(GUIOptionsGoal::Field(field)).source, GUIGoalSource::ORG) << "record " << field;
    }
}

// DEFAULT_INHERT sets the source of records that neither a key nor a child decides, hence LAST for
// VISIBLE but ORG for ALPHA, which has a key. A child outweighs a key: INPUT_FOCUS_FLAGS is given,
// yet INPUT_FLAGS follows SHOWN. The shared child writes SHOWN into both flag records;
// FOCUS_FLAGS_INHERT then changes the source of one to ACTUAL and leaves its goal name, which is
// why that record still says SHOWN.
TEST_F(OptionGoals, InheritChildrenFollowTheirKeys)
{
    const GUIOptionsGoal& goal = Add(LR"(<OPTION_GOAL NAME="CHILDREN" ALPHA="0.5" INPUT_FOCUS_FLAGS="NORMAL">
        <DEFAULT_INHERT USE="LAST"/>
        <INPUT_FOCUS_FLAGS_FLAGSINHERT USE_FROM="SHOWN"/>
        <FOCUS_FLAGS_INHERT USE="ACTUAL"/>
        <ANIMATOR_BLEND_VERH_INHERT USE_FROM="BLENDED"/>
        <SOUND_ON_MOVE_INHERT USE_FROM="LOUD"/>
        <LAYOUT_AREA_INHERT USE="ACTUAL"/>
        <TEXT_INHERT USE_FROM="TITLED"/>
      </OPTION_GOAL>)");
    struct {
        GUIOptionsGoal::Field field;
        GUIGoalSource::Enumeration source;
        const wchar_t* goalName;
    } records[] = {
        {GUIOptionsGoal::ALPHA, GUIGoalSource::ORG, L""},
        {GUIOptionsGoal::INPUT_FLAGS, GUIGoalSource::NAME, L"SHOWN"},
        {GUIOptionsGoal::FOCUS_FLAGS, GUIGoalSource::ACTUAL, L"SHOWN"},
        {GUIOptionsGoal::MOVER_BLEND_VERH, GUIGoalSource::NAME, L"BLENDED"},
        {SoundRecord(Engine::GUIWindowFlag::MOVE), GUIGoalSource::NAME, L"LOUD"},
        {SoundRecord(Engine::GUIWindowFlag::CLICK_ACTION1), GUIGoalSource::LAST, L""},
        {GUIOptionsGoal::LAYOUT_AREA, GUIGoalSource::ACTUAL, L""},
        {GUIOptionsGoal::TEXT, GUIGoalSource::NAME, L"TITLED"},
        {GUIOptionsGoal::SET_TEXT_ON_INTERPOLATE, GUIGoalSource::LAST, L""},
        {GUIOptionsGoal::VISIBLE, GUIGoalSource::LAST, L""},
    };
    for (const auto& record : records) {
        SCOPED_TRACE(testing::Message() << "record " << record.field);
        EXPECT_EQ(goal.GetInherit(record.field).source, record.source);
        EXPECT_EQ(goal.GetInherit(record.field).goalName, record.goalName);
    }
    // A text key also makes its setting the goal's own.
    const GUIOptionsGoal& titled = Add(LR"(<OPTION_GOAL NAME="TITLED" TEXT="Hallo"><DEFAULT_INHERT USE="LAST"/>
      </OPTION_GOAL>)");
    EXPECT_EQ(titled.GetInherit(GUIOptionsGoal::SET_TEXT_ON_INTERPOLATE).source, GUIGoalSource::ORG);
    EXPECT_EQ(titled.GetInherit(GUIOptionsGoal::SET_TEXT_ID_ON_INTERPOLATE).source, GUIGoalSource::LAST);
}

TEST_F(OptionGoals, NamedGoalsLendTheirOptions)
{
    Add(LR"(<OPTION_GOAL NAME="SHOWN" ALPHA="0.75" DOCK_TYPE="FILL" SOUND_ON_MOVE="WHOOSH" TEXT="Zeigen"
              TEXT_SCALE_REF_SIZE="800 600" USE_TEXT_SCALE_REF_SIZE="1"/>)");
    // Three ways meet in this goal: ALPHA comes from its own key, the reference size is marked ORG
    // by its child, and the rest is taken from SHOWN through the default child.
    const GUIOptionsGoal& like = Add(LR"(<OPTION_GOAL NAME="LIKE_SHOWN" ALPHA="0.25" TEXT_SCALE_REF_SIZE="640 480">
        <DEFAULT_INHERT USE_FROM="SHOWN"/>
        <TEXT_SCALE_REF_SIZE_INHERT USE="ORG"/>
      </OPTION_GOAL>)");
    EXPECT_EQ(like.GetAlpha(0), 0.25f) << "own key";
    EXPECT_EQ(like.GetDockType(0), Engine::GUIDockType::FILL);
    EXPECT_EQ(like.GetSound(Engine::GUIWindowFlag::MOVE, 0), L"WHOOSH");
    EXPECT_EQ(like.GetSound(Engine::GUIWindowFlag::CLICK_ACTION2, 0), L"");
    EXPECT_EQ(like.GetText(0), L"Zeigen");
    EXPECT_TRUE(like.GetSetTextOnInterpolate(0));
    // Its own size counts, as its reference size is used: USE_TEXT_SCALE_REF_SIZE comes from SHOWN.
    EXPECT_EQ(like.GetTextScaleRefSize(0), Vector(640, 480));
    EXPECT_EQ(like.GetSound(7, 0), L"") << "outside the sound slots";

    const GUIOptionsGoal& sized = Add(LR"(<OPTION_GOAL NAME="SIZED">
        <TEXT_SCALE_REF_SIZE_INHERT USE_FROM="SHOWN"/>
      </OPTION_GOAL>)");
    // The whole question goes to SHOWN, which answers with its own 800 x 600 since its use flag is
    // on. SIZED has the flag off, and that does not matter for a size taken from another goal.
    EXPECT_EQ(sized.GetTextScaleRefSize(0), Vector(800, 600));
    EXPECT_FALSE(sized.GetUseTextScaleRefSize(0));
}

TEST_F(OptionGoals, SettersMakeTheOptionOwn)
{
    Add(LR"(<OPTION_GOAL NAME="SHOWN" ALPHA="0.75" SOUND_ON_VISIBLE="HUM"/>)");
    // The goal under test is a copy that is not in the window's own list. It still finds SHOWN
    // there, so a goal needs the window but need not be held by it.
    auto goal = std::make_shared<GUIOptionsGoal>(Add(LR"(<OPTION_GOAL NAME="FOLLOW">
        <DEFAULT_INHERT USE_FROM="SHOWN"/>
      </OPTION_GOAL>)"));
    EXPECT_EQ(goal->GetAlpha(0), 0.75f);
    EXPECT_EQ(goal->GetInherit(GUIOptionsGoal::ALPHA).goalName, L"SHOWN") << "the copy keeps the records";
    goal->SetChanged(GUIOptions::Change::ALPHA, false);
    goal->SetAlpha(0.5f);
    EXPECT_EQ(goal->GetInherit(GUIOptionsGoal::ALPHA).source, GUIGoalSource::ORG);
    EXPECT_EQ(goal->GetAlpha(0), 0.5f);
    EXPECT_TRUE(goal->IsChanged(GUIOptions::Change::ALPHA));

    EXPECT_EQ(goal->GetSound(Engine::GUIWindowFlag::VISIBLE, 0), L"HUM");
    // Both indexes lie just outside the slots, one below and one above. The calls must leave the
    // records alone too, as an own record would cut the sound off from SHOWN.
    goal->SetSound(L"STRAY", -1);
    goal->SetSound(L"STRAY", Engine::GUIWindowFlag::ENDE);
    EXPECT_EQ(goal->GetSound(Engine::GUIWindowFlag::VISIBLE, 0), L"HUM");
    goal->SetSound(L"BUZZ", Engine::GUIWindowFlag::VISIBLE);
    EXPECT_EQ(goal->GetSound(Engine::GUIWindowFlag::VISIBLE, 0), L"BUZZ");
    EXPECT_EQ(goal->GetInherit(SoundRecord(Engine::GUIWindowFlag::VISIBLE)).source, GUIGoalSource::ORG);
    EXPECT_EQ(goal->GetInherit(SoundRecord(Engine::GUIWindowFlag::MOVE)).source, GUIGoalSource::NAME);

    // LAST outside the goal history is the goal's own value; a set value stays once it is own.
    auto last = std::make_unique<GUIOptionsGoal>(Parse(LR"(<OPTION_GOAL DOCK_TYPE="LEFT">
        <DEFAULT_INHERT USE="LAST"/></OPTION_GOAL>)"), &window);
    EXPECT_EQ(last->GetInherit(GUIOptionsGoal::DOCK_TYPE).source, GUIGoalSource::ORG);
    EXPECT_EQ(last->GetInherit(GUIOptionsGoal::EBENE).source, GUIGoalSource::LAST);
    last->SetEbene(4.0f);
    EXPECT_EQ(last->GetInherit(GUIOptionsGoal::EBENE).source, GUIGoalSource::ORG);
    EXPECT_EQ(last->GetEbene(0), 4.0f);
    const std::unique_ptr<Engine::Object> clone = last->Clone();
    // Clone hands out the base type. The cast to a reference throws if the object is of another
    // type, so the test fails there instead of reading a null pointer.
    EXPECT_EQ(dynamic_cast<const GUIOptionsGoal&>(*clone).GetDockType(0), Engine::GUIDockType::LEFT);
}

TEST_F(OptionGoals, GoalsNamingEachOtherStopAtTheBound)
{
    // PING names PONG before PONG is in the window. That works because names are looked up when an
    // option is read, not when the node is parsed.
    const GUIOptionsGoal& ping = Add(LR"(<OPTION_GOAL NAME="PING" ALPHA="0.25"><ALPHA_INHERT USE_FROM="PONG"/>
      </OPTION_GOAL>)");
    const GUIOptionsGoal& pong = Add(LR"(<OPTION_GOAL NAME="PONG" ALPHA="0.5" SOUND_ON_MOVE="PONG">
        <ALPHA_INHERT USE_FROM="PING"/><SOUND_ON_MOVE_INHERT USE_FROM="PONG"/>
      </OPTION_GOAL>)");
    Engine::LogCapture capture;
    // Each resolution ends at the bound, on the goal asked last, whose own value answers.
    EXPECT_EQ(ping.GetAlpha(0), 0.25f);
    // Alpha goes back and forth between the two goals, and 64 is even, so the goal asked first is
    // also the one asked last: PONG gives 0.5, as PING gave 0.25. The sound names its own goal and
    // stays on it at each step.
    EXPECT_EQ(pong.GetAlpha(0), 0.5f);
    EXPECT_EQ(pong.GetSound(Engine::GUIWindowFlag::MOVE, 0), L"PONG");
    const std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    // Three reads run into the bound, but the message comes once, with the name of the getter that
    // met it first.
    ASSERT_EQ(messages.size(), 1u) << "once per window";
    EXPECT_EQ(messages[0], L"Engine::GUIOptionsGoal::GetAlpha ID: " + std::to_wstring(window.GetID()) +
                               L" SETTINGS goals take their values from each other in a circle: resolution "
                               L"stopped after 64 steps, the goal's own value is used");
}

TEST(OptionsDialogGoals, HiddenTakesWhatItDoesNotSayFromShown)
{
    Engine::GUIWindow window;
    TestSupport::LoadWindowGoals(window, Parse(TestSupport::kOptionsDialogWindow));
    ASSERT_EQ(window.GetOptionsGoals().size(), 2u);
    const GUIOptionsGoal& hidden = *window.FindOptionsGoal(L"HIDDEN");
    EXPECT_EQ(hidden.GetAlpha(0), 0.0f);
    // This is IGNORE_THIS | IGNORE_SUBS, 2 | 4, so neither the window nor its sub-windows take
    // input, while the focus flags stay at NORMAL.
    EXPECT_EQ(hidden.GetInputFlags(0), 6);
    EXPECT_EQ(hidden.GetFocusFlags(0), Engine::GUIEventPropagation::NORMAL);
    EXPECT_TRUE(hidden.GetDrawText(0));
    EXPECT_EQ(hidden.GetText(0), L"...");
    EXPECT_EQ(hidden.GetTextId(0), L"OPTIONS_TITLE");
    EXPECT_TRUE(hidden.GetSetTextIdOnInterpolate(0));
    EXPECT_EQ(hidden.GetSound(Engine::GUIWindowFlag::VISIBLE, 0), L"HUM");
    EXPECT_EQ(hidden.GetTextAreaRel(0), GUITest::Rect(0.1f, 0.05f, 0.9f, 0.2f));
}

} // namespace GUIOptionsGoalTest
