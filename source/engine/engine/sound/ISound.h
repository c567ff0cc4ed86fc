#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/sound/ListenerParams.h"

namespace Engine {

class ICueSoundVariable;
class IGlobalSoundVariable;
class ISoundCue;
class ISoundCueWaveListToPlayEntry;
class ISoundMixer;
class ISoundPlayAble;
class IWave;
class SoundBaseParams;

// A sound back-end. The base owns the sound model every back-end shares: the listener, the
// global and per-cue sound variables, the mixers, and the mixing that turns variables into cue
// volumes and pitches. A back-end supplies the device, the creation of cues and waves and the
// update step.
//
// Play, volume, focus and update calls come from several loop threads. One recursive lock
// (GetLock) serialises them: the base's operations hold it, a back-end's own operations and its
// playables hold it as well.
class ISound : public NamedObject {
public:
    using CueList = std::vector<std::shared_ptr<ISoundCue>>;

    // The volumes live in the parameters; without any the back-end keeps its own.
    ISound(const std::wstring& name, SoundBaseParams* params);
    ~ISound() override;
    ISound(const ISound&) = delete;
    ISound& operator=(const ISound&) = delete;

    virtual void Update(const float& elapsed) = 0;
    // Opens the device. False when the back-end cannot play; the sound manager then lets the
    // null back-end stand in.
    virtual bool Init() = 0;
    // May run on another thread before Init, while the window and the device are made: starts
    // whatever slow part of Init it can, silently (Init logs and finishes it, or tries again
    // after a failure). Nothing else touches the back-end until it returns.
    virtual void PrepareInit() {}
    // An entry of a cue template's wave list, read from a "WAVE" node. The base makes the plain
    // kind.
    virtual std::shared_ptr<ISoundCueWaveListToPlayEntry> CreateWaveListEntry(const XML::Node& node);
    virtual void SetListenerParams(const ListenerParams& params);
    virtual ListenerParams GetListenerParams() const;
    // A new cue of that name. A delay below 0 creates it without starting it; 0 or more starts it
    // through its Play with that delay. `option` is passed on; no back-end reads it yet.
    virtual std::weak_ptr<ISoundCue> PlayCue(const std::wstring& name, const float& delay,
                                             const SoundVector& position, std::int32_t option) = 0;
    // A new wave of that name, started as PlayCue starts a cue.
    virtual std::weak_ptr<IWave> PlayWave(const std::wstring& name, const float& delay, std::int32_t waveOption,
                                          std::int32_t option) = 0;
    // The cue of that name if there is one that lives, else the wave of that name.
    virtual std::weak_ptr<ISoundPlayAble> Play(const std::wstring& name, const float& delay,
                                               std::int32_t waveOption = 0, const SoundVector& position = {},
                                               std::int32_t option = 0);
    virtual void SetSoundVolume(float volume);
    virtual float GetSoundVolume() const;
    virtual void SetMusicVolume(float volume);
    virtual float GetMusicVolume() const;
    // With both, each volume becomes the value; otherwise both move by the same amount so that
    // their mean becomes the value.
    virtual void SetVolume(float volume, bool both);
    // Mode 1: the smaller of the two volumes, mode 2: the larger, otherwise their mean.
    virtual float GetVolume(std::int32_t mode) const;
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;
    virtual void SetFocus(const bool& focused) = 0;
    // The cues the back-end currently holds.
    virtual CueList GetAllCues() = 0;

    // Empty when there is none of that name.
    std::weak_ptr<IGlobalSoundVariable> GetGlobalVariable(const std::wstring& name) const;
    std::weak_ptr<ICueSoundVariable> GetCueVariable(const std::wstring& name) const;
    std::shared_ptr<ISoundMixer> FindMixer(const std::wstring& name) const;

    // One mixer per "MIXER" child; a later one of a name replaces the earlier.
    void LoadMixers(const XML::Node& node);
    // One variable per "GLOBAL_VARIABLE" child; the first of a name stays.
    void LoadGlobalVariables(const XML::Node& node);
    // One variable per "CUE_VARIABLE" child; the first of a name stays.
    void LoadCueVariables(const XML::Node& node);

    // Advances every enabled global variable, in name order, and recomputes the cues of those
    // that changed.
    void UpdateGlobalVariables(float elapsed);
    // Recomputes, once each, the cues whose template names a mixer that reads the variable.
    void OnVariableChanged(const std::wstring& name);
    // A per-cue variable's value for one cue changes that cue's mix only: recomputes the cue
    // when its template names a mixer that reads the variable.
    void OnCueVariableChanged(const std::wstring& name, const std::shared_ptr<ISoundCue>& cue);
    void OnCueVariableChanged(const std::wstring& name, const ISoundCue* cue);
    // The cue's volume and pitch from the mixers its template names, in order.
    void UpdateCueMixing(const std::shared_ptr<ISoundCue>& cue);

    std::recursive_mutex& GetLock() const { return m_lock; }

    // The owner of the parameters is going (the sound manager ends, or lets the back-end go):
    // OnParamsReleased runs while they still live, then the back-end keeps its volumes in
    // parameters of its own, so a back-end that outlives the manager never reaches into it.
    void ReleaseParams();

protected:
    SoundBaseParams& GetParams() const { return *m_params; }
    // The back-end undoes what it registered with the parameters. The base has nothing to undo.
    virtual void OnParamsReleased(SoundBaseParams&) {}

private:
    struct Model;

    std::unique_ptr<SoundBaseParams> m_ownParams;
    SoundBaseParams* m_params;
    ListenerParams m_listener;
    std::unique_ptr<Model> m_model;
    mutable std::recursive_mutex m_lock;
};

} // namespace Engine
