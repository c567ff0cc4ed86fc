/*
 * Drives the unlock manager with change records and conditions parsed from small XML texts, and
 * compares the signals and counters that result. Changes pass through ApplyChange(), which makes
 * missing unlocks, alters their counters and signals each step; UnlockSignals gathers those
 * signals into one text, so their order is checked as well as their content. Conditions pass
 * through CheckCondition(), which must leave the set of unlocks as it was. The remaining tests
 * cover defaults while loading, logging, published events and repeated creation.
 */
#include "misc/UnlockManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/LogLines.h"
#include "support/MakeNode.h"
#include "support/ReportingLevels.h"

namespace {

using Engine::XML::Node;

using TestSupport::ParseNode;

// The manager's forwarded signal and the engine's events, as "name 1" and "event name".
class UnlockSignals : public SigSlot::has_slots {
public:
    // Listens to the manager and to the engine-wide event signal at once. Both write to the same
    // text, which makes their order relative to each other visible.
    explicit UnlockSignals(Misc::UnlockManager& manager)
    {
        manager.LockChanged.connect(this, &UnlockSignals::OnLockChanged);
        Engine::MyEngine::Instance().SignalEvent.connect(this, &UnlockSignals::OnEvent);
    }
    // The engine outlives this object, so the slots are cut here; otherwise a later event would
    // call into a destroyed listener.
    ~UnlockSignals() override { disconnect_all(); }

    int OnLockChanged(Misc::Unlock& unlock, const bool& unlocked)
    {
        all += unlock.GetName() + (unlocked ? L" 1; " : L" 0; ");
        return 0;
    }
    // The event carries its data as an untyped pointer. The cast holds for events whose data is a
    // std::wstring, as with the unlock's name here; another kind of event raised while this
    // listens would be misread.
    int OnEvent(const std::wstring& sender, const std::wstring& event, const void* data)
    {
        all += sender + L" " + event + L" " + *static_cast<const std::wstring*>(data) + L"; ";
        return 0;
    }

