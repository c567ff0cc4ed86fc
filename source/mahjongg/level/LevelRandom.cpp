/*
 * Supplies the random numbers of a level start. SeedLevelStart takes the seed from the environment
 * through ReadSeed, or else from ClockSeed, hands it to SeedLevelRandom and logs it, so that a
 * logged number set as the variable starts the same random sequences again. The three generators
 * are state of the whole process, so each seeding restarts the draws of everything that shares
 * them.
 */
#include "mahjongg/level/LevelRandom.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/foundation/StringUtils.h"

namespace Mahjongg {
namespace {

// Of a value that names no seed, the log shows this much.
constexpr std::size_t kLoggedSeedText = 64;

} // namespace

std::mt19937& ShuffleRandom()
{
    // One for the process: the update path may move from one worker thread to another.
    static std::mt19937 s_engine;
    return s_engine;
}

std::optional<std::uint32_t> ReadSeed(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so value is below 2^32 before the next multiplication and the
        // 64-bit product cannot overflow: 4294967295 passes, 4294967296 is refused. Leading zeros
        // do no harm: 007 gives 7.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::uint32_t ClockSeed()
{
    static std::atomic<std::uint64_t> s_calls{0};
    const auto now = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // SplitMix64's finaliser: every bit of the clock and the count reaches the 32 bits kept.
    std::uint64_t z = now + 0x9E3779B97F4A7C15ull * (s_calls.fetch_add(1, std::memory_order_relaxed) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z ^ (z >> 32));
}

void SeedLevelRandom(std::uint32_t seed)
{
    if (seed == 0)
        Engine::MyMath::ResetTileRandomizer();
    else
        Engine::MyMath::GetTileRandomizer().Seed(seed);
    std::srand(seed == 0 ? 1u : seed);
    // For std::mt19937, 0 is a seed like any other, so the shuffles need no special case.
    ShuffleRandom().seed(seed);
}

std::uint32_t SeedLevelStart(const Engine::LogSource& log, const wchar_t* function)
{
    const char* text = std::getenv(kSeedVariable);
    std::optional<std::uint32_t> fixed;
    if (text != nullptr && *text != '\0') {
        fixed = ReadSeed(text);
        if (!fixed && log.IsEnabled(Engine::LogSeverity::WARN, Engine::LogLevel::L0))
            Engine::Log(log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
                << function << L" " << kSeedVariable << L" \""
                << Engine::ToWideString(std::string_view(text).substr(0, kLoggedSeedText))
                << L"\" is no number from 0 to 4294967295: the seed comes from the clock";
    }
    // Tests whether a seed was read, not its value: a fixed seed of 0 is used as 0 and does not
    // fall back to the clock.
    const std::uint32_t seed = fixed ? *fixed : ClockSeed();
    SeedLevelRandom(seed);
    if (log.IsEnabled(Engine::LogSeverity::INFO, Engine::LogLevel::L0))
        Engine::Log(log, Engine::LogSeverity::INFO, Engine::LogLevel::L0).Get()
            << function << L" seed " << seed << (fixed ? L" from VERDALUNE_SEED" : L" from the clock");
    return seed;
}

} // namespace Mahjongg
