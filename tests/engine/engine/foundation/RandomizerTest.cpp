#include "engine/engine/foundation/Randomizer.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Engine::MyMath::RandomizerKISS;

// Replays fixed numbers through the range draws.
class ScriptedRandomizer : public Engine::MyMath::Randomizer {
public:
    explicit ScriptedRandomizer(std::vector<std::uint32_t> numbers)
        : Randomizer(0xFFFFFFFFu)
        , m_numbers(std::move(numbers))
    {
    }
    void Seed(const std::uint32_t&) override {}
    std::uint32_t Next() override { return m_numbers.at(m_drawn++); }
    size_t Drawn() const { return m_drawn; }

private:
    std::vector<std::uint32_t> m_numbers;
    size_t m_drawn = 0;
};

std::vector<std::uint32_t> Draw(RandomizerKISS& randomizer, int count)
{
    std::vector<std::uint32_t> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back(randomizer.Next());
    return numbers;
}

TEST(RandomizerKISS, SequencesFollowTheKissRecurrence)
{
    // Unseeded, only x = 69069 x + 12345 moves.
    RandomizerKISS unseeded;
    EXPECT_EQ(Draw(unseeded, 4), (std::vector<std::uint32_t>{12345u, 852669150u, 413970943u, 961784940u}));

    // Seeded with 1: x = 1, y = 362436000, z = 521288629, c = 7654321, all three parts move.
    const std::vector<std::uint32_t> seededWithOne{552867295u, 3428819307u, 443565407u};
    RandomizerKISS seeded;
    seeded.Seed(1);
    EXPECT_EQ(Draw(seeded, 3), seededWithOne);
    RandomizerKISS seededWithZero;
    seededWithZero.Seed(0);
    EXPECT_EQ(Draw(seededWithZero, 3), seededWithOne);
    // Seeding restarts the sequence.
    seeded.Seed(12345);
    EXPECT_EQ(seeded.Next(), 1405455031u);

    EXPECT_EQ(unseeded.GetMaxValue(), 0xFFFFFFFFu);
}

TEST(RandomizerKISS, TheGeometryGeneratorIsOneInstance)
{
    EXPECT_EQ(&Engine::MyMath::GetRandomizer(), &Engine::MyMath::GetRandomizer());
}

TEST(RandomizerKISS, TheTileGeneratorStartsUnseededAndResets)
{
    RandomizerKISS& tiles = Engine::MyMath::GetTileRandomizer();
    EXPECT_EQ(&tiles, &Engine::MyMath::GetTileRandomizer());
    EXPECT_NE(&tiles, &Engine::MyMath::GetRandomizer());
    Engine::MyMath::ResetTileRandomizer();
    EXPECT_EQ(tiles.Next(), 12345u);
    EXPECT_EQ(tiles.Next(), 852669150u);
    Engine::MyMath::ResetTileRandomizer();
    // min + next / (max / (high - low)) with next = 12345.
    EXPECT_FLOAT_EQ(tiles.RandomRange(0.1f, 0.5f), 0.1f + 12345.0f / (4294967295.0f / 0.4f));
    Engine::MyMath::ResetTileRandomizer();
}

TEST(Randomizer, UnsignedRangeExcludesTheSecondBound)
{
    struct Case {
        const char* name;
        std::uint32_t first, second;
        std::vector<std::uint32_t> numbers;
        std::uint32_t result;
        size_t drawn;
    };
    const std::uint32_t max = 0xFFFFFFFFu;
    const Case cases[] = {
        {"equal bounds draw nothing", 7, 7, {}, 7, 0},
        {"lowest", 0, 3, {0}, 0, 1},
        {"scaled", 0, 3, {max / 3 * 2}, 2, 1},
        {"hitting second draws again", 0, 3, {max, 5}, 0, 2},
        {"offset by the lower bound", 10, 13, {max / 3}, 11, 1},
        {"reversed bounds: hitting second draws again", 3, 0, {0, max}, 3, 2},
        {"reversed bounds", 3, 0, {max / 3}, 1, 1},
        // 100000 buckets of 42949 leave a remainder: the top numbers would overshoot by one.
        {"overshoot draws again", 0, 100000, {max, 42949}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRandomizer randomizer(c.numbers);
        EXPECT_EQ(randomizer.RandomRange(c.first, c.second), c.result);
        EXPECT_EQ(randomizer.Drawn(), c.drawn);
    }

    RandomizerKISS kiss;
    for (int i = 0; i < 200; ++i) {
        const std::uint32_t up = kiss.RandomRange(0u, 3u);
        EXPECT_LT(up, 3u);
        const std::uint32_t down = kiss.RandomRange(3u, 0u);
        EXPECT_GE(down, 1u);
        EXPECT_LE(down, 3u);
    }
}

TEST(Randomizer, FloatAndDoubleRanges)
{
    ScriptedRandomizer randomizer({0, 0xFFFFFFFFu, 0x80000000u, 0x40000000u});
    EXPECT_EQ(randomizer.RandomRange(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(randomizer.Drawn(), 0u);
    EXPECT_FLOAT_EQ(randomizer.RandomRange(1.0f, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(randomizer.RandomRange(3.0f, 1.0f), 3.0f); // the upper bound is reachable
    EXPECT_FLOAT_EQ(randomizer.RandomRange(-1.0f, 1.0f), 0.0f);
    EXPECT_NEAR(randomizer.RandomRange(0.0, 8.0), 2.0, 1e-8);
    EXPECT_EQ(randomizer.RandomRange(-4.0, -4.0), -4.0);
}

} // namespace