    std::wstring all;
};

// Lists the unlocks in the order GetAll() gives. The expected texts rely on that being by name: b
// is made before a in one case below, yet a is listed first.
std::wstring CountersOf(const Misc::UnlockManager& manager)
{
    std::wstring counters;
    for (const auto& unlock : manager.GetAll())
        counters += unlock->GetName() + L"=" + std::to_wstring(unlock->GetCounter()) + L" ";
    return counters;
}

TEST(UnlockManager, AppliesChangesAndSignalsEachOne)
{
    // An unlock counts as open from counter 1 upwards, which decides the 1 or 0 in each signal.
    // INC adds: 2 + 2 = 4. NAND clears bits: 3 without bit 1 is 2. NOR sets the bits missing from
    // its value: -2 lacks just the lowest, so 0 becomes 1. OR, AND and NOR on a new name signal
    // twice, once for making it at 0 and once for the change.
    struct {
        const char* what;
        std::vector<std::wstring> changes;
        std::wstring signals;
        std::wstring counters;
    } cases[] = {
        {"CHANGE unlocking a new name", {LR"(<C>"|a|"</C>)"}, L"a 1; ", L"a=1 "},
        {"CHANGE locking a new name", {LR"(<C UNLOCK="0">"|a|"</C>)"}, L"a 0; ", L"a=0 "},
        {"CHANGE back to the reset value", {LR"(<C TYPE="SET" COUNTER="5">"|a|"</C>)", LR"(<C UNLOCK="0">"|a|"</C>)"},
         L"a 1; a 0; ", L"a=0 "},
        {"INC twice on a new name", {LR"(<C TYPE="INC" COUNTER="2">"|a|"</C>)", LR"(<C TYPE="INC" COUNTER="2">"|a|"</C>)"},
         L"a 1; a 1; ", L"a=4 "},
        {"INC past the largest counter wraps",
         {LR"(<C TYPE="SET" COUNTER="2147483647">"|a|"</C>)", LR"(<C TYPE="INC" COUNTER="1">"|a|"</C>)"},
         L"a 1; a 0; ", L"a=-2147483648 "},
        {"the same SET twice signals twice", {LR"(<C TYPE="SET" COUNTER="1">"|a|"</C>)", LR"(<C TYPE="SET" COUNTER="1">"|a|"</C>)"},
         L"a 1; a 1; ", L"a=1 "},
        {"NAND 1 on 3", {LR"(<C TYPE="SET" COUNTER="3">"|a|"</C>)", LR"(<C TYPE="NAND" COUNTER="1">"|a|"</C>)"},
         L"a 1; a 1; ", L"a=2 "},
        {"OR on a new name: made at 0 first", {LR"(<C TYPE="OR" COUNTER="6">"|a|"</C>)"}, L"a 0; a 1; ", L"a=6 "},
        {"AND on a new name", {LR"(<C TYPE="AND" COUNTER="6">"|a|"</C>)"}, L"a 0; a 0; ", L"a=0 "},
        {"NOR sets the bits its value lacks", {LR"(<C TYPE="NOR" COUNTER="-2">"|a|"</C>)"}, L"a 0; a 1; ", L"a=1 "},
        {"names in order, then CHANGE_UNLOCK, then CHANGE_UNLOCKS",
         {LR"(<C TYPE="SET" COUNTER="5">"|b|""|a|"<CHANGE_UNLOCKS TYPE="INC" COUNTER="-1">"|d|"</CHANGE_UNLOCKS>)"
          LR"(<CHANGE_UNLOCK UNLOCK="0">"|c|"<CHANGE_UNLOCK>"|b|"</CHANGE_UNLOCK></CHANGE_UNLOCK></C>)"},
         L"b 1; a 1; c 0; b 1; d 0; ", L"a=5 b=1 c=0 d=-1 "},
        {"a record without names changes nothing", {LR"(<C TYPE="SET" COUNTER="5"/>)"}, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case, declared before the listener so that the listener goes
        // first.
        Misc::UnlockManager manager;
        UnlockSignals signals(manager);
        // Each text is loaded into a fresh record, so no attribute of one change carries over into
        // the next; the manager alone keeps state between them.
        for (const std::wstring& text : c.changes) {
            Misc::UnlockChange change;
            change.Load(ParseNode(text));
            manager.ApplyChange(change);
        }
        EXPECT_EQ(signals.all, c.signals);
        EXPECT_EQ(CountersOf(manager), c.counters);
    }
}

TEST(UnlockManager, ATypeOutsideTheTableChangesNothing)
{
    Misc::UnlockManager manager;
    UnlockSignals signals(manager);
    Misc::UnlockChange change;
    change.names = {L"a"};
    // A value the enumeration has no entry for, which a loaded record would not normally hold.
    // ApplyChange() must not even make the unlock named in the record.
    change.type = static_cast<Misc::UnlockChangeType::Enumeration>(7);
    manager.ApplyChange(change);
    EXPECT_EQ(signals.all, L"");
    EXPECT_EQ(manager.GetAll().size(), 0u);
}

// A missing name is judged as if its counter were 0. So LOCKED, SAME 0 and GREATER -1 hold, while
// AND fails for any value because 0 shares no bit with it; in the same way AND 4 fails on 3, which
// has just the bits 1 and 2. With AND="0" one entry is enough, but an empty list still counts as
// met. Entries and sub-conditions are joined by and, whatever AND_SUBS says.
TEST(UnlockManager, EvaluatesConditionsWithoutMakingUnlocks)
{
    struct {
        const char* what;
        std::wstring condition;
        bool met;
    } cases[] = {
        {"no entries, any of them", LR"(<N AND="0"/>)", true},
        {"any of entries that all fail", LR"(<N AND="0"><UNLOCKED NAME="x"/><UNLOCKED NAME="y"/></N>)", false},
        {"any of entries, one holds", LR"(<N AND="0"><UNLOCKED NAME="x"/><UNLOCKED NAME="three"/></N>)", true},
        {"all entries, one fails", LR"(<N><UNLOCKED NAME="x"/><UNLOCKED NAME="three"/></N>)", false},
        {"LOCKED on a missing name", LR"(<N><UNLOCKED NAME="x" TYPE="LOCKED"/></N>)", true},
        {"UNLOCKED on a missing name", LR"(<N><UNLOCKED NAME="x"/></N>)", false},
        {"SAME 0 on a missing name", LR"(<N><UNLOCKED NAME="x" TYPE="SAME"/></N>)", true},
        {"GREATER -1 on a missing name", LR"(<N><UNLOCKED NAME="x" TYPE="GREATER" VALUE="-1"/></N>)", true},
        {"NAND on a missing name", LR"(<N><UNLOCKED NAME="x" TYPE="NAND" VALUE="1"/></N>)", true},
        {"AND on a missing name", LR"(<N><UNLOCKED NAME="x" TYPE="AND" VALUE="-1"/></N>)", false},
        {"GREATER_SAME 3 on 3", LR"(<N><UNLOCKED NAME="three" TYPE="GREATER_SAME" VALUE="3"/></N>)", true},
        {"SMALLER 3 on 3", LR"(<N><UNLOCKED NAME="three" TYPE="SMALLER" VALUE="3"/></N>)", false},
        {"AND 4 on 3", LR"(<N><UNLOCKED NAME="three" TYPE="AND" VALUE="4"/></N>)", false},
        {"NOR 4 on 0", LR"(<N><UNLOCKED NAME="zero" TYPE="NOR" VALUE="4"/></N>)", false},
        {"LOCKED on 0", LR"(<N><UNLOCKED NAME="zero" TYPE="LOCKED"/></N>)", true},
        {"all sub-conditions, one fails",
         LR"(<N><NEEDED_UNLOCK><UNLOCKED NAME="three"/></NEEDED_UNLOCK><NEEDED_UNLOCKS><UNLOCKED NAME="zero"/></NEEDED_UNLOCKS></N>)",
         false},
        {"any sub-condition, three levels",
         LR"(<N AND_SUBS="0"><NEEDED_UNLOCK><UNLOCKED NAME="zero"/></NEEDED_UNLOCK>)"
         LR"(<NEEDED_UNLOCKS AND_SUBS="0"><NEEDED_UNLOCK><UNLOCKED NAME="x"/></NEEDED_UNLOCK>)"
         LR"(<NEEDED_UNLOCK><UNLOCKED NAME="three"/></NEEDED_UNLOCK></NEEDED_UNLOCKS></N>)",
         true},
        {"entries and sub-conditions both count",
         LR"(<N AND_SUBS="0"><UNLOCKED NAME="zero"/><NEEDED_UNLOCK><UNLOCKED NAME="three"/></NEEDED_UNLOCK></N>)", false},
    };
    // One manager serves all the cases, since checking must not alter it. The closing comparison
    // proves it: x was asked for many times and is still not there.
    Misc::UnlockManager manager;
    manager.GetOrCreateUnlock(L"three", 3, false, 0);
    manager.GetOrCreateUnlock(L"zero", 0, true, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Misc::UnlockCondition condition;
        condition.Load(ParseNode(c.condition));
        EXPECT_EQ(manager.CheckCondition(condition), c.met);
    }
    EXPECT_EQ(CountersOf(manager), L"three=3 zero=0 ");
}

// Attributes that are absent leave the record's earlier values alone, here SET and 9. A nested
// record does not inherit from its parent: it starts from its own defaults, so its counter is 0
// and unlock is true although the parent has 9 and false.
TEST(UnlockManager, ReadsRecordsOverTheOwnersDefaults)
{
    Misc::UnlockChange change;
    change.type = Misc::UnlockChangeType::SET;
    change.counter = 9;
    change.Load(ParseNode(LR"(<C UNLOCK="0" TEMPORARY="1">"|a|"<CHANGE_UNLOCK TYPE="NOR"/></C>)"));
    EXPECT_EQ(change.type, Misc::UnlockChangeType::SET);
    EXPECT_EQ(change.counter, 9);
    EXPECT_FALSE(change.unlock);
    EXPECT_TRUE(change.temporary);
    ASSERT_EQ(change.subChanges.size(), 1u);
    EXPECT_EQ(change.subChanges[0].type, Misc::UnlockChangeType::NOR);
    EXPECT_EQ(change.subChanges[0].counter, 0);
    EXPECT_TRUE(change.subChanges[0].unlock);

    Misc::UnlockCondition condition;
    // Preset to the opposite of the default. The node has no AND attribute, so false must survive,
    // while the nested condition starts with true.
    condition.allEntries = false;
    condition.Load(ParseNode(LR"(<N AND_SUBS="0"><UNLOCKED NAME="a" VALUE="4" TYPE="SMALLER"/><NEEDED_UNLOCK/></N>)"));
    EXPECT_FALSE(condition.allEntries);
    EXPECT_FALSE(condition.allSubConditions);
    ASSERT_EQ(condition.entries.size(), 1u);
    EXPECT_EQ(condition.entries[0].type, Misc::UnlockConditionType::SMALLER);
    EXPECT_EQ(condition.entries[0].value, 4);
    ASSERT_EQ(condition.subConditions.size(), 1u);
    EXPECT_TRUE(condition.subConditions[0].allEntries);
}

TEST(UnlockManager, LogsEveryChangeAndPublishesItWhenAsked)
{
    // Both are set up before the manager acts, so that its messages pass the level filter and
    // reach the capture.
    TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    Misc::UnlockManager manager;
    EXPECT_FALSE(manager.IsPublishingEvents());
    UnlockSignals signals(manager);
    Misc::UnlockChange change;
    change.names = {L"TUTORIAL_1"};
    manager.ApplyChange(change);
    // Publishing is off until asked for, so the first change is signalled and logged but raises no
    // engine event. The second does all three, and the manager's own signal comes before the
    // event.
    manager.SetPublishEvents(true);
    change.unlock = false;
    manager.ApplyChange(change);
    EXPECT_EQ(signals.all, L"TUTORIAL_1 1; TUTORIAL_1 0; UNLOCK_MANAGER ON_LOCK_CHANGED TUTORIAL_1; ");
    std::vector<std::wstring> lines;
    // Other parts of the engine may log in the meantime, so just the manager's own lines are
    // compared.
    for (const std::wstring& message : TestSupport::LogMessages(capture))
        if (message.starts_with(L"Misc::UnlockManager"))
            lines.push_back(message);
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"Misc::UnlockManager::onLockChangedPriv TUTORIAL_1 1",
                                                L"Misc::UnlockManager::onLockChangedPriv TUTORIAL_1 0"}));
}

// The second call asks for other values and gets the first unlock back unchanged: counter 7, reset
// value 2, still temporary. Creation signals once, and finding an existing unlock signals nothing.
TEST(UnlockManager, GetOrCreateUnlockKeepsAnExistingUnlock)
{
    Misc::UnlockManager manager;
    UnlockSignals signals(manager);
    const auto made = manager.GetOrCreateUnlock(L"a", 7, true, 2);
    const auto again = manager.GetOrCreateUnlock(L"a", 0, false, 0);
    EXPECT_EQ(made, again);
    EXPECT_EQ(made->GetCounter(), 7);
    EXPECT_EQ(made->GetResetValue(), 2);
    EXPECT_TRUE(made->IsTemporary());
    EXPECT_EQ(made->GetThreshold(), 1);
    EXPECT_EQ(signals.all, L"a 1; ");
    // Built from a flag instead of a counter: true becomes counter 1, and the last argument is
    // taken as the reset value.
    const Misc::Unlock flagged(L"b", true, false, std::uint8_t{3});
    EXPECT_EQ(flagged.GetCounter(), 1);
    EXPECT_EQ(flagged.GetResetValue(), 3);
}

} // namespace
