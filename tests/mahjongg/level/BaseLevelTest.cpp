/*
 * Checks the common level rules: combos and their multiplier, removing and selecting tiles, the
 * hint's blinking, and the shuffling of tiles with the paths they fly. Each test builds a fixture,
 * changes its options or description where needed, and only then makes the level from it. Results
 * are read in up to three places: the level itself, the statistics in the fixture's description,
 * and the signals gathered by a listener. The shuffle tests compare places before and after, so
 * they hold whatever order the random deal gives.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/SigSlot.h"
#include "mahjongg/level/LevelTestData.h"
#include "mahjongg/tiles/MahjonggPropertys.h"

namespace {

using LevelTest::LevelFixture;
using Mahjongg::BaseLevel;
using Mahjongg::Stein;
using Mahjongg::SteinTyp;

// What the level's combo and pair signals carried.
struct Listener : SigSlot::has_slots {
    // Only signals sent after this point are recorded, so a listener is made right after its level
    // and before the calls under test. Being declared later, it is also destroyed first, and its
    // base class then drops the connections.
    explicit Listener(BaseLevel& level)
    {
        level.ComboMultiplierChanged.connect(this, &Listener::onMultiplier);
        level.ComboLengthChanged.connect(this, &Listener::onLength);
        level.ComboBroken.connect(this, &Listener::onBroken);
        level.PairRemoved.connect(this, &Listener::onPair);
    }
    int onMultiplier(float multiplier, std::uint32_t length)
    {
        multipliers.emplace_back(multiplier, length);
        return 0;
    }
    int onLength(std::uint32_t length)
    {
        lengths.push_back(length);
        return 0;
    }
    int onBroken(float multiplier, std::uint32_t length)
    {
        broken.emplace_back(multiplier, length);
        return 0;
    }
    // The raw pointers are kept for comparing addresses; the test's own shared pointers keep the
    // tiles alive.
    int onPair(Stein* a, Stein* b)
    {
        pairs.emplace_back(a, b);
        return 0;
    }

    std::vector<std::pair<float, std::uint32_t>> multipliers;
    std::vector<std::uint32_t> lengths;
    std::vector<std::pair<float, std::uint32_t>> broken;
    std::vector<std::pair<Stein*, Stein*>> pairs;
};

TEST(BaseLevel, StartsWithTheOptionsValues)
{
    LevelFixture fixture;
    fixture.stones.options->GetSettings().points[Mahjongg::PointsEvent::AT_START] = 777.0;
    fixture.stones.options->GetSettings().startWaitPause = 2.5f;
    // The length is set to 9 beforehand so that the 0 expected below shows that making the level
    // resets it.
    fixture.description.comboLength = 9;
    const auto level = fixture.MakeLevel();
    EXPECT_EQ(level->GetPoints(), 777.0);
    EXPECT_EQ(level->GetStartWait(), 2.5f);
    EXPECT_FLOAT_EQ(level->GetBlinkPeriod(), 0.76f);
    EXPECT_EQ(level->GetState(), Mahjongg::LevelState::PLAYING);
    EXPECT_EQ(level->GetMixTimeLeft(), -1.0f);
    EXPECT_EQ(level->GetComboMultiplier(), 1.0f);
    EXPECT_EQ(fixture.description.comboLength, 0u);
    EXPECT_FALSE(level->IsFinished());
    // Needing a mix is a pause in play and not an end, so the level is not finished until the
    // state becomes LOST.
    level->SetState(Mahjongg::LevelState::MIX_NEEDED);
    EXPECT_FALSE(level->IsFinished());
    level->SetState(Mahjongg::LevelState::LOST);
    EXPECT_TRUE(level->IsFinished());
}

TEST(BaseLevel, ComboMultiplierFollowsTheOptions)
{
    struct Step {
        std::uint32_t count;
        float multiplier;
    };
    struct {
        const char* name;
        std::uint32_t startAt;
        std::uint32_t endAt;
        float maximum;
        std::vector<Step> steps;
        // This counts changes of the multiplier, not calls. With start 2, end 6 and maximum 3, the
        // lengths 2, 3, 4, 6 and 8 give 1, 1.5, 2, 3 and 3: five calls but three changes. Between
        // start and end the value rises evenly, so length 3 gives 1 + (3 - 2) / (6 - 2) x (3 - 1)
        // = 1.5.
        std::size_t multiplierSignals;
    } cases[] = {
        {"defaults", 0, 0, 1.0f, {{1, 1.0f}, {1, 1.0f}, {1, 1.0f}}, 0},
        {"3 and 3 with 2", 3, 3, 2.0f, {{1, 1.0f}, {1, 1.0f}, {1, 2.0f}, {1, 2.0f}}, 1},
        {"2, 6 and 3", 2, 6, 3.0f, {{2, 1.0f}, {1, 1.5f}, {1, 2.0f}, {2, 3.0f}, {2, 3.0f}}, 3},
        // An end below the start counts as the start.
        {"end below start", 4, 2, 3.0f, {{1, 1.0f}, {2, 1.0f}, {1, 3.0f}, {5, 3.0f}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelFixture fixture;
        auto& settings = fixture.stones.options->GetSettings();
        settings.comboStartAt = c.startAt;
        settings.comboEndAt = c.endAt;
        settings.maxComboMultiplier = c.maximum;
        const auto level = fixture.MakeLevel();
        Listener listener(*level);
        std::uint32_t length = 0;
        for (const Step& step : c.steps) {
            std::uint32_t count = step.count;
            level->ContinueCombo(count);
            length += step.count;
            EXPECT_FLOAT_EQ(level->GetComboMultiplier(), step.multiplier) << "at length " << length;
        }
        EXPECT_EQ(listener.multipliers.size(), c.multiplierSignals);
        // There is one length signal per call even when the call adds 2 at once, and the last one
        // carries the running total.
        EXPECT_EQ(listener.lengths.size(), c.steps.size());
        EXPECT_EQ(listener.lengths.back(), length);
        // All the calls extend a single combo, so the start is counted once however many steps the
        // case has.
        EXPECT_EQ(fixture.Statistic(L"COMBOS_STARTED"), 1.0);
        EXPECT_EQ(fixture.Statistic(L"MAX_COMBO_LENGTH"), static_cast<double>(length));

        level->BreakCombo();
        // The signal carries the multiplier and length the combo had before it was reset, while
        // the level and the description already read 1 and 0 afterwards. The assertion stops the
        // test here if nothing arrived, since the next lines index the list.
        ASSERT_EQ(listener.broken.size(), 1u);
        EXPECT_FLOAT_EQ(listener.broken[0].first, c.steps.back().multiplier);
        EXPECT_EQ(listener.broken[0].second, length);
        EXPECT_EQ(fixture.Statistic(L"COMBOS_BROKEN"), 1.0);
        EXPECT_EQ(level->GetComboMultiplier(), 1.0f);
        EXPECT_EQ(fixture.description.comboLength, 0u);
    }
}

TEST(BaseLevel, BreakingAnEmptyComboDoesNothing)
{
    LevelFixture fixture;
    const auto level = fixture.MakeLevel();
    Listener listener(*level);
    level->BreakCombo();
    EXPECT_TRUE(listener.broken.empty());
    // Asking whether the value exists is stricter than comparing it with 0: the counter must not
    // even have been created.
    EXPECT_FALSE(fixture.description.statistics->HasValue(L"COMBOS_BROKEN"));
}

TEST(BaseLevel, StatisticsAreSkippedWithoutAStatisticsObject)
{
    // The false argument leaves the description without statistics. The combo must still send its
    // signals; only the counting drops out.
    LevelFixture fixture(false);
    const auto level = fixture.MakeLevel();
    Listener listener(*level);
    std::uint32_t one = 1;
    level->ContinueCombo(one);
    level->BreakCombo();
    EXPECT_EQ(listener.lengths, std::vector<std::uint32_t>{1});
    EXPECT_EQ(listener.broken.size(), 1u);
}

TEST(BaseLevel, RemovingABonusAndANormalTileCountsBothRoles)
{
    LevelFixture fixture;
    fixture.stones.options->GetSettings().maxComboMultiplier = 2.0f;
    fixture.stones.options->GetSettings().comboStartAt = 1;
    // With start and end both at 1, a single step of the combo already brings the multiplier to
    // its maximum of 2.
    fixture.stones.options->GetSettings().comboEndAt = 1;
    const auto level = fixture.MakeLevel();
    Listener listener(*level);
    const auto bonus = fixture.Tile(0, 0, 0, L"K", SteinTyp::BONUS);
    const auto normal = fixture.Tile(4, 0, 0, L"K", SteinTyp::NORMAL);
    std::uint32_t one = 1;
    level->ContinueCombo(one);
    // The points are taken after the combo step, so that the difference below comes from the
    // removal alone.
    const double before = level->GetPoints();

    level->RemovePair(bonus.get(), normal.get());
    EXPECT_TRUE(bonus->IsRemoved());
    EXPECT_TRUE(normal->IsRemoved());
    // The bonus tile is worth 50 and the normal one 10; the multiplier applies to both, which
    // gives 120.
    EXPECT_DOUBLE_EQ(level->GetPoints() - before, 2.0 * (50.0 + 10.0));
    EXPECT_EQ(fixture.Statistic(L"PAIRS_REMOVED"), 1.0);
    EXPECT_EQ(fixture.Statistic(L"BONUS_STONES_REMOVED"), 1.0);
    EXPECT_EQ(fixture.Statistic(L"NORMAL_STONES_REMOVED"), 1.0);
    ASSERT_EQ(listener.pairs.size(), 1u);
    EXPECT_EQ(listener.pairs[0], std::make_pair(bonus.get(), normal.get()));
    // The pair flies off: its chains run.
    EXPECT_GT(bonus->GetChain().GetTotal(), 0.0f);

    // With one tile missing the call must do nothing: no second signal, and the pair counter stays
    // at 1.
    level->RemovePair(nullptr, normal.get());
    EXPECT_EQ(listener.pairs.size(), 1u);
    EXPECT_EQ(fixture.Statistic(L"PAIRS_REMOVED"), 1.0);
}

TEST(BaseLevel, SelectionMovesTheFlag)
{
    LevelFixture fixture;
    const auto level = fixture.MakeLevel();
    const auto a = fixture.Tile(0, 0, 0);
    const auto b = fixture.Tile(1, 0, 0);
    level->SelectStein(a.get());
    EXPECT_TRUE(a->IsSelected());
    // The second selection has to clear the first tile's flag itself, as no call deselects it in
    // between.
    level->SelectStein(b.get());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    level->SelectStein(nullptr);
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(level->GetSelected(), nullptr);
}

TEST(BaseLevel, HintBlinksDarkFirstThenRises)
{
    LevelFixture fixture;
    const auto level = fixture.MakeLevel();
    // 2.28 s is three blink periods of 0.76 s. The 76 frames of 0.01 s below cover the first of
    // them and leave 1.52 s on the timer.
    level->SetHintTimer(2.28f);
    double step = 0.01;
    std::vector<float> values;
    for (int frame = 1; frame <= 76; ++frame) {
        level->Update(step);
        values.push_back(level->GetBlinkValue());
    }
    // Dark for the first 0.1 s (the last frame there sits on the edge).
    for (int frame = 0; frame < 9; ++frame)
        EXPECT_EQ(values[frame], 0.0f) << "frame " << frame + 1;
    // Then a rise to the plateau, which holds, and a fall.
    EXPECT_GT(values[11], 0.0f);
    // Entry n holds the value after (n + 1) x 0.01 s, so these samples lie at 0.12, 0.21, 0.41,
    // 0.51 and 0.75 s of the period.
    EXPECT_GT(values[20], values[11]);
    EXPECT_NEAR(values[40], 1.0f, 0.05f);
    EXPECT_EQ(values[40], values[50]);
    EXPECT_LT(values[74], values[50]);
    EXPECT_EQ(level->updateTimeCalls, 76);

    // Once the timer is used up the value is 0.
    double rest = 5.0;
    // Five seconds is more than the 1.52 s left, so this one update runs past the end of the
    // timer. The level still passes on the full 5 s and not just the remainder.
    level->Update(rest);
    EXPECT_EQ(level->GetBlinkValue(), 0.0f);
    EXPECT_EQ(level->lastElapsed, 5.0);
}

// The final poses of the tiles, as a set.
std::multiset<std::tuple<float, float, float>> Places(const std::vector<std::shared_ptr<Stein>>& tiles)
{
    // A multiset forgets which tile stands where but keeps tiles that share a place, so two
    // results are equal exactly when the same places are filled equally often.
    std::multiset<std::tuple<float, float, float>> places;
    for (const auto& tile : tiles)
        places.emplace(tile->GetFinalPose().x, tile->GetFinalPose().y, tile->GetFinalPose().ebene);
    return places;
}

TEST(BaseLevel, ShufflePairsEveryTileWithAPartnerOnTheNextPlace)
{
    struct {
        const char* name;
        std::vector<const wchar_t*> kinds;
        std::size_t pairs;
    } cases[] = {
        {"three pairs", {L"K", L"ONE", L"TWO", L"TWO", L"K", L"ONE"}, 3},
        {"odd count", {L"K", L"ONE", L"TWO", L"K", L"ONE"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelFixture fixture;
        const auto level = fixture.MakeLevel();
        for (std::size_t i = 0; i < c.kinds.size(); ++i)
            fixture.Tile(static_cast<float>(i), 0, 0, c.kinds[i]);
        const auto before = Places(fixture.tiles);
        BaseLevel::TileList list = fixture.List();
        float start = 1.5f;
        float scale = 1.0f;
        bool randomOnly = false;
        // The returned value is the time at which the shuffle ends, counted on from the start
        // passed in, so it must lie after 1.5 when there are tiles to move.
        const float end = level->ShufflePositions(list, start, scale, randomOnly);
        EXPECT_GT(end, start);
        EXPECT_EQ(Places(fixture.tiles), before);
        // The places in row order (every deal priority is 0 here): each tile is followed by
        // its partner; a tile left without one stands alone.
        std::vector<Stein*> byPlace(c.kinds.size());
        // The x coordinate serves as the index. That works because the tiles were set at x = 0, 1,
        // 2 and so on in one row, and the check above has shown that the shuffle kept exactly
        // those places.
        for (const auto& tile : fixture.tiles)
            byPlace[static_cast<std::size_t>(tile->GetFinalPose().x)] = tile.get();
        std::size_t pairs = 0;
        // The bound i + 1 keeps the neighbour inside the list. A match steps over both tiles and a
        // miss over one, so a lone tile may stand anywhere: K, K, TWO, ONE, ONE matches at 0,
        // misses at 2 and matches at 3, which makes two pairs.
        for (std::size_t i = 0; i + 1 < byPlace.size();) {
            if (Stein::Matches(*byPlace[i], *byPlace[i + 1])) {
                ++pairs;
                i += 2;
            } else {
                ++i;
            }
        }
        EXPECT_EQ(pairs, c.pairs);
    }
}

TEST(BaseLevel, RandomOnlyShuffleKeepsThePlaces)
{
    LevelFixture fixture;
    const auto level = fixture.MakeLevel();
    for (int i = 0; i < 8; ++i)
        fixture.Tile(static_cast<float>(i), 0, 0, i % 2 == 0 ? L"K" : L"ONE");
    const auto before = Places(fixture.tiles);
    bool reordered = false;
    // A random order may happen to equal the old one, so up to five attempts are allowed and one
    // visible change is enough. The places are checked on every attempt.
    for (int attempt = 0; attempt < 5 && !reordered; ++attempt) {
        BaseLevel::TileList list = fixture.List();
        float start = 0.0f;
        float scale = 1.0f;
        bool randomOnly = true;
        EXPECT_GT(level->ShufflePositions(list, start, scale, randomOnly), 0.0f);
        EXPECT_EQ(Places(fixture.tiles), before);
        // The lists are compared entry by entry, so this sees a new order of the tiles in the list
        // even though the set of places stays the same.
        reordered = list != fixture.List();
    }
    EXPECT_TRUE(reordered);
}

TEST(BaseLevel, ShufflingNothingReturnsTheStart)
{
    LevelFixture fixture;
    const auto level = fixture.MakeLevel();
    BaseLevel::TileList none;
    float start = 2.0f;
    float scale = 1.0f;
    // With no tiles there is nothing to wait for, so both ways of shuffling hand back the start
    // time unchanged.
    for (bool randomOnly : {false, true})
        EXPECT_EQ(level->ShufflePositions(none, start, scale, randomOnly), 2.0f);
}

TEST(BaseLevel, AlternatePathsGoUpOverAndDown)
{
    LevelFixture fixture;
    const auto level = fixture.MakeLevel();
    const auto low = fixture.Tile(0, 0, 0);
    const auto high = fixture.Tile(3, 0, 2);
    BaseLevel::TileList list = fixture.List();
    float wait = 0.5f;
    float scale = 1.0f;
    // Waiting depends on height: a tile two layers below the highest one waits two steps of 0.5 s,
    // so upper tiles leave before those beneath them.
    const float result = level->AlternateMixPaths(list, wait, scale);
    // H = 10, d = 1: the low tile waits (2 - 0) x 0.5, rises 0.2, pauses 0.2, sets down 0.2.
    EXPECT_FLOAT_EQ(low->GetChain().GetTotal(), 1.0f + 0.2f + 0.2f + 0.2f);
    // The high tile starts at once; its pause is 0.5 x 2 + 0.2 + 0.5 x 2.
    EXPECT_FLOAT_EQ(high->GetChain().GetTotal(), 0.2f + 2.2f + 0.2f);
    // The result is the longer of the two paths, 2.6 s for the high tile against 1.6 s for the low
    // one.
    EXPECT_FLOAT_EQ(result, 2.6f);
    EXPECT_EQ(high->GetChain().GetKeys().size(), 7u);
    // The path rises and comes down again, but the final pose must still name the layer the tile
    // was given.
    EXPECT_EQ(high->GetFinalPose().ebene, 2.0f);
}

} // namespace
