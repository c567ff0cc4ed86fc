/*
 * Runs a cue as a chain of waves: AdvanceWave swaps the current wave and follows its four signals,
 * playImpl starts it, and a Stopped signal that the cue did not cause leads through
 * ContinueAfterWave to the next wave or to the cue's own stop. The base class's Play, Pause and
 * Stop reach the wave through the Impl methods, which hold a flag while they call it so that the
 * handlers stay silent. A wave must have been selected before the cue can start.
 */
#include "engine/engine/sound/ISoundCue.h"

#include <utility>

#include "engine/engine/sound/ICueSoundVariable.h"
#include "engine/engine/sound/ISoundCuePrefab.h"
#include "engine/engine/sound/IWave.h"

namespace Engine {
namespace {

// Sets a flag for a scope, also when the scope ends by an exception.
class FlagScope {
public:
    explicit FlagScope(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    // Falls to false, not to the earlier value, so one flag serves a single scope at a time.
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

// The prefab must not be null. It may be moved into m_prefab because the base and m_playList,
// declared earlier, have read it by then.
ISoundCue::ISoundCue(ISound& sound, std::shared_ptr<const ISoundCuePrefab> prefab)
    : ISoundPlayAble(prefab->GetName(), ISoundPlayableType::CUE, &sound)
    , m_playList(*prefab)
    , m_prefab(std::move(prefab))
    , m_sound(sound)
{
}

ISoundCue::~ISoundCue() = default;

bool ISoundCue::SelectNextWave()
{
    return false;
}

void ISoundCue::DisconnectFromWave()
{
    if (!m_currentWave)
        return;
    m_currentWave->Started.disconnect(this);
    m_currentWave->Stopped.disconnect(this);
    m_currentWave->Paused.disconnect(this);
    m_currentWave->Resumed.disconnect(this);
}

bool ISoundCue::AdvanceWave()
{
    const auto guard = LockSound();
    // Comes before the selection, which may replace m_currentWave; the old wave would otherwise
    // keep calling this cue's handlers.
    DisconnectFromWave();
    if (!SelectNextWave() || !m_currentWave)
        return false;
    // The caller starts the wave afterwards, so it already has its volume and pitch when it
    // begins.
    ApplyMix(m_mixVolume, m_mixPitch);
    m_currentWave->Paused.connect(this, &ISoundCue::onWavePaused, SigSlot::kDefaultPriority);
    m_currentWave->Resumed.connect(this, &ISoundCue::onWaveResumed, SigSlot::kDefaultPriority);
    m_currentWave->Started.connect(this, &ISoundCue::onWaveStarted, SigSlot::kDefaultPriority);
    m_currentWave->Stopped.connect(this, &ISoundCue::onWaveStopped, SigSlot::kDefaultPriority);
    return true;
}

void ISoundCue::ContinueAfterWave()
{
    const auto guard = LockSound();
    if (AdvanceWave()) {
        // Not Play, which refuses while the cue counts as running. The cue's state stays as it is,
        // and no Started goes out between two waves.
        playImpl();
        return;
    }
    // The state is complete before the signal, so listeners already see a stopped cue.
    m_stopped = true;
    m_playing = false;
    m_paused = 1;
    Emit(Stopped);
}

void ISoundCue::ApplyMix(float volume, float pitch)
{
    // Stored even without a wave, so that AdvanceWave can give the mix to the next one.
    m_mixVolume = volume;
    m_mixPitch = pitch;
    if (!m_currentWave)
        return;
    // The offset comes before the multiplier: volume 0.5 with offset 0.1 and multiplier 2 gives
    // 1.2.
    m_currentWave->SetVolume((volume + m_prefab->GetVolumeOffset()) * m_prefab->GetVolumeMultiplier());
    m_currentWave->SetPitch((pitch + m_prefab->GetPitchOffset()) * m_prefab->GetPitchMultiplier());
}

bool ISoundCue::StoreVariable(float value, const ICueSoundVariable& variable)
{
    const auto guard = LockSound();
    // The lock is recursive and lets the same thread in again, so this flag is what ends a nested
    // store.
    if (m_storingVariable)
        return false;
    const FlagScope storing(m_storingVariable);
    const std::wstring& name = variable.GetName();
    // Both maps are filled before SetVariable runs, so a lookup from inside it finds the new
    // value.
    m_valuesById[variable.GetID()] = value;
    m_valuesByName[name] = value;
    SetVariable(value, name);
    return true;
}

std::optional<float> ISoundCue::GetVariableValue(const std::wstring& name) const
{
    const auto found = m_valuesByName.find(name);
    if (found == m_valuesByName.end())
        return std::nullopt;
    return found->second;
}

std::optional<float> ISoundCue::GetVariableValue(std::int32_t variableId) const
{
    const auto found = m_valuesById.find(variableId);
    if (found == m_valuesById.end())
        return std::nullopt;
    return found->second;
}

void ISoundCue::pauseImpl(bool pause)
{
    if (!m_currentWave)
        return;
    const FlagScope pausing(m_pausing);
    m_currentWave->Pause(pause);
}

bool ISoundCue::stopImpl()
{
    if (!m_currentWave)
        return false;
    const FlagScope stopping(m_stopping);
    // The base marks the cue stopped only when this is true, that is, when the wave no longer
    // runs.
    return m_currentWave->Stop();
}

bool ISoundCue::playImpl()
{
    if (!m_currentWave)
        return false;
    const FlagScope starting(m_starting);
    // No delay here: the base class has already waited out the cue's own.
    return m_currentWave->Play(0.0f);
}

int ISoundCue::onWaveStarted(ISoundPlayAble&, ISoundPlayableType::Enumeration)
{
    // StartNow reports a start made through the cue itself.
    if (m_starting)
        return 0;
    m_playing = true;
    Emit(Started);
    return 0;
}

int ISoundCue::onWaveStopped(ISoundPlayAble&, ISoundPlayableType::Enumeration)
{
    // Goes on only for a wave that ended or was stopped from outside; a stop of the cue must not
    // start the next wave.
    if (m_stopping)
        return 0;
    ContinueAfterWave();
    return 0;
}

int ISoundCue::onWavePaused(ISoundPlayAble&, ISoundPlayableType::Enumeration)
{
    if (m_pausing || m_paused > 0)
        return 0;
    m_paused = 1;
    Emit(Paused);
    return 0;
}

int ISoundCue::onWaveResumed(ISoundPlayAble&, ISoundPlayableType::Enumeration)
{
    if (m_pausing || m_paused <= 0)
        return 0;
    m_paused = 0;
    Emit(Resumed);
    return 0;
}

} // namespace Engine
