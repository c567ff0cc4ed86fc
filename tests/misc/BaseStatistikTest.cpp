/*
 * Checks how named statistic values change, climb from a child statistic to its parents, and
 * survive saving and loading. Many tests build a root, a middle level and two leaves, apply
 * changes at one level, then compare the values and held changes of the others. A change takes
 * effect where it is applied and then goes on to the parent at once, or waits for a flush when
 * forwarding is off; a statistic without a parent keeps the latest ones itself. Small helpers turn
 * nodes, entries and change records into plain values, so one comparison covers content and order.
 */
#include "misc/BaseStatistik.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Node.h"

namespace {

using Misc::BaseStatistik;
using Misc::StatistikChange;
using Misc::StatistikChangeType;
using Engine::XML::Attribute;
using Engine::XML::Node;
using Texts = std::vector<std::pair<std::wstring, std::wstring>>;

// The attributes become the statistic's values; those of the OVERRIDE_CHANGETYPE child become its
// overrides, keyed by the same value names.
Node StatistikNode(const Texts& values, const Texts& overrides = {})
{
    Node node(L"STATISTIK");
    for (const auto& [name, text] : values)
        node.AddAttribute(Attribute(name, text));
    // Without overrides the child is left out altogether, so Load also meets nodes that carry
    // values only.
    if (!overrides.empty()) {
        Node child(L"OVERRIDE_CHANGETYPE");
        for (const auto& [name, text] : overrides)
            child.AddAttribute(Attribute(name, text));
        node.AddChild(std::move(child));
    }
    return node;
}

// Keeps the node's order, so comparing two results also compares the order in which Save wrote the
// entries.
Texts Attributes(const Node& node)
{
    Texts texts;
    for (const Attribute& attribute : node.GetAttributes())
        texts.emplace_back(attribute.GetName(), attribute.GetText());
    return texts;
}

// Sets a value on one statistic only, as a persisted entry.
void Put(BaseStatistik& statistik, const std::wstring& name, double value)
{
    // The false keeps the change from travelling on. With true, a start value put on a leaf would
    // also overwrite the levels above it.
    statistik.ApplyChange(StatistikChange{name, value, StatistikChangeType::SET, false, true});
}

// GetValue gives 0 for a missing name too, so HasValue is asked first: nullopt means no entry, 0
// an entry that holds 0.
std::optional<double> Entry(const BaseStatistik& statistik, const std::wstring& name)
{
    if (!statistik.HasValue(name))
        return std::nullopt;
    return statistik.GetValue(name);
}

// A player's totals, a category and two of its levels.
struct Tree {
    Tree()
    {
        // Linking from the child's side is enough: SetParent also enters the child among the
        // parent's children, which the rules that sum or compare children read.
        mid.SetParent(&root);
        leafA.SetParent(&mid);
        leafB.SetParent(&mid);
    }
    // Members are destroyed in reverse order of declaration, so the leaves go before mid and mid
    // before root.
    BaseStatistik root;
    BaseStatistik mid;
    BaseStatistik leafA;
    BaseStatistik leafB;
};

constexpr std::optional<double> kAbsent = std::nullopt;

} // namespace

TEST(BaseStatistik, ChangeTypeNames)
{
    std::wstring names;
    // The numbering matters beyond this list: an override may be stored as a member number, so the
    // text "5" has to stay MINIMIZE.
    for (std::int32_t value = 0; value <= 8; ++value)
        names += (value > 0 ? L", " : L"") + StatistikChangeType::ToString(value);
    EXPECT_EQ(names, L"NONE, INCREMENT, SET, SET_INC_PARENT, MAXIMIZE, MINIMIZE, ACCUM_SUBS, MAXIMIZE_SUBS, "
                     L"MINIMIZE_SUBS");
}

