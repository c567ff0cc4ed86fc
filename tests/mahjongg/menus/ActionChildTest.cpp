// Action children: the run state by trigger, wait and STOP_ANYWAY, the factory and "PREFAB",
// and what each simple kind does.

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/TimerSlot.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/sound/RecordingSound.h"
#include "engine/engine/sound/SoundManager.h"
#include "engine/engine/text/LanguageManager.h"
#include "mahjongg/menus/ActionChildOf.h"
#include "mahjongg/menus/ChangeMenuActionChild.h"
#include "mahjongg/menus/ChangeTimerSlotActionChild.h"
#include "mahjongg/menus/ChangeAnimGoal2ActionChild.h"
#include "mahjongg/menus/ChangeAnimGoalActionChild.h"
#include "mahjongg/menus/ChangeInputWindowActionChild.h"
#include "mahjongg/menus/CreateActionActionChild.h"
#include "mahjongg/menus/EnterTextActionChild.h"
#include "mahjongg/menus/EnterTextToSendInputActionChild.h"
#include "mahjongg/menus/MenuFixture.h"
#include "mahjongg/menus/MenuTriggerConstraint.h"
#include "mahjongg/menus/PlaySoundActionChild.h"
#include "mahjongg/menus/SetLanguageActionChild.h"
#include "mahjongg/menus/ThrowEventActionChild.h"
#include "support/EngineReset.h"

