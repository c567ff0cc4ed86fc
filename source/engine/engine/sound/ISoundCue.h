#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/engine/sound/ISoundCueWaveListToPlay.h"
#include "engine/engine/sound/ISoundPlayAble.h"
#include "engine/engine/sound/ListenerParams.h"

namespace Engine {

class ICueSoundVariable;
class ISoundCuePrefab;
class IWave;

// What the game plays by name: made from a cue template, it plays the waves of its play list one
// after the other, mirrors its current wave's state through the wave's signals, keeps its values
// of cue sound variables and the volume and pitch its mixers computed. The back-end makes the
// waves (SelectNextWave) and places them.
class ISoundCue : public ISoundPlayAble {
public:
    // Named like the template; the play list is built at once. The template stays alive with
    // the cue.
    ISoundCue(ISound& sound, std::shared_ptr<const ISoundCuePrefab> prefab);
    ~ISoundCue() override;

    // A cue sound variable's value for this cue changed.
    virtual void SetVariable(const float& value, const std::wstring& name) = 0;
    virtual void SetPosition(const SoundVector& position) = 0;
    // Makes the next wave of the play list the current wave, not started. The base has none.
    virtual bool SelectNextWave();

    // Leaves the current wave and takes the next one, applies the stored mix to it and follows
    // its signals. False when there is no further wave.
    bool AdvanceWave();
    // The current wave has finished: the next wave starts, or, with none left, the cue stops
    // (paused 1) and emits Stopped. The back-end's update calls it for a playing cue whose wave
    // stopped without the cue hearing of it.
    void ContinueAfterWave();
    // Keeps the mixers' result and hands it, through the template's offsets and multipliers, to
    // the current wave.
    void ApplyMix(float volume, float pitch);
    // Keeps the variable's value for this cue under its id and its name and tells SetVariable.
    // False, storing nothing, while a store on this cue is under way: a back-end's SetVariable
    // that hands the value back to the variable would otherwise store it for ever.
    bool StoreVariable(float value, const ICueSoundVariable& variable);

    std::optional<float> GetVariableValue(const std::wstring& name) const;
    std::optional<float> GetVariableValue(std::int32_t variableId) const;

    const std::shared_ptr<IWave>& GetCurrentWave() const { return m_currentWave; }
    const ISoundCuePrefab& GetPrefab() const { return *m_prefab; }
    ISound& GetSound() const { return m_sound; }
    float GetMixVolume() const { return m_mixVolume; }
    float GetMixPitch() const { return m_mixPitch; }

protected:
    // On the current wave; without one, playing and stopping fail and pausing does nothing.
    void pauseImpl(bool pause) override;
    bool stopImpl() override;
    bool playImpl() override;

    ISoundCueWaveListToPlay& GetPlayList() { return m_playList; }
    void SetCurrentWave(std::shared_ptr<IWave> wave) { m_currentWave = std::move(wave); }

private:
    int onWaveStarted(ISoundPlayAble& wave, ISoundPlayableType::Enumeration type);
    int onWaveStopped(ISoundPlayAble& wave, ISoundPlayableType::Enumeration type);
    int onWavePaused(ISoundPlayAble& wave, ISoundPlayableType::Enumeration type);
    int onWaveResumed(ISoundPlayAble& wave, ISoundPlayableType::Enumeration type);
    void DisconnectFromWave();

    std::map<std::wstring, float, std::less<>> m_valuesByName;
    std::map<std::int32_t, float> m_valuesById;
    ISoundCueWaveListToPlay m_playList;
    std::shared_ptr<IWave> m_currentWave;
    std::shared_ptr<const ISoundCuePrefab> m_prefab;
    ISound& m_sound;
    // Each is set only while the cue itself stops, pauses or starts its wave, so the wave's
    // echo of that change is not reported twice.
    bool m_stopping = false;
    bool m_pausing = false;
    bool m_starting = false;
    bool m_storingVariable = false;
    float m_mixVolume = 1.0f;
    float m_mixPitch = 0.0f;
};

} // namespace Engine