TEST(BaseStatistik, ChangesActByTheirRuleAndTravelUpTheTree)
{
    enum class At { LeafA, LeafB, Mid };
    struct Values {
        std::optional<double> leafA, leafB, mid, root;
    };
    struct Case {
        const char* name;
        Texts midOverrides; // for the value "X"
        Values before;
        At at;
        // A plain integer lets a row pass a number that has no member, such as 42.
        std::int32_t type;
        double value;
        Values after;
    };
    using T = StatistikChangeType;
    // Values are listed as leaf A, leaf B, mid, root. Setting leaf A from 10 to 30 with
    // SET_INC_PARENT sends INCREMENT 20 up, so mid goes from 100 to 120 and root from 1000 to
    // 1020. If mid overrides with SET, mid itself becomes 20, yet root still reaches 1020: an
    // override changes how its own level applies a record, not the record that goes on. The subs
    // rules read the children instead of the record: leaf A at 5 and leaf B at 7 make mid 12.
    const Case cases[] = {
        {"an increment creates the entry on every level", {}, {}, At::LeafA, T::INCREMENT, 1, {1, kAbsent, 1, 1}},
        {"an increment adds on every level", {}, {2, 5, 10, 100}, At::LeafA, T::INCREMENT, 3, {5, 5, 13, 103}},
        {"a set sets every level", {}, {2, 5, 10, 100}, At::LeafA, T::SET, 7, {7, 5, 7, 7}},
        {"set-inc-parent hands the difference up as an increment", {}, {10, 5, 100, 1000}, At::LeafA,
         T::SET_INC_PARENT, 30, {30, 5, 120, 1020}},
        {"set-inc-parent overridden by set hands the record up unchanged", {{L"X", L"SET"}}, {10, 5, 50, 1000},
         At::Mid, T::SET_INC_PARENT, 30, {10, 5, 30, 30}},
        {"the parent applies its own override to the difference", {{L"X", L"SET"}}, {10, 5, 50, 1000}, At::LeafA,
         T::SET_INC_PARENT, 30, {30, 5, 20, 1020}},
        {"maximize and minimize keep the record", {}, {9, 5, 1, 8}, At::LeafA, T::MAXIMIZE, 4, {9, 5, 4, 8}},
        {"minimize keeps the smaller", {}, {9, 5, 1, 8}, At::LeafA, T::MINIMIZE, 4, {4, 5, 1, 4}},
        {"a new entry starts at 0 for minimize", {}, {}, At::LeafA, T::MINIMIZE, 4, {0, kAbsent, 0, 0}},
        {"accum-subs sums the children after the change", {{L"X", L"ACCUM_SUBS"}}, {1, 7, 99, 0}, At::LeafA, T::SET,
         5, {5, 7, 12, 5}},
        {"accum-subs counts only the children that have the name", {{L"X", L"ACCUM_SUBS"}}, {kAbsent, 7, 99, 0},
         At::LeafA, T::INCREMENT, 2, {2, 7, 9, 2}},
        {"accum-subs without a child of the name takes the value", {{L"X", L"ACCUM_SUBS"}}, {kAbsent, kAbsent, 99, 1},
         At::Mid, T::INCREMENT, 4, {kAbsent, kAbsent, 4, 5}},
        {"maximize-subs takes the largest child", {{L"X", L"MAXIMIZE_SUBS"}}, {3, 1, 0, 0}, At::LeafB, T::SET, 8,
         {3, 8, 8, 8}},
        {"minimize-subs takes the smallest child", {{L"X", L"MINIMIZE_SUBS"}}, {3, 1, 0, 0}, At::LeafB, T::SET, 8,
         {3, 8, 3, 8}},
        {"minimize-subs over negative values", {{L"X", L"MINIMIZE_SUBS"}}, {-3, -1, 0, 0}, At::LeafB, T::SET, -8,
         {-3, -8, -8, -8}},
        {"maximize-subs over negative values", {{L"X", L"MAXIMIZE_SUBS"}}, {-3, -1, 0, 0}, At::LeafB, T::SET, -8,
         {-3, -8, -3, -8}},
        {"an override to none keeps the entry and passes the change on", {{L"X", L"NONE"}}, {kAbsent, 0, kAbsent, 1},
         At::LeafA, T::INCREMENT, 3, {3, 0, 0, 4}},
        {"a change of type none does nothing at all", {}, {}, At::LeafA, T::NONE, 3, {}},
        {"a type outside the table changes nothing and still travels", {}, {2, kAbsent, kAbsent, 5}, At::LeafA, 42, 3,
         {2, kAbsent, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        // Only mid gets overrides, so the leaves and root apply a record by its own type in every
        // row.
        tree.mid.Load(StatistikNode({}, c.midOverrides));
        const std::pair<BaseStatistik*, std::optional<double>> starts[] = {
            {&tree.leafA, c.before.leafA}, {&tree.leafB, c.before.leafB}, {&tree.mid, c.before.mid},
            {&tree.root, c.before.root}};
        for (const auto& [statistik, value] : starts) {
            if (value)
                Put(*statistik, L"X", *value);
        }
        BaseStatistik& target = c.at == At::LeafA ? tree.leafA : c.at == At::LeafB ? tree.leafB : tree.mid;
        // Forwarding is on, so the record climbs but does not go down to the leaves. Where mid
        // overrides SET_INC_PARENT with SET, no difference is formed: root receives the 30 itself
        // and ends at 30, not at 1000 - 20 = 980.
        target.ApplyChange(StatistikChange{L"X", c.value, c.type, true, true});
        EXPECT_EQ(Entry(tree.leafA, L"X"), c.after.leafA);
        EXPECT_EQ(Entry(tree.leafB, L"X"), c.after.leafB);
        EXPECT_EQ(Entry(tree.mid, L"X"), c.after.mid);
        EXPECT_EQ(Entry(tree.root, L"X"), c.after.root);
    }
}

namespace {

// The cast gives "20" instead of "20.000000" but drops fractions, so only whole values are passed
// through here.
std::vector<std::wstring> Describe(const std::deque<StatistikChange>& changes)
{
    std::vector<std::wstring> texts;
    for (const StatistikChange& change : changes)
        texts.push_back(change.name + L" " + StatistikChangeType::ToString(change.changeType) + L" " +
                        std::to_wstring(static_cast<int>(change.value)));
    return texts;
}

} // namespace

TEST(BaseStatistik, ARootCollectsWhatReachedItAndFlushingOnlyEmptiesIt)
{
    Tree tree;
    Put(tree.leafA, L"SCORE", 10);
    // Leaf A goes from 10 to 30, so mid and root, which have no SCORE yet, receive INCREMENT 20
    // and start at 20.
    tree.leafA.ChangeValue(L"SCORE", 30, StatistikChangeType::SET_INC_PARENT, true);
    tree.mid.ChangeValue(L"GAMES", 1, StatistikChangeType::INCREMENT, true);
    // Applied without forwarding, so LOCAL exists on leaf B alone and shows up neither in mid nor
    // in the root's list.
    tree.leafB.ApplyChange(StatistikChange{L"LOCAL", 5, StatistikChangeType::INCREMENT, false, true});

    EXPECT_EQ(Describe(tree.root.GetPendingChanges()), (std::vector<std::wstring>{L"SCORE INCREMENT 20",
                                                                                   L"GAMES INCREMENT 1"}));
    for (const BaseStatistik* statistik : {&tree.mid, &tree.leafA, &tree.leafB})
        EXPECT_TRUE(statistik->GetPendingChanges().empty());

    // The flushed records have no parent to go to and are not applied a second time: SCORE stays
    // 20.
    tree.root.FlushPending();
    EXPECT_TRUE(tree.root.GetPendingChanges().empty());
    EXPECT_EQ(tree.root.GetValue(L"SCORE"), 20);
    EXPECT_EQ(tree.root.GetValue(L"GAMES"), 1);
    EXPECT_FALSE(tree.mid.HasValue(L"LOCAL"));
}

// A game records every move: a root holds only the latest changes, while its values take them
// all, and its node is the one a single change of the sum gives.
TEST(BaseStatistik, ARootKeepsItsSumsAndOnlyTheLatestChanges)
{
    Tree tree;
    // Five more than a root holds, so the five oldest records have to make room.
    constexpr int kChanges = static_cast<int>(BaseStatistik::kRootChanges) + 5;
    tree.leafA.SetForwarding(false);
    // Change number i carries the value i, so a kept record's value tells which change it was.
    for (int i = 1; i <= kChanges; ++i)
        tree.leafA.ChangeValue(L"MOVES", i, StatistikChangeType::INCREMENT, true);
    // A statistic with a parent holds every change for its flush.
    EXPECT_EQ(tree.leafA.GetPendingChanges().size(), static_cast<std::size_t>(kChanges));
    tree.leafA.FlushPending();

    const std::deque<StatistikChange>& kept = tree.root.GetPendingChanges();
    ASSERT_EQ(kept.size(), BaseStatistik::kRootChanges);
    // Records 1 to 5 are gone, so the list starts at 6.
    EXPECT_EQ(kept.front().value, 6.0);
    EXPECT_EQ(kept.back().value, kChanges);
    // The sum of 1 to n, which for n = 10 is 55. It includes the dropped records, whose values
    // must stay in the totals.
    const double sum = kChanges * (kChanges + 1) / 2.0;
    EXPECT_EQ(tree.root.GetValue(L"MOVES"), sum);
    EXPECT_EQ(tree.mid.GetValue(L"MOVES"), sum);

    // Serves as the model: equal attributes show that the saved node depends on the values, not on
    // the number of changes behind them.
    BaseStatistik once;
    once.ChangeValue(L"MOVES", sum, StatistikChangeType::INCREMENT, true);
    Node saved(L"STATISTIK");
    tree.root.Save(saved);
    Node expected(L"STATISTIK");
    once.Save(expected);
    EXPECT_EQ(Attributes(saved), Attributes(expected));
    EXPECT_TRUE(saved.GetChildNodes().empty());
}

TEST(BaseStatistik, WithoutForwardingChangesWaitForFlushPendingInOrder)
{
    Tree tree;
    // Order matters for what is held from here on: SET 5 then INCREMENT 2 gives 7, while the
    // reverse order would leave 5 on mid and root.
    tree.leafA.SetForwarding(false);
    tree.leafA.ChangeValue(L"TIME", 5, StatistikChangeType::SET, true);
    tree.leafA.ChangeValue(L"TIME", 2, StatistikChangeType::INCREMENT, true);

    EXPECT_EQ(tree.leafA.GetValue(L"TIME"), 7);
    EXPECT_FALSE(tree.mid.HasValue(L"TIME"));
    EXPECT_TRUE(tree.root.GetPendingChanges().empty());
    EXPECT_EQ(Describe(tree.leafA.GetPendingChanges()), (std::vector<std::wstring>{L"TIME SET 5", L"TIME INCREMENT 2"}));

    // Mid still forwards, so each record released by leaf A passes through it to root, which lists
    // both.
    tree.leafA.FlushPending();
    EXPECT_TRUE(tree.leafA.GetPendingChanges().empty());
    EXPECT_EQ(tree.mid.GetValue(L"TIME"), 7);
    EXPECT_EQ(tree.root.GetValue(L"TIME"), 7);
    EXPECT_EQ(Describe(tree.root.GetPendingChanges()), (std::vector<std::wstring>{L"TIME SET 5", L"TIME INCREMENT 2"}));

    // Without a parent, flushing drops what was held.
    BaseStatistik alone;
    alone.SetForwarding(false);
    alone.ChangeValue(L"TIME", 1, StatistikChangeType::INCREMENT, true);
    alone.FlushPending();
    EXPECT_TRUE(alone.GetPendingChanges().empty());
    EXPECT_EQ(alone.GetValue(L"TIME"), 1);
}

TEST(BaseStatistik, SaveWritesPersistedEntriesInNameOrderWithEveryDigit)
{
    Tree tree;
    tree.leafA.ChangeValue(L"PAIRS_REMOVED", 1, StatistikChangeType::INCREMENT, true);
    // Created unpersisted, so HINTS is missing from the saved text although a later change asks
    // for it to be persisted.
    tree.leafA.ChangeValue(L"HINTS", 1, StatistikChangeType::INCREMENT, false);
    // An existing entry keeps its persist flag whatever later changes say.
    tree.leafA.ChangeValue(L"PAIRS_REMOVED", 1234566, StatistikChangeType::INCREMENT, false);
    tree.leafA.ChangeValue(L"HINTS", 1, StatistikChangeType::INCREMENT, true);
    // These values need care as text: a fraction, a tiny number in exponent form, a negative one,
    // and 1234567, which has more than the six significant digits a stream prints by default.
    tree.leafA.ChangeValue(L"AVERAGE", 0.1, StatistikChangeType::SET, true);
    tree.leafA.ChangeValue(L"TINY", 1e-7, StatistikChangeType::SET, true);
    tree.leafA.ChangeValue(L"DEBT", -2.5, StatistikChangeType::SET, true);

    Node saved(L"STATISTIK");
    tree.leafA.Save(saved);
    // Name order, not creation order: PAIRS_REMOVED was created first but comes third.
    const Texts expected{{L"AVERAGE", L"0.1"}, {L"DEBT", L"-2.5"}, {L"PAIRS_REMOVED", L"1234567"}, {L"TINY", L"1e-07"}};
    EXPECT_EQ(Attributes(saved), expected);

    // The parent's entries were created by the same changes, with the same flags.
    Node parentSaved(L"STATISTIK");
    tree.mid.Save(parentSaved);
    EXPECT_EQ(Attributes(parentSaved), expected);

    BaseStatistik loaded;
    loaded.Load(saved);
    ASSERT_EQ(loaded.GetValues().size(), 4u);
    for (const auto& [name, entry] : loaded.GetValues()) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_TRUE(entry.persist);
        // The comparison is exact, so the text must hold enough digits to give back the very same
        // double.
        EXPECT_EQ(entry.value, tree.leafA.GetValue(name));
    }
}

TEST(BaseStatistik, LoadReadsValuesAndOverridesAndKeepsOtherEntries)
{
    BaseStatistik statistik;
    // Created with persist false, so that Load can be seen to leave KEPT alone and to turn
    // REPLACED into a persisted entry.
    statistik.ChangeValue(L"KEPT", 4, StatistikChangeType::SET, false);
    statistik.ChangeValue(L"REPLACED", 4, StatistikChangeType::SET, false);
    statistik.Load(StatistikNode({{L"REPLACED", L"12.5"}, {L"NEW", L"3"}, {L"NOT_A_NUMBER", L"many"},
                                  {L"BIG", L"1e999"}},
                                 {{L"A", L"ACCUM_SUBS"}, {L"B", L"5"}, {L"C", L"MAXIMIZE_SUBS"}, {L"D", L"bogus"},
                                  {L"E", L"99"}}));

    // Text that is no number reads as 0 and still creates an entry; 1e999 is beyond the range of a
    // double and becomes the largest one.
    const std::vector<std::tuple<std::wstring, double, bool>> expected{
        {L"BIG", std::numeric_limits<double>::max(), true}, {L"KEPT", 4, false}, {L"NEW", 3, true},
        {L"NOT_A_NUMBER", 0, true}, {L"REPLACED", 12.5, true}};
    std::vector<std::tuple<std::wstring, double, bool>> values;
    for (const auto& [name, entry] : statistik.GetValues())
        values.emplace_back(entry.name, entry.value, entry.persist);
    EXPECT_EQ(values, expected);

    // Names or member numbers. Other text reads as the number 0 (NONE); another number gives the
    // member whose name sorts last.
    const std::map<std::wstring, std::int32_t> overrides{
        {L"A", StatistikChangeType::ACCUM_SUBS}, {L"B", StatistikChangeType::MINIMIZE},
        {L"C", StatistikChangeType::MAXIMIZE_SUBS}, {L"D", StatistikChangeType::NONE},
        {L"E", StatistikChangeType::SET_INC_PARENT}};
    EXPECT_EQ(statistik.GetOverrides(), overrides);

    // Overrides are not saved.
    Node saved(L"STATISTIK");
    statistik.Save(saved);
    EXPECT_TRUE(saved.GetChildNodes().empty());
}

TEST(BaseStatistik, AddValuesAddsHereOnlyAndCreatesUnsavedEntries)
{
    Tree tree;
    tree.leafA.Load(StatistikNode({{L"GAMES", L"2"}}));
    BaseStatistik game;
    Put(game, L"GAMES", 1);
    Put(game, L"TIME", 90);

    // GAMES goes from 2 to 3 and stays persisted. TIME is new here and is created unpersisted,
    // although the source holds it as persisted.
    tree.leafA.AddValues(game);

    EXPECT_EQ(tree.leafA.GetValue(L"GAMES"), 3);
    EXPECT_EQ(tree.leafA.GetValue(L"TIME"), 90);
    Node saved(L"STATISTIK");
    tree.leafA.Save(saved);
    EXPECT_EQ(Attributes(saved), (Texts{{L"GAMES", L"3"}}));
    EXPECT_TRUE(tree.mid.GetValues().empty());
    EXPECT_TRUE(tree.leafA.GetPendingChanges().empty());
    EXPECT_TRUE(tree.root.GetPendingChanges().empty());

    // Source and target are the same object, so the values are doubled while they are being read:
    // 3 becomes 6.
    tree.leafA.AddValues(tree.leafA);
    EXPECT_EQ(tree.leafA.GetValue(L"GAMES"), 6);
}

TEST(BaseStatistik, GetValueAndClearLeaveTheRestAlone)
{
    Tree tree;
    tree.mid.Load(StatistikNode({{L"WINS", L"3"}}, {{L"TIME", L"ACCUM_SUBS"}}));
    // With forwarding off, mid holds a record that Clear can be seen to leave in place.
    tree.mid.SetForwarding(false);
    tree.mid.ChangeValue(L"WINS", 1, StatistikChangeType::INCREMENT, true);

    // Reading a missing name gives 0 without creating an entry, so a query adds nothing to what is
    // saved.
    EXPECT_EQ(tree.mid.GetValue(L"NEVER_SET"), 0.0);
    EXPECT_FALSE(tree.mid.HasValue(L"NEVER_SET"));

    // Only the entries go. The override, the held record and the links to parent and children
    // stay.
    tree.mid.Clear();
    EXPECT_TRUE(tree.mid.GetValues().empty());
    EXPECT_EQ(tree.mid.GetOverrides().size(), 1u);
    EXPECT_EQ(tree.mid.GetPendingChanges().size(), 1u);
    EXPECT_EQ(tree.mid.GetParent(), &tree.root);
    EXPECT_EQ(tree.mid.GetChildren(), (std::set<BaseStatistik*>{&tree.leafA, &tree.leafB}));
}

TEST(BaseStatistik, ACopyJoinsTheParentsChildrenWithTheValuesOnly)
{
    Tree tree;
    tree.mid.Load(StatistikNode({}, {{L"TIME", L"ACCUM_SUBS"}}));
    tree.leafA.Load(StatistikNode({{L"TIME", L"5"}}, {{L"TIME", L"SET"}}));
    tree.leafA.SetForwarding(false);
    tree.leafA.ChangeValue(L"WINS", 1, StatistikChangeType::INCREMENT, true);
    BaseStatistik grandchild;
    grandchild.SetParent(&tree.leafA);

    // The copy takes over the values, the parent and the forwarding setting; overrides, held
    // changes and children stay with the original.
    BaseStatistik copy(tree.leafA);
    EXPECT_EQ(copy.GetParent(), &tree.mid);
    EXPECT_TRUE(tree.mid.GetChildren().contains(&copy));
    EXPECT_TRUE(copy.GetChildren().empty());
    EXPECT_TRUE(copy.GetOverrides().empty());
    EXPECT_TRUE(copy.GetPendingChanges().empty());
    EXPECT_FALSE(copy.IsForwarding());
    EXPECT_EQ(copy.GetValue(L"TIME"), 5);
    EXPECT_EQ(copy.GetValue(L"WINS"), 1);

    // It takes part in the parent's sums: 5 (leaf A) + 5 (copy) + 2 (leaf B).
    tree.leafB.ChangeValue(L"TIME", 2, StatistikChangeType::INCREMENT, true);
    EXPECT_EQ(tree.mid.GetValue(L"TIME"), 12);

    // Moving to another parent leaves the first one's sums.
    BaseStatistik otherCategory;
    copy.SetParent(&otherCategory);
    EXPECT_FALSE(tree.mid.GetChildren().contains(&copy));
    EXPECT_EQ(otherCategory.GetChildren(), (std::set<BaseStatistik*>{&copy}));
    // The change passing through mid makes it sum again: 5 from leaf A plus 3 from leaf B is 8,
    // without the copy's 5.
    tree.leafB.ChangeValue(L"TIME", 1, StatistikChangeType::INCREMENT, true);
    EXPECT_EQ(tree.mid.GetValue(L"TIME"), 8);

    copy.SetParent(nullptr);
    EXPECT_TRUE(otherCategory.GetChildren().empty());
    EXPECT_EQ(copy.GetParent(), nullptr);
}

// A statistic that dies before its parent leaves the parent's children, so the parent's sums
// never read it again; one that dies before its children leaves them as roots.
TEST(BaseStatistik, ADestroyedStatistikDetachesFromParentAndChildren)
{
    Tree tree;
    tree.mid.Load(StatistikNode({}, {{L"TIME", L"ACCUM_SUBS"}}));
    tree.leafB.ChangeValue(L"TIME", 7, StatistikChangeType::SET, true);
    {
        auto level = std::make_unique<BaseStatistik>();
        level->SetParent(&tree.mid);
        level->ChangeValue(L"TIME", 5, StatistikChangeType::SET, true);
        EXPECT_EQ(tree.mid.GetValue(L"TIME"), 12);
    }
    EXPECT_EQ(tree.mid.GetChildren(), (std::set<BaseStatistik*>{&tree.leafA, &tree.leafB}));
    // Mid reads its children again: 7 + 1 gives 8, without the 5 of the destroyed level.
    tree.leafB.ChangeValue(L"TIME", 1, StatistikChangeType::INCREMENT, true);
    EXPECT_EQ(tree.mid.GetValue(L"TIME"), 8);

    // The copy becomes another child of root but takes none of mid's children, so destroying it
    // leaves mid's leaves linked.
    auto category = std::make_unique<BaseStatistik>(tree.mid);
    BaseStatistik level;
    level.SetParent(category.get());
    // Here the child outlives its parent. Its parent pointer has to be cleared, or the next change
    // would be forwarded to an object that is gone.
    category.reset();
    EXPECT_EQ(level.GetParent(), nullptr);
    EXPECT_EQ(tree.mid.GetChildren(), (std::set<BaseStatistik*>{&tree.leafA, &tree.leafB}));
    level.ChangeValue(L"TIME", 3, StatistikChangeType::INCREMENT, true);
    EXPECT_EQ(Describe(level.GetPendingChanges()), (std::vector<std::wstring>{L"TIME INCREMENT 3"}));
}
