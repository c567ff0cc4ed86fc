#include "engine/engine/foundation/Randomizer.h"

#include <algorithm>

namespace Engine::MyMath {

std::uint32_t Randomizer::RandomRange(std::uint32_t first, std::uint32_t second)
{
    if (first == second)
        return first;
    const std::uint32_t low = std::min(first, second);
    const std::uint32_t high = std::max(first, second);
    const std::uint32_t bucket = m_maxValue / (high - low);
    for (;;) {
        const std::uint32_t result = low + Next() / bucket;
        // For spans above about 2^16 the bucket division can overshoot the upper bound (and
        // the sum wrap); those draws are repeated like a hit on second.
        if (result != second && result >= low && result <= high)
            return result;
    }
}

float Randomizer::RandomRange(float first, float second)
{
    if (first == second)
        return first;
    const float low = std::min(first, second);
    const float high = std::max(first, second);
    return low + static_cast<float>(Next()) / (static_cast<float>(m_maxValue) / (high - low));
}

double Randomizer::RandomRange(double first, double second)
{
    if (first == second)
        return first;
    const double low = std::min(first, second);
    const double high = std::max(first, second);
    return low + static_cast<double>(Next()) / (static_cast<double>(m_maxValue) / (high - low));
}

RandomizerKISS::RandomizerKISS()
    : Randomizer(0xFFFFFFFFu)
{
}

void RandomizerKISS::Seed(const std::uint32_t& seed)
{
    m_x = seed != 0 ? seed : 1;
    m_y = 362436000u;
    m_z = 521288629u;
    m_carry = 7654321u;
}

std::uint32_t RandomizerKISS::Next()
{
    m_x = 69069u * m_x + 12345u;
    m_y ^= m_y << 13;
    m_y ^= m_y >> 17;
    m_y ^= m_y << 5;
    const std::uint64_t product = 698769069ull * m_z + m_carry;
    m_z = static_cast<std::uint32_t>(product);
    m_carry = static_cast<std::uint32_t>(product >> 32);
    return m_x + m_y + m_z;
}

RandomizerKISS& GetRandomizer()
{
    static RandomizerKISS randomizer;
    return randomizer;
}

RandomizerKISS& GetTileRandomizer()
{
    static RandomizerKISS randomizer;
    return randomizer;
}

void ResetTileRandomizer()
{
    GetTileRandomizer() = RandomizerKISS();
}

} // namespace Engine::MyMath
