#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine/sound/ISoundCuePrefab.h"

namespace Engine {

// The waves one cue plays, in order: built once from its template, a random pick from each wave
// list per pass. An endless template (LOOP -1) gives the longest list, which then repeats.
class ISoundCueWaveListToPlay {
public:
    using Entry = ISoundCuePrefab::Entry;

    // A template never gives more passes than this; more (or endless) means this many.
    static constexpr std::uint32_t kMaxPasses = 256;

    ISoundCueWaveListToPlay() = default;
    explicit ISoundCueWaveListToPlay(const ISoundCuePrefab& prefab);
    virtual ~ISoundCueWaveListToPlay() = default;

    // The next entry; false past the end of a list that does not loop, and always for an
    // empty one.
    virtual bool Next(Entry& entry);

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    bool IsLooping() const { return m_loop; }

    // A random entry of the list, never the one at lastIndex again while the list has two or
    // more entries; lastIndex becomes the pick. False for an empty list. All cues draw from one
    // process-wide generator that is never seeded, so every run picks the same sequence.
    static bool PickRandom(const ISoundCuePrefab::WaveList& list, Entry& entry, std::int32_t& lastIndex);

private:
    std::vector<Entry> m_entries;
    bool m_loop = false;
    std::uint32_t m_nextIndex = 0;
};

} // namespace Engine
