/*
 * Turns a template's wave lists into one fixed sequence when the cue is made, then hands it out
 * entry by entry. Randomness is used only while building, so a looping cue repeats the same order.
 */
#include "engine/engine/sound/ISoundCueWaveListToPlay.h"

#include <mutex>

#include "engine/engine/foundation/Randomizer.h"

namespace Engine {
namespace {

// Cues are made on several loop threads.
std::mutex s_generatorLock;

// Call only with s_generatorLock held, as each draw changes the shared generator.
MyMath::RandomizerKISS& WaveGenerator()
{
    static MyMath::RandomizerKISS generator;
    return generator;
}

} // namespace

ISoundCueWaveListToPlay::ISoundCueWaveListToPlay(const ISoundCuePrefab& prefab)
{
    const std::int32_t loop = prefab.GetLoop();
    // LOOP 3 gives 3 passes, 0 gives none and so an empty list, and both 300 and -1 give 256. The
    // sign is tested before the cast.
    const std::uint32_t passes =
        loop >= 0 && static_cast<std::uint32_t>(loop) <= kMaxPasses ? static_cast<std::uint32_t>(loop) : kMaxPasses;
    const std::vector<ISoundCuePrefab::WaveList>& lists = prefab.GetWaveLists();
    std::vector<std::int32_t> lastIndices(lists.size(), -1);
    std::size_t perPass = 0;
    for (const ISoundCuePrefab::WaveList& list : lists)
        perPass += list.empty() ? 0 : 1;
    m_entries.reserve(perPass * passes);

    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < lists.size(); ++i) {
            // Without NEW_WAVE_EVERY_LOOP each pick starts from -1, which matches no index, so a
            // wave may follow itself.
            std::int32_t freshIndex = -1;
            std::int32_t& lastIndex = prefab.GetNewWaveEveryLoop() ? lastIndices[i] : freshIndex;
            Entry entry;
            if (PickRandom(lists[i], entry, lastIndex))
                m_entries.push_back(std::move(entry));
        }
    }
    // Only exactly -1 wraps around; a LOOP of 300 plays its 256 passes once.
    m_loop = loop == -1;
}

bool ISoundCueWaveListToPlay::Next(Entry& entry)
{
    // A looping list without entries has nothing to wrap around.
    if (m_entries.empty() || (m_nextIndex >= m_entries.size() && !m_loop))
        return false;
    // With 4 entries, index 4 wraps to 0. The check above keeps the divisor from being zero.
    m_nextIndex %= static_cast<std::uint32_t>(m_entries.size());
    entry = m_entries[m_nextIndex];
    ++m_nextIndex;
    return true;
}

bool ISoundCueWaveListToPlay::PickRandom(const ISoundCuePrefab::WaveList& list, Entry& entry, std::int32_t& lastIndex)
{
    if (list.empty())
        return false;
    const auto count = static_cast<std::uint32_t>(list.size());
    std::uint32_t index = 0;
    {
        std::lock_guard guard(s_generatorLock);
        // Draws again on a repeat. A list of one entry is exempt, since it would never leave the
        // loop.
        do
            index = WaveGenerator().RandomRange(0u, count);
        while (count >= 2 && static_cast<std::int32_t>(index) == lastIndex);
    }
    lastIndex = static_cast<std::int32_t>(index);
    entry = list[index];
    return true;
}

} // namespace Engine
