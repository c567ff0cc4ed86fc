// The seed of the level's generators: read from VERDALUNE_SEED or taken from the clock, and the
// same deal for the same seed.
#include "mahjongg/level/LevelRandom.h"

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Randomizer.h"
#include "mahjongg/level/ClassicLevelTestData.h"
#include "support/LogLines.h"

namespace LevelRandomTests {

using ClassicTest::ClassicFixture;
using ClassicTest::Tile;

// Handed to SeedLevelStart as the source of its log lines. With constinit it is initialised at
// compile time and does not depend on the order of static initialisation.
constinit Engine::LogSource s_log(L"LevelRandomTest", L"TEST");

// What the three generators give next, a few draws each.
std::vector<std::uint32_t> Draws()
{
    // Nine values, the generators taking turns in a fixed order, so one vector comparison covers
    // all three. Each call moves the generators on, so a caller must seed again before it compares
    // two results.
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < 3; ++i) {
        draws.push_back(Engine::MyMath::GetTileRandomizer().Next());
        draws.push_back(static_cast<std::uint32_t>(std::rand()));
        draws.push_back(Mahjongg::ShuffleRandom()());
    }
    return draws;
}

// VERDALUNE_SEED as the test sets it, and as it was afterwards.
class SeedVariable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied into a string, because the pointer getenv returns may become invalid
        // once a test calls setenv.
        if (const char* value = std::getenv(Mahjongg::kSeedVariable))
            m_saved = value;
    }
    void TearDown() override
    {
        // Runs after a failed assertion too, so a test's value does not leak into later ones. A
        // variable that was unset is unset again rather than left as an empty string.
        if (m_saved)
            setenv(Mahjongg::kSeedVariable, m_saved->c_str(), 1);
        else
            unsetenv(Mahjongg::kSeedVariable);
    }

private:
    // No value means the variable was unset; an empty string means it was set to nothing.
    std::optional<std::string> m_saved;
};

TEST(LevelRandom, ReadsASeedOfDecimalDigitsUpTo32Bits)
{
    // 4294967295 is the largest 32-bit value and still a seed, one more is not, and the twenty
    // nines do not even fit 64 bits. Leading zeros are accepted, but a sign, a space, a trailing
    // letter or an empty text makes the whole text invalid instead of being skipped.
    struct {
        const char* text;
        std::optional<std::uint32_t> seed;
    } cases[] = {
        {"7", 7u},         {"0", 0u},     {"007", 7u}, {"4294967295", 4294967295u}, {"4294967296", std::nullopt},
        {"99999999999999999999", std::nullopt},       {"-1", std::nullopt},        {"+1", std::nullopt},
        {" 7", std::nullopt}, {"7x", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Mahjongg::ReadSeed(c.text), c.seed);
    }
}

TEST(LevelRandom, TheSameSeedDrawsTheSameNumbersAndZeroIsTheUnseededState)
{
    // Seed 8 comes between the two runs of seed 7, so the second run can only match if seeding
    // resets all three generators from wherever they were.
    Mahjongg::SeedLevelRandom(7);
    const std::vector<std::uint32_t> seven = Draws();
    Mahjongg::SeedLevelRandom(8);
    EXPECT_NE(Draws(), seven);
    Mahjongg::SeedLevelRandom(7);
    EXPECT_EQ(Draws(), seven);

    // Seed 0: the tile generator's all-zero words and the runtime's first sequence.
    std::srand(1);
    // By the C standard, rand without any srand behaves as after srand(1), so this is the first
    // number of an unseeded program. Seeding with 0 below has to bring the sequence back to its
    // start, although one number has been drawn here.
    const int runtimeFirst = std::rand();
    Mahjongg::SeedLevelRandom(0);
    EXPECT_EQ(Engine::MyMath::GetTileRandomizer().Next(), 12345u);
    EXPECT_EQ(std::rand(), runtimeFirst);
}

