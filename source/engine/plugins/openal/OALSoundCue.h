#pragma once

#include <memory>
#include <string>

#include "engine/engine/sound/ISoundCue.h"
#include "engine/engine/sound/ListenerParams.h"

namespace OpenAL {

class OALSound;
class OALWavebank;

// A cue of the OpenAL back-end: its wave list names each wave with the bank it comes from
// ("WAVEBANK"), and it places the sources of its waves at its own position. A cue without a
// wave to play is stopped as it is made.
class OALSoundCue final : public Engine::ISoundCue {
public:
    OALSoundCue(OALSound& sound, OALWavebank& bank, std::shared_ptr<const Engine::ISoundCuePrefab> prefab);
    ~OALSoundCue() override;

    // Hands the value to the cue sound variable of that name for this cue.
    void SetVariable(const float& value, const std::wstring& name) override;
    // Moves the cue, and the source of its current wave with it.
    void SetPosition(const Engine::SoundVector& position) override;
    // The next entry of the play list that names a bank of the back-end; its wave is made in
    // that bank, not started. True also when the bank has no such wave (the cue then has none).
    bool SelectNextWave() override;

    const Engine::ListenerParams& GetPlacement() const { return m_placement; }
    OALWavebank& GetBank() const { return m_bank; }

private:
    void PlaceCurrentWave();

    OALWavebank& m_bank;
    OALSound& m_oalSound;
    // Only Position and Velocity are used.
    Engine::ListenerParams m_placement;
};

} // namespace OpenAL
