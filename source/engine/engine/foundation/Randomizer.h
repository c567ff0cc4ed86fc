#pragma once

#include <cstdint>

namespace Engine::MyMath {

// A source of 32-bit random numbers with range draws on top.
class Randomizer {
public:
    virtual ~Randomizer() = default;

    virtual void Seed(const std::uint32_t& seed) = 0;
    virtual std::uint32_t Next() = 0;

    std::uint32_t GetMaxValue() const { return m_maxValue; }

    // Equal bounds give first without drawing. Otherwise the result lies in [first, second)
    // when first < second and in (second, first] when first > second: a draw that lands on
    // second (or outside the bounds) is drawn again. An index among k items is
    // RandomRange(0u, k).
    std::uint32_t RandomRange(std::uint32_t first, std::uint32_t second);
    // Equal bounds give first without drawing; otherwise a value between the bounds, both
    // included.
    float RandomRange(float first, float second);
    double RandomRange(double first, double second);

protected:
    explicit Randomizer(std::uint32_t maxValue)
        : m_maxValue(maxValue)
    {
    }

private:
    std::uint32_t m_maxValue;
};

// Marsaglia's KISS: a linear congruential, a xorshift and a multiply-with-carry generator
// summed. The engine never seeds its instances, so every run draws the same sequences; from
// the all-zero state only the congruential part moves (12345, 852669150, ...).
class RandomizerKISS : public Randomizer {
public:
    RandomizerKISS();

    // A seed of 0 counts as 1.
    void Seed(const std::uint32_t& seed) override;
    std::uint32_t Next() override;

private:
    std::uint32_t m_x = 0;
    std::uint32_t m_y = 0;
    std::uint32_t m_z = 0;
    std::uint32_t m_carry = 0;
};

// The geometry's generator (random points in polygons), created on first use.
RandomizerKISS& GetRandomizer();

// The generator the tiles and levels share (deal, animation variation, shuffles, the
// opponent): one process-wide instance, created on first use with its whole state zero, so that
// unseeded its first value is 12345; the game seeds it at every level start. Update path only.
RandomizerKISS& GetTileRandomizer();
// Puts the shared tile generator back to its first-use state, so that a test can repeat the
// numbers the tiles draw.
void ResetTileRandomizer();

} // namespace Engine::MyMath
