#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

class ISound;
class ISoundCueWaveListToPlayEntry;

// A cue template from the sound list: the wave lists its cues pick from, how often they pass
// over them, the mixers they go through and the offsets and multipliers of their waves' volume
// and pitch.
class ISoundCuePrefab : public NamedObject {
public:
    using Entry = std::shared_ptr<ISoundCueWaveListToPlayEntry>;
    using WaveList = std::vector<Entry>;

    // All defaults: one pass, no waves, no mixers.
    ISoundCuePrefab();
    // Reads "NAME" (else the name is empty), "VOLUME_OFFSET", "VOLUME_MULTIPLIER",
    // "PITCH_OFFSET", "PITCH_MULTIPLIER", "LOOP", "NEW_WAVE_EVERY_LOOP", a wave list per
    // "WAVES_TO_PLAY" child (entries made by the back-end from its "WAVE" children) and the
    // mixer names of the first "MIXER" child. Each named mixer that the back-end has learns the
    // template's name, so mixers load first.
    ISoundCuePrefab(const XML::Node& node, ISound& sound);
    // The template's structure with every entry replaced by the given one (a bank's cue per wave).
    ISoundCuePrefab(const ISoundCuePrefab& prefab, const Entry& entry);

    const std::vector<std::wstring>& GetMixerNames() const { return m_mixerNames; }
    const std::vector<WaveList>& GetWaveLists() const { return m_waveLists; }
    // Passes over the wave lists; -1 means endless.
    std::int32_t GetLoop() const { return m_loop; }
    bool GetNewWaveEveryLoop() const { return m_newWaveEveryLoop; }
    float GetVolumeOffset() const { return m_volumeOffset; }
    float GetVolumeMultiplier() const { return m_volumeMultiplier; }
    float GetPitchOffset() const { return m_pitchOffset; }
    float GetPitchMultiplier() const { return m_pitchMultiplier; }

private:
    std::vector<std::wstring> m_mixerNames;
    std::vector<WaveList> m_waveLists;
    std::int32_t m_loop = 1;
    bool m_newWaveEveryLoop = false;
    float m_volumeOffset = 0.0f;
    float m_volumeMultiplier = 1.0f;
    float m_pitchOffset = 0.0f;
    float m_pitchMultiplier = 1.0f;
};

} // namespace Engine
