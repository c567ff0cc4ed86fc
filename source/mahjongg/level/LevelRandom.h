#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string_view>

namespace Engine {
class LogSource;
}

namespace Mahjongg {

// The environment variable that fixes the seed of every level start, for the tests and
// benchmarks that count on a deal: a decimal number from 0 to 4294967295.
inline constexpr const char* kSeedVariable = "VERDALUNE_SEED";

// The generator of the shuffles' random orders (the level's other draws come from the shared
// tile generator and the runtime's std::rand). Update path only.
std::mt19937& ShuffleRandom();

// The seed a VERDALUNE_SEED value names: decimal digits only, at most 4294967295.
std::optional<std::uint32_t> ReadSeed(std::string_view text);
// A seed from the clock, mixed with a count of the calls, so that two starts never share one
// by chance of the clock.
std::uint32_t ClockSeed();

// Seeds the level's three generators: the shared tile generator, the runtime's and the
// shuffles'. Seed 0 puts the first two in the state they have when nothing ever seeds them
// (the tile generator's words all 0, the runtime's as after srand(1)).
void SeedLevelRandom(std::uint32_t seed);
// At a level start: seeds the generators with VERDALUNE_SEED's seed, else the clock's (a value
// that names none is a warning), and logs the seed used through log as function's. Returns it.
std::uint32_t SeedLevelStart(const Engine::LogSource& log, const wchar_t* function);

} // namespace Mahjongg
