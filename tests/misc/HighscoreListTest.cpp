/*
 * Checks highscore entries, the bounded sorted list that holds them, and the base class of
 * selectable values through their public calls. Nodes parsed from XML literals go in; what the
 * getters return or Save writes comes out. Two helpers flatten a node or a list into one string,
 * so that contents and order are compared together. The entry tests set up a fake clock before
 * building an entry, because an entry takes its time from the clock when it is made, or when its
 * node lacks a part of the date.
 */
#include "misc/HighscoreList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "misc/BaseHighscore.h"
#include "misc/BaseSelectValue.h"
#include "misc/BaseStatistik.h"
#include "platform/kernel/Clock.h"
#include "support/MakeNode.h"

namespace {

using Engine::XML::Node;
using Highscores = Misc::HighscoreList<Misc::BaseHighscore>;

using TestSupport::ParseNode;

// "NAME=value" for each attribute, then each child by name.
std::wstring HighscoreShape(const Node& node)
{
    // Child elements come first in the string and attributes after them, each followed by a space.
    // A child contributes its name in angle brackets and nothing of its contents.
    std::wstring shape;
    for (const Node& child : node.GetChildNodes())
        shape += L"<" + child.GetName() + L"> ";
    for (const Engine::XML::Attribute& attribute : node.GetAttributes())
        shape += attribute.GetName() + L"=" + attribute.GetText() + L" ";
    return shape;
}

std::wstring ScoresOf(const Highscores& list)
{
    // The cast below cuts fractions, so lists compared this way use whole scores. The text keeps
    // the list's own order and ends in a space, as in "b:30 c:20 a:10 ".
    std::wstring scores;
    for (const auto& entry : list.GetEntries())
        scores += entry->GetName() + L":" + std::to_wstring(static_cast<int>(entry->GetScore())) + L" ";
    return scores;
}

Platform::LocalTime LocalTimeAt(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                       std::uint16_t minute, std::uint16_t second)
{
    Platform::LocalTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    return time;
}

TEST(BaseHighscore, SavesItsLocalTimeAndTheStatisticOnlyWhenItHoldsValues)
{
    Platform::FakeClock clock;
    clock.SetLocalTime(LocalTimeAt(2014, 3, 3, 9, 5, 7));
    auto played = std::make_shared<Misc::BaseStatistik>();
    played->ChangeValue(L"PLAYED_TIME", 95.5, Misc::StatistikChangeType::SET, true);
    struct {
        const char* what;
        std::shared_ptr<Misc::BaseStatistik> statistic;
        std::wstring shape;
    } cases[] = {
        {"no statistic", nullptr,
         L"NAME=Anna SCORE=1234567.5 DAY=3 MON=3 YEAR=2014 HOUR=9 MIN=5 SEC=7 "},
        {"an empty statistic", std::make_shared<Misc::BaseStatistik>(),
         L"NAME=Anna SCORE=1234567.5 DAY=3 MON=3 YEAR=2014 HOUR=9 MIN=5 SEC=7 "},
        {"a statistic with a value", played,
         L"<STATISTIK> NAME=Anna SCORE=1234567.5 DAY=3 MON=3 YEAR=2014 HOUR=9 MIN=5 SEC=7 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Misc::BaseHighscore entry(L"Anna", 1234567.5, c.statistic);
        // The clock moves on: the entry keeps the time it was made at.
        clock.Advance(std::chrono::hours(30));
        Node saved(L"HIGHSCORE");
        entry.Save(saved);
        // By now the clock has moved 30 hours, from 3 March 09:05:07 to 4 March 15:05:07. DAY=3
        // and HOUR=9 in the shape therefore can't come from reading the clock during Save.
        EXPECT_EQ(HighscoreShape(saved), c.shape);

        const Misc::BaseHighscore loaded(saved);
        EXPECT_EQ(loaded.GetScore(), 1234567.5);
        EXPECT_EQ(loaded.GetYear(), 2014);
        EXPECT_EQ(loaded.GetSecond(), 7);
        // Loading yields a statistic object even when the node has no STATISTIK child, and a value
        // it lacks reads as 0.0.
        ASSERT_NE(loaded.GetStatistik(), nullptr);
        EXPECT_EQ(loaded.GetStatistik()->GetValue(L"PLAYED_TIME"), c.statistic ? c.statistic->GetValue(L"PLAYED_TIME") : 0.0);
        // Undoes the 30 hours, since the next case expects the same date and time in its shape.
        clock.SetLocalTime(LocalTimeAt(2014, 3, 3, 9, 5, 7));
    }
}

TEST(BaseHighscore, ANodeWithoutDateOrScoreTakesTheTimeOfLoadingAndZero)
{
    Platform::FakeClock clock;
    clock.SetLocalTime(LocalTimeAt(2021, 12, 31, 23, 59, 58));
    // DAY is the one date part present, so each missing part is filled from the clock by itself:
    // day 17 from the node, but month 12 and hour 23 from the clock.
    const Misc::BaseHighscore loaded(ParseNode(LR"(<HIGHSCORE NAME="Bert" DAY="17"/>)"));
    EXPECT_EQ(loaded.GetName(), L"Bert");
    EXPECT_EQ(loaded.GetScore(), 0.0);
    EXPECT_EQ(loaded.GetDay(), 17);
    EXPECT_EQ(loaded.GetMonth(), 12);
    EXPECT_EQ(loaded.GetYear(), 2021);
    EXPECT_EQ(loaded.GetHour(), 23);
    EXPECT_EQ(loaded.GetMinute(), 59);
    EXPECT_EQ(loaded.GetSecond(), 58);
    ASSERT_NE(loaded.GetStatistik(), nullptr);
    EXPECT_TRUE(loaded.GetStatistik()->GetValues().empty());
}

TEST(HighscoreList, KeepsTheBestInOrderOfArrivalAmongEqualScores)
{
    const auto entry = [](const wchar_t* name, double score) {
        return std::make_shared<Misc::BaseHighscore>(name, score, nullptr);
    };
    // Two rows fill the default list of five and offer a sixth entry. With scores 5 4 3 2 1, a new
    // 2 beats the last 1 and lands behind the older 2; a new 1 merely ties the last and is
    // refused.
    struct {
        const char* what;
        std::vector<std::shared_ptr<Misc::BaseHighscore>> added;
        std::wstring scores;
    } cases[] = {
        {"sorted, highest first", {entry(L"a", 10), entry(L"b", 30), entry(L"c", 20)}, L"b:30 c:20 a:10 "},
        {"equal scores keep their order", {entry(L"a", 10), entry(L"b", 10), entry(L"c", 20), entry(L"d", 10)},
         L"c:20 a:10 b:10 d:10 "},
        {"a full list drops its last for a better entry",
         {entry(L"a", 5), entry(L"b", 4), entry(L"c", 3), entry(L"d", 2), entry(L"e", 1), entry(L"f", 2)},
         L"a:5 b:4 c:3 d:2 f:2 "},
        {"an entry that only ties the last is dropped",
         {entry(L"a", 5), entry(L"b", 4), entry(L"c", 3), entry(L"d", 2), entry(L"e", 1), entry(L"f", 1)},
         L"a:5 b:4 c:3 d:2 e:1 "},
        {"an empty pointer is ignored", {entry(L"a", 5), nullptr}, L"a:5 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Highscores list;
        for (const auto& added : c.added)
            list.AddHighscore(added);
        EXPECT_EQ(ScoresOf(list), c.scores);
    }
}

TEST(HighscoreList, LoadsSortedAndCutAndSavesBestFirst)
{
    Highscores list(3);
    list.AddHighscore(std::make_shared<Misc::BaseHighscore>(L"old", 99, nullptr));
    // Loading replaces the contents: "old" would lead with 99 but is gone. The OTHER element is
    // skipped in spite of its 50, and of the scores 1, 4, 3, 4 the limit of three cuts the 1.
    list.Load(ParseNode(LR"(<HIGHSCORES><HIGHSCORE NAME="a" SCORE="1"/><OTHER NAME="x" SCORE="50"/>)"
                        LR"(<HIGHSCORE NAME="b" SCORE="4"/><HIGHSCORE NAME="c" SCORE="3"/>)"
                        LR"(<HIGHSCORE NAME="d" SCORE="4"/></HIGHSCORES>)"));
    EXPECT_EQ(ScoresOf(list), L"b:4 d:4 c:3 ");
    EXPECT_EQ(list.GetHighscore(2)->GetName(), L"c");
    // An index equal to the count gives null rather than failing.
    EXPECT_EQ(list.GetHighscore(3), nullptr);

    Node saved(L"HIGHSCORES");
    list.Save(saved);
    std::wstring names;
    for (const Node& child : saved.GetChildNodes())
        names += child.GetName() + L":" + child.FindAttribute(L"NAME")->GetText() + L" ";
    EXPECT_EQ(names, L"HIGHSCORE:b HIGHSCORE:d HIGHSCORE:c ");

    const auto copy = list.Clone();
    EXPECT_EQ(copy->GetMaxCount(), 3u);
    // The clone shares the entries but has its own list of them, so clearing the original leaves
    // the clone's three in place.
    EXPECT_EQ(copy->GetHighscore(0), list.GetHighscore(0));
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(copy->GetCount(), 3u);
}

// The smallest concrete select value: it keeps one attribute, so a test can see that Load passes
// the node on to LoadData.
class PlainSelectValue : public Misc::BaseSelectValue {
public:
    void LoadData(const Node& node) override { node.GetAttribute(data, L"PICTURE"); }
    void OnSelected() override {}
    void OnDeselected() override {}

    std::wstring data;
};

TEST(BaseSelectValue, SortsByCreationUnlessTheNodeSaysOtherwise)
{
    PlainSelectValue first;
    PlainSelectValue second;
    EXPECT_EQ(first.GetName(), std::to_wstring(first.GetID()));
    EXPECT_EQ(first.GetSortId(), first.GetID());
    EXPECT_LT(first.GetSortId(), second.GetSortId());
    EXPECT_FALSE(first.IsSelected());
    EXPECT_TRUE(first.IsSelectable());

    // With neither NAME nor SORT_ID in the node, Load returns false, yet PICTURE is still read and
    // the sort id stays the object's id.
    EXPECT_FALSE(first.Load(ParseNode(LR"(<BACKGROUND PICTURE="sea.png"/>)")));
    EXPECT_EQ(first.GetSortId(), first.GetID());
    EXPECT_EQ(first.data, L"sea.png");

    EXPECT_TRUE(second.Load(ParseNode(LR"(<BACKGROUND NAME="SEA" SORT_ID="7"/>)")));
    EXPECT_EQ(second.GetName(), L"SEA");
    EXPECT_EQ(second.GetSortId(), 7);
}

} // namespace
