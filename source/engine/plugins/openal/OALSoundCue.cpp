/*
 * Plays a cue as a run of waves: each selection takes an entry from the play list, looks its bank
 * up by name through the sound system and lets that bank make the wave. The new wave becomes the
 * current one and its AL source gets the cue's stored position and velocity. Moving the cue
 * updates the same stored placement, so both paths end in the same placing step.
 */
#include "engine/plugins/openal/OALSoundCue.h"

#include <AL/al.h>

#include <utility>

#include "engine/engine/sound/ICueSoundVariable.h"
#include "engine/plugins/openal/OALSound.h"
#include "engine/plugins/openal/OALSoundCueWaveListToPlayEntry.h"
#include "engine/plugins/openal/OALWave.h"
#include "engine/plugins/openal/OALWavebank.h"

namespace OpenAL {

OALSoundCue::OALSoundCue(OALSound& sound, OALWavebank& bank, std::shared_ptr<const Engine::ISoundCuePrefab> prefab)
    : Engine::ISoundCue(sound, std::move(prefab))
    , m_bank(bank)
    , m_oalSound(sound)
    , m_placement(sound.GetDefaultPlacement())
{
    if (!AdvanceWave()) {
        // The flag has to be set along with the signal: the owning bank reads the state at its
        // next update and drops a cue that is stopped.
        m_stopped = true;
        Emit(Stopped);
    }
}

OALSoundCue::~OALSoundCue() = default;

void OALSoundCue::SetVariable(const float& value, const std::wstring& name)
{
    if (const std::shared_ptr<Engine::ICueSoundVariable> variable = GetSound().GetCueVariable(name).lock())
        variable->SetValueForCue(value, this);
}

void OALSoundCue::SetPosition(const Engine::SoundVector& position)
{
    const auto guard = LockSound();
    // Stored even when there is no current wave, because SelectNextWave places the next wave from
    // it.
    m_placement.Position = position;
    PlaceCurrentWave();
}

void OALSoundCue::PlaceCurrentWave()
{
    // The cast yields null both for a missing wave and for one of another type, so neither reaches
    // AL.
    const auto* wave = dynamic_cast<const OALWave*>(GetCurrentWave().get());
    if (wave == nullptr || wave->GetSource() == OALWave::kNone)
        return;
    const Engine::SoundVector& position = m_placement.Position;
    const Engine::SoundVector& velocity = m_placement.Velocity;
    alSource3f(wave->GetSource(), AL_POSITION, position[0], position[1], position[2]);
    alSource3f(wave->GetSource(), AL_VELOCITY, velocity[0], velocity[1], velocity[2]);
}

bool OALSoundCue::SelectNextWave()
{
    // An endless list whose every entry is skipped would never give up: one pass at most.
    const std::size_t attempts = GetPlayList().GetEntries().size();
    for (std::size_t attempt = 0; attempt < attempts; ++attempt) {
        std::shared_ptr<Engine::ISoundCueWaveListToPlayEntry> next;
        if (!GetPlayList().Next(next))
            return false;
        const auto* entry = dynamic_cast<const OALSoundCueWaveListToPlayEntry*>(next.get());
        if (entry == nullptr)
            continue;
        const std::shared_ptr<OALWavebank> bank = m_oalSound.GetWavebank(entry->GetBankName());
        if (!bank)
            continue;
        std::weak_ptr<Engine::IWave> wave;
        // A negative delay makes the bank create the wave without starting it, so it can be placed
        // before it is heard.
        bank->PlayWave(entry->GetWaveName(), -1.0f, wave);
        SetCurrentWave(wave.lock());
        PlaceCurrentWave();
        return true;
    }
    return false;
}

} // namespace OpenAL