TEST(LevelRandom, TheClockGivesEveryCallAnotherSeed)
{
    std::set<std::uint32_t> seeds;
    // The set drops duplicates, so ten entries remain only if ten calls in quick succession all
    // differ.
    for (int i = 0; i < 10; ++i)
        seeds.insert(Mahjongg::ClockSeed());
    EXPECT_EQ(seeds.size(), 10u);
}

// A board whose kinds the deal chooses: the same seed deals it alike, another seed otherwise.
TEST(LevelRandom, TheSeedDecidesTheDeal)
{
    // Each deal gets a fixture of its own, so nothing but the seed can differ. The twelve tiles
    // form two rows of six, two units apart: tile 7 lies at (2, 2). They name no kind, which
    // leaves the choice to the deal.
    const auto deal = [](std::uint32_t seed) {
        ClassicFixture fixture;
        std::wstring board;
        for (int i = 0; i < 12; ++i)
            board += Tile(static_cast<float>(2 * (i % 6)), static_cast<float>(2 * (i / 6)), 0, nullptr);
        // Seeded directly before the level is built, since building it draws the kinds.
        Mahjongg::SeedLevelRandom(seed);
        fixture.Make(board);
        std::wstring kinds;
        // Kinds in tile order, with a space after each so that neighbouring names cannot run
        // together.
        for (const auto& tile : fixture.level->GetTiles())
            kinds += tile->GetTypName() + L" ";
        return kinds;
    };
    const std::wstring first = deal(1);
    EXPECT_EQ(deal(1), first);
    std::set<std::wstring> deals;
    // Two seeds may happen to deal alike, so the test asks only that eight seeds do not all give
    // one deal.
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
        deals.insert(deal(seed));
    EXPECT_GT(deals.size(), 1u);
}

TEST_F(SeedVariable, TheLevelStartSeedsFromTheVariableElseFromTheClockAndLogsTheSeed)
{
    // A case without a seed takes it from the clock. Its value cannot be known beforehand, so only
    // the log line is checked against the returned number. An empty variable counts as unset and
    // brings no warning; only a text that cannot be read does.
    struct {
        const char* name;
        const char* value;  // null: unset
        std::optional<std::uint32_t> seed;
        const wchar_t* warning;
    } cases[] = {
        {"a seed", "7", 7u, nullptr},
        {"seed 0", "0", 0u, nullptr},
        {"unset", nullptr, std::nullopt, nullptr},
        {"empty", "", std::nullopt, nullptr},
        {"no number", "seven", std::nullopt,
         L"Mahjongg::Test::Start VERDALUNE_SEED \"seven\" is no number from 0 to 4294967295: the seed comes from the clock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value != nullptr)
            setenv(Mahjongg::kSeedVariable, c.value, 1);
        else
            unsetenv(Mahjongg::kSeedVariable);
        Engine::LogCapture capture;
        const std::uint32_t seed = Mahjongg::SeedLevelStart(s_log, L"Mahjongg::Test::Start");
        if (c.seed) {
            EXPECT_EQ(seed, *c.seed);
        }
        std::vector<std::wstring> expected;
        // The warning must come before the line with the seed, and no other message may appear.
        if (c.warning != nullptr)
            expected.push_back(c.warning);
        expected.push_back(L"Mahjongg::Test::Start seed " + std::to_wstring(seed) +
                           (c.seed ? std::wstring(L" from VERDALUNE_SEED") : std::wstring(L" from the clock")));
        EXPECT_EQ(TestSupport::LogMessages(capture), expected);
        // Drawn before anything is seeded again, so these numbers come from the state
        // SeedLevelStart left behind.
        const std::vector<std::uint32_t> drawn = Draws();
        Mahjongg::SeedLevelRandom(seed);
        EXPECT_EQ(Draws(), drawn) << "the generators were seeded with the seed logged";
    }
}

} // namespace LevelRandomTests