namespace {

using Menues::IMenuActionChild;
using MenuTest::MenuScreen;
using MenuTest::Parse;

// A child that writes its starts and stops.
class RecordingChild final : public Menues::ActionChildOf<RecordingChild> {
public:
    using ActionChildOf::ActionChildOf;
    // Reads only the base keys, so the WAITTIMER, STOP_ANYWAY or IGNORE_TRIGGER of a case is all
    // that shapes the run.
    bool Load(const Engine::XML::Node& node) override
    {
        LoadBase(node);
        return true;
    }
    // Empty on purpose of the class's one field: a log tells of one object's own starts and stops,
    // so nothing is handed to a copy here.
    void CopyFields(const RecordingChild&) {}
    std::vector<std::string> log;

protected:
    // The base calls this only when the run really begins, not at each startChild, so a wait that
    // has not ended leaves no "start" in the log.
    void doStart() override { log.push_back("start"); }
    void doStop() override { log.push_back("stop"); }
};

// One row of the run table: the keys shape the child, each letter of the script is one call on it,
// and the log is compared whole, so a doubled or missing entry fails as well as a wrong one.
struct RunCase {
    const char* what;
    std::wstring keys;
    // 'a' action armed, 's' children started, 'e' children stopped, 'd' action disarmed,
    // 'u' an update of 0.5 s, 'F' children started with force while disarmed.
    std::string script;
    std::vector<std::string> log;
};

// Plays the script on a fresh child and returns its log by value, as the child dies with this
// function. The screen must outlive the call, because the child gets a plain pointer to its
// manager.
std::vector<std::string> PlayRun(MenuScreen& screen, const RunCase& test)
{
    RecordingChild child(screen.manager.get());
    // The keys are pasted into the tag as raw attribute text. An empty string leaves a child with
    // only a name, and with it no wait.
    child.Load(Parse(L"<ACTION_CHILD NAME=\"C\" " + test.keys + L"/>"));
    for (const char step : test.script) {
        switch (step) {
        case 'a': child.SetActive(); break;
        // T_NONE leaves the decision to the armed state: the script "sue" logs nothing. T_TRUE
        // below overrides it, so "Fe" starts and stops a child that was never armed.
        case 's': child.startChild(L"id", Engine::TriState::T_NONE); break;
        case 'F': child.startChild(L"id", Engine::TriState::T_TRUE); break;
        case 'e': child.stopChild(); break;
        case 'd': child.SetInActive(); break;
        case 'u': child.Update(0.5); break;
        // ADD_FAILURE does not leave the function, so a mistyped letter is reported and the rest
        // of the script still runs.
        default: ADD_FAILURE() << "unknown step " << step;
        }
    }
    return child.log;
}

TEST(ActionChildTest, TheRunStateFollowsActionTriggerAndWait)
{
    // Each 'u' is 0.5 s. With a wait of 2 s, "asuue" reaches 1 s and never starts, while six
    // updates reach 3 s and start once; the table does not fix whether exactly 2 s is enough. In
    // the IGNORE_TRIGGER row 'd' comes before 'e', and the single "stop" shows that a run is not
    // stopped twice.
    const std::vector<RunCase> cases = {
        {"no wait, a null trigger: from the start of the children to their stop", L"", "asue", {"start", "stop"}},
        {"a wait of 2 s ended after 1 s: neither start nor stop", L"WAITTIMER=\"2\"", "asuue", {}},
        {"with STOP_ANYWAY the stop comes all the same", L"WAITTIMER=\"2\" STOP_ANYWAY=\"1\"", "asuue", {"stop"}},
        {"held for 3 s: one start after 2 s, the stop at the end", L"WAITTIMER=\"2\"", "asuuuuuue",
         {"start", "stop"}},
        {"IGNORE_TRIGGER: runs from start to stop", L"IGNORE_TRIGGER=\"1\"", "asuude", {"start", "stop"}},
        {"not started while the action is not armed", L"", "sue", {}},
        {"forced, it runs once although disarmed", L"", "Fe", {"start", "stop"}},
        {"disarming the action stops it", L"", "asd", {"start", "stop"}},
    };
    for (const RunCase& test : cases) {
        SCOPED_TRACE(test.what);
        // A new screen for each row keeps the menus and signals of one script out of the next.
        MenuScreen screen;
        EXPECT_EQ(PlayRun(screen, test), test.log);
    }
}

// Checks which class comes out for each TYPE, then what a PREFAB lends, and last how the trigger
// gets its name.
TEST(ActionChildTest, TheFactoryTakesTheExactTypeAndAPrefabOnlyOfItsKind)
{
    MenuScreen screen;
    // The prefab must be known to the manager before a node refers to it by name. It carries a
    // sound, a wait and one nested child, so that each can be looked for in the copy.
    screen.Load(L"<MENUS><PREFAB><ACTION_CHILDS><ACTION_CHILD NAME=\"KLICK\" TYPE=\"PLAY_SOUND\" SOUND=\"KLICK\" "
                L"WAITTIMER=\"0.3\"><ACTION_CHILD TYPE=\"THROW_EVENT\"/></ACTION_CHILD></ACTION_CHILDS></PREFAB></MENUS>");
    const auto make = [&screen](const std::wstring& keys) {
        return IMenuActionChild::CreateFromNode(screen.manager.get(), Parse(L"<ACTION_CHILD " + keys + L"/>"));
    };
    // Pointers, because a type_info cannot be copied; the objects behind typeid live until the
    // program ends. A missing or empty TYPE gives a menu change, not a null child.
    const std::vector<std::pair<std::wstring, const std::type_info*>> kinds = {
        {L"TYPE=\"CHANGE_MENU\"", &typeid(Menues::ChangeMenuActionChild)},
        {L"TYPE=\"change_menu\"", &typeid(Menues::ChangeMenuActionChild)},
        {L"TYPE=\"\"", &typeid(Menues::ChangeMenuActionChild)},
        {L"", &typeid(Menues::ChangeMenuActionChild)},
        {L"TYPE=\"PLAY_SOUND\"", &typeid(Menues::PlaySoundActionChild)},
        {L"TYPE=\"THROW_EVENT\"", &typeid(Menues::ThrowEventActionChild)},
        {L"TYPE=\"SET_LANGUAGE\"", &typeid(Menues::SetLanguageActionChild)},
        {L"TYPE=\"CHANGE_TIMERSLOT\"", &typeid(Menues::ChangeTimerSlotActionChild)},
        {L"TYPE=\"CHANGE_ANIMGOAL\"", &typeid(Menues::ChangeAnimGoalActionChild)},
        {L"TYPE=\"CHANGE_ANIMGOAL2\"", &typeid(Menues::ChangeAnimGoal2ActionChild)},
        {L"TYPE=\"ENTER_TEXT\"", &typeid(Menues::EnterTextActionChild)},
        {L"TYPE=\"ENTER_TEXT_TO_SEND_INPUT\"", &typeid(Menues::EnterTextToSendInputActionChild)},
        {L"TYPE=\"CREATE_ACTION\"", &typeid(Menues::CreateActionActionChild)},
        {L"TYPE=\"CHANGE_SEND_INPUT\"", &typeid(Menues::ChangeInputWindowActionChild)},
    };
    for (const auto& [keys, kind] : kinds) {
        const auto child = make(keys);
        // typeid on a reference to a polymorphic class gives the class of the object itself, not
        // IMenuActionChild.
        const IMenuActionChild& made = *child;
        // The length of the keys is only a hint to the failing row: TYPE="" gives 7, but
        // CHANGE_MENU and THROW_EVENT both give 18.
        EXPECT_EQ(std::string(typeid(made).name()), kind->name()) << keys.size();
    }

    // This node has no SOUND, WAITTIMER or nested child of its own, so the values checked below
    // can only come from the prefab.
    const auto copy = std::dynamic_pointer_cast<Menues::PlaySoundActionChild>(make(L"TYPE=\"PLAY_SOUND\" PREFAB=\"KLICK\""));
    EXPECT_EQ(copy->GetSound(), L"KLICK");
    // The literal has to be a float: 0.3 as a double is a different number from 0.3f.
    EXPECT_EQ(copy->GetWaitTime(), 0.3f);
    EXPECT_EQ(copy->GetChildren().size(), 1u);
    // The same node with CLEAR_CHILDS drops the one inherited child, and adds none itself.
    EXPECT_EQ(make(L"TYPE=\"PLAY_SOUND\" PREFAB=\"KLICK\" CLEAR_CHILDS=\"1\"")->GetChildren().size(), 0u);
    // The name KLICK is found but belongs to a PLAY_SOUND. The wait therefore stays at -1 instead
    // of 0.3, and the trigger takes the name for a child without NAME.
    const auto other = make(L"TYPE=\"THROW_EVENT\" PREFAB=\"KLICK\" EVENT_NAME=\"E\"");
    EXPECT_EQ(other->GetWaitTime(), -1.0f) << "a prefab of another kind lends nothing";
    EXPECT_EQ(other->GetTrigger()->GetName(), L"UNNAMED_TRIGGER");
    EXPECT_EQ(make(L"NAME=\"X\"")->GetTrigger()->GetName(), L"X_TRIGGER");
    // A TRIGGER in the node wins over the name built from NAME, which would be X_TRIGGER. The
    // lambda cannot be used here, since it closes the tag right after the keys.
    const auto named = IMenuActionChild::CreateFromNode(
        screen.manager.get(), Parse(L"<ACTION_CHILD NAME=\"X\"><TRIGGER NAME=\"MINE\"/></ACTION_CHILD>"));
    EXPECT_EQ(named->GetTrigger()->GetName(), L"MINE");
}

// The calls build on each other, so their order matters: the menus go A, B, then C, back to B,
// back to A, and to C again.
TEST(ActionChildTest, TheMenuChangeGoesToItsMenuOrBackInTheHistory)
{
    MenuScreen screen;
    screen.Load(L"<MENUS><MENU NAME=\"A\"/><MENU NAME=\"B\"/><MENU NAME=\"C\"/></MENUS>");
    // These two calls fill the history; without them the steps back would have nowhere to go.
    screen.manager->SetActiveMenu(L"A", 0.0);
    screen.manager->SetActiveMenu(L"B", 0.0);
    const auto run = [&screen](const std::wstring& keys) {
        const auto child = IMenuActionChild::CreateFromNode(screen.manager.get(), Parse(L"<ACTION_CHILD " + keys + L"/>"));
        // Arming has to come first, because a start with T_NONE does nothing on a disarmed child.
        child->SetActive();
        child->startChild(L"", Engine::TriState::T_NONE);
        return screen.manager->GetActiveMenuName();
    };
    EXPECT_EQ(run(L"MENU=\"C\""), L"C");
    EXPECT_EQ(run(L""), L"B") << "no keys: one step back";
    // From B one step back is A. If MENU had the last word, the result would be C.
    EXPECT_EQ(run(L"MENU=\"C\" UNDO=\"-1\""), L"A") << "UNDO after MENU undoes";
    // USE_UNDO="0" switches the UNDO key off, so MENU counts again.
    EXPECT_EQ(run(L"MENU=\"C\" UNDO=\"-1\" USE_UNDO=\"0\""), L"C");
}

// Runs one child of each kind and looks at its effect in the engine, not at the child's own state.
TEST(ActionChildTest, SoundsEventsLanguagesAndTimers)
{
    MenuScreen screen;
    auto sound = std::make_shared<SoundTest::RecordingSound>();
    Engine::MyEngine::Instance().GetSoundManager()->InstallSound(sound);
    Engine::LanguageManager& languages = *Engine::MyEngine::Instance().GetLanguageManager();
    languages.AddLanguage(L"ENG");
    languages.AddLanguage(L"GER");
    const std::shared_ptr<Engine::TimerSlot> timer = Engine::MyEngine::Instance().GetUpdateTimer().AddTimerSlot(L"BOARD");
    ASSERT_NE(timer, nullptr);
    // Creates, arms and starts a child in one go. It returns the child so that the timer part can
    // later stop the very object that holds the saved states.
    const auto run = [&screen](const std::wstring& node, bool stop) {
        const auto child = IMenuActionChild::CreateFromNode(screen.manager.get(), Parse(node));
        child->SetActive();
        child->startChild(L"", Engine::TriState::T_NONE);
        if (stop)
            child->stopChild();
        return child;
    };

    run(L"<ACTION_CHILD TYPE=\"PLAY_SOUND\" SOUND=\"KLICK\"/>", false);
    // An ASSERT, since back() on an empty list is undefined.
    ASSERT_FALSE(sound->waves.empty());
    EXPECT_EQ(sound->waves.back()->GetName(), L"KLICK");

    run(L"<ACTION_CHILD TYPE=\"THROW_EVENT\" EVENT_NAME=\"EXIT\"/>", false);
    EXPECT_EQ(screen.signals.events, std::vector<std::wstring>{L"EXIT"});

    // The base keys do not apply: this child has no trigger and no wait.
    run(L"<ACTION_CHILD TYPE=\"SET_LANGUAGE\" NEXT=\"TRUE\" WAITTIMER=\"5\"/>", false);
    // No Update has run, so a wait of 5 s would have left the language unchanged.
    EXPECT_EQ(languages.GetActiveLanguageName(), L"GER");
    run(L"<ACTION_CHILD TYPE=\"SET_LANGUAGE\" NEXT=\"TRUE\"/>", false);
    EXPECT_EQ(languages.GetActiveLanguageName(), L"ENG") << "past the last language in name order: the first";
    run(L"<ACTION_CHILD TYPE=\"SET_LANGUAGE\" LANGUAGE=\"GER\"/>", false);
    EXPECT_EQ(languages.GetActiveLanguageName(), L"GER");

    // 2.0 differs from the factor 1.0 of a new slot, so putting back the saved value can be told
    // from a reset to the default.
    timer->SetTimeFactor(2.0);
    // NOWHERE is a name this test gives to no slot; BOARD must be changed all the same.
    const auto pause = run(L"<ACTION_CHILD TYPE=\"CHANGE_TIMERSLOT\" PAUSE_ON_START=\"TRUE\" SET_TIMEFAKTOR_ON_START=\"TRUE\" "
                           L"TIMEFAKTOR_START=\"0\"><TIMERSLOTS>\"|BOARD|\"\"|NOWHERE|\"</TIMERSLOTS></ACTION_CHILD>",
                           false);
    // No game loop runs here, so the test applies the pending changes itself before it looks at
    // the slot.
    Engine::LoopChanges::Update().ApplyPending();
    EXPECT_NE(timer->GetPaused(), 0);
    // 0 is still a valid factor and stands the slot still; a negative one is refused.
    EXPECT_EQ(timer->GetTimeFactor(), 0.0);
    pause->stopChild();
    Engine::LoopChanges::Update().ApplyPending();
    EXPECT_EQ(timer->GetPaused(), 0) << "its pause before the start";
    EXPECT_EQ(timer->GetTimeFactor(), 2.0);
    // The saved states are dropped once used, or a later stop could put back values that are out
    // of date.
    EXPECT_TRUE(std::static_pointer_cast<Menues::ChangeTimerSlotActionChild>(pause)->GetSavedStates().empty())
        << "put back once";

    // The sound was installed in the engine's single instance, so it is taken out again and does
    // not go on recording for other tests.
    Engine::MyEngine::Instance().GetSoundManager()->UninstallSound(sound);
}

// STOP_ANYWAY lets a stop arrive without its start. The stop may then put back only what this run
// saved, which is nothing.
TEST(ActionChildTest, ATimerStopWithoutItsStartPutsBackNothingOld)
{
    MenuScreen screen;
    const std::shared_ptr<Engine::TimerSlot> timer = Engine::MyEngine::Instance().GetUpdateTimer().AddTimerSlot(L"CLOCK");
    ASSERT_NE(timer, nullptr);
    const auto child = IMenuActionChild::CreateFromNode(
        screen.manager.get(), Parse(L"<ACTION_CHILD TYPE=\"CHANGE_TIMERSLOT\" PAUSE_ON_START=\"TRUE\" WAITTIMER=\"1\" "
                                    L"STOP_ANYWAY=\"1\"><TIMERSLOTS>\"|CLOCK|\"</TIMERSLOTS></ACTION_CHILD>"));
    child->SetActive();
    // A first run: paused at its start, running again at its stop.
    child->startChild(L"", Engine::TriState::T_NONE);
    // 1.5 s is past the wait of 1 s, so this run really starts and saves the slot as not paused.
    child->Update(1.5);
    child->stopChild();
    Engine::LoopChanges::Update().ApplyPending();
    ASSERT_EQ(timer->GetPaused(), 0);
    // Someone else pauses the clock; a second run ends before its wait: its stop must not
    // release that pause with the first run's saved state.
    timer->SetPaused(-1);
    child->startChild(L"", Engine::TriState::T_NONE);
    // No Update lies between start and stop, so the wait is still running and only STOP_ANYWAY
    // brings the stop through.
    child->stopChild();
    Engine::LoopChanges::Update().ApplyPending();
    // A state left over from the first run would have turned this into 0.
    EXPECT_EQ(timer->GetPaused(), -1);
}

// With a factor of -2 the slot must keep the 1.0 it was created with.
TEST(ActionChildTest, AFactorThatIsNoTimeFactorIsRefused)
{
    MenuScreen screen;
    const auto child = std::static_pointer_cast<Menues::ChangeTimerSlotActionChild>(IMenuActionChild::CreateFromNode(
        screen.manager.get(), Parse(L"<ACTION_CHILD TYPE=\"CHANGE_TIMERSLOT\" SET_TIMEFAKTOR_ON_START=\"TRUE\" "
                                    L"TIMEFAKTOR_START=\"-2\"><TIMERSLOTS>\"|SLOW|\"</TIMERSLOTS></ACTION_CHILD>")));
    const std::shared_ptr<Engine::TimerSlot> timer = Engine::MyEngine::Instance().GetUpdateTimer().AddTimerSlot(L"SLOW");
    ASSERT_NE(timer, nullptr);
    child->SetActive();
    child->startChild(L"", Engine::TriState::T_NONE);
    Engine::LoopChanges::Update().ApplyPending();
    EXPECT_EQ(timer->GetTimeFactor(), 1.0);
}

} // namespace
