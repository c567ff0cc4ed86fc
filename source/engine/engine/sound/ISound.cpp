/*
 * Holds the variables and mixers of a sound back-end and turns them into cue volumes and pitches.
 * A changed variable arrives through OnVariableChanged or OnCueVariableChanged, which pick the
 * cues concerned, and UpdateCueMixing then works out each one's mix afresh. UpdateGlobalVariables
 * drives the timed changes and must be called with the time elapsed. These steps call one another
 * while holding the lock, which therefore has to be recursive.
 */
#include "engine/engine/sound/ISound.h"

#include <algorithm>
#include <map>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Utf16.h"
#include "engine/engine/sound/ICueSoundVariable.h"
#include "engine/engine/sound/IGlobalSoundVariable.h"
#include "engine/engine/sound/ISoundCue.h"
#include "engine/engine/sound/ISoundCuePrefab.h"
#include "engine/engine/sound/ISoundCueWaveListToPlayEntry.h"
#include "engine/engine/sound/ISoundMixer.h"
#include "engine/engine/sound/IWave.h"
#include "engine/engine/sound/SoundBaseParams.h"

namespace Engine {

struct ISound::Model {
    BaseManagerSharedPtrMember<IGlobalSoundVariable> globalVariables;
    BaseManagerSharedPtrMember<ICueSoundVariable> cueVariables;
    std::map<std::wstring, std::shared_ptr<ISoundMixer>, Utf16Less> mixers;
    // The variables an update step walks, kept between steps for its capacity: the update runs
    // every step and would otherwise allocate the list each time.
    std::vector<std::shared_ptr<IGlobalSoundVariable>> stepVariables;
};

// The own parameters are declared before the pointer in the class and so are initialised first;
// the pointer relies on that order.
ISound::ISound(const std::wstring& name, SoundBaseParams* params)
    : NamedObject(name)
    , m_ownParams(params == nullptr ? std::make_unique<SoundBaseParams>() : nullptr)
    , m_params(params == nullptr ? m_ownParams.get() : params)
    , m_model(std::make_unique<Model>())
{
}

// Defined here because the unique pointer to Model needs the complete type to delete it.
ISound::~ISound() = default;

void ISound::ReleaseParams()
{
    const std::lock_guard guard(m_lock);
    // Own parameters mean there is nothing to let go, so a second call does nothing.
    if (m_ownParams)
        return;
    // The order matters: the back-end undoes its registrations on the old parameters, the volumes
    // are copied from them, and only then does the pointer move to the new ones.
    OnParamsReleased(*m_params);
    auto own = std::make_unique<SoundBaseParams>();
    own->SetSoundVolume(m_params->GetSoundVolume());
    own->SetMusicVolume(m_params->GetMusicVolume());
    m_ownParams = std::move(own);
    m_params = m_ownParams.get();
}

std::shared_ptr<ISoundCueWaveListToPlayEntry> ISound::CreateWaveListEntry(const XML::Node& node)
{
    return std::make_shared<ISoundCueWaveListToPlayEntry>(node);
}

void ISound::SetListenerParams(const ListenerParams& params)
{
    const std::lock_guard guard(m_lock);
    m_listener = params;
}

ListenerParams ISound::GetListenerParams() const
{
    const std::lock_guard guard(m_lock);
    return m_listener;
}

std::weak_ptr<ISoundPlayAble> ISound::Play(const std::wstring& name, const float& delay, std::int32_t waveOption,
                                           const SoundVector& position, std::int32_t option)
{
    const std::lock_guard guard(m_lock);
    // Locking the weak pointer tells whether a cue was made and still lives, and holds it until
    // the result is built. Otherwise the name is tried as a wave, which gets no position.
    if (std::shared_ptr<ISoundCue> cue = PlayCue(name, delay, position, option).lock())
        return cue;
    return PlayWave(name, delay, waveOption, option);
}

void ISound::SetSoundVolume(float volume)
{
    const std::lock_guard guard(m_lock);
    m_params->SetSoundVolume(volume);
}

float ISound::GetSoundVolume() const
{
    const std::lock_guard guard(m_lock);
    return m_params->GetSoundVolume();
}

void ISound::SetMusicVolume(float volume)
{
    const std::lock_guard guard(m_lock);
    m_params->SetMusicVolume(volume);
}

float ISound::GetMusicVolume() const
{
    const std::lock_guard guard(m_lock);
    return m_params->GetMusicVolume();
}

void ISound::SetVolume(float volume, bool both)
{
    const std::lock_guard guard(m_lock);
    if (both) {
        SetSoundVolume(volume);
        SetMusicVolume(volume);
        return;
    }
    const float sound = GetSoundVolume();
    const float music = GetMusicVolume();
    // With sound 0.4, music 0.8 and a wanted mean of 0.5, delta is -0.1 and the volumes become 0.3
    // and 0.7. Their distance stays, and nothing is clamped here, so a volume near an end of its
    // range can be moved past it.
    const float delta = volume - (sound + music) * 0.5f;
    SetMusicVolume(music + delta);
    SetSoundVolume(sound + delta);
}

// Sound 0.2 and music 0.6 give 0.2 for mode 1, 0.6 for mode 2 and 0.4 for any other mode.
float ISound::GetVolume(std::int32_t mode) const
{
    const std::lock_guard guard(m_lock);
    const float sound = GetSoundVolume();
    const float music = GetMusicVolume();
    if (mode == 1)
        return std::min(sound, music);
    if (mode == 2)
        return std::max(sound, music);
    return (sound + music) * 0.5f;
}

std::weak_ptr<IGlobalSoundVariable> ISound::GetGlobalVariable(const std::wstring& name) const
{
    return m_model->globalVariables.Get(name);
}

std::weak_ptr<ICueSoundVariable> ISound::GetCueVariable(const std::wstring& name) const
{
    return m_model->cueVariables.Get(name);
}

std::shared_ptr<ISoundMixer> ISound::FindMixer(const std::wstring& name) const
{
    const std::lock_guard guard(m_lock);
    const auto found = m_model->mixers.find(name);
    return found == m_model->mixers.end() ? nullptr : found->second;
}

void ISound::LoadMixers(const XML::Node& node)
{
    const std::lock_guard guard(m_lock);
    for (const XML::Node* mixerNode : node.GetChildren(L"MIXER")) {
        auto mixer = std::make_shared<ISoundMixer>(*mixerNode, *this);
        const std::wstring name = mixer->GetName();
        m_model->mixers[name] = std::move(mixer);
    }
}

void ISound::LoadGlobalVariables(const XML::Node& node)
{
    const std::lock_guard guard(m_lock);
    for (const XML::Node* variableNode : node.GetChildren(L"GLOBAL_VARIABLE")) {
        auto variable = std::make_shared<IGlobalSoundVariable>(*this);
        // Loaded before it is added, because until then every variable bears the same initial name
        // and the table is searched by name.
        variable->Load(*variableNode);
        m_model->globalVariables.Add(variable);
    }
}

void ISound::LoadCueVariables(const XML::Node& node)
{
    const std::lock_guard guard(m_lock);
    for (const XML::Node* variableNode : node.GetChildren(L"CUE_VARIABLE")) {
        auto variable = std::make_shared<ICueSoundVariableDefault>(*this);
        // No cue is bound while loading, so the values in the node set only the default.
        variable->Load(*variableNode);
        m_model->cueVariables.Add(variable);
    }
}

void ISound::UpdateGlobalVariables(float elapsed)
{
    const std::lock_guard guard(m_lock);
    // Taken out while in use: a variable's slots may update again and get a list of their own.
    std::vector<std::shared_ptr<IGlobalSoundVariable>> variables;
    variables.swap(m_model->stepVariables);
    // The list holds shared pointers, so a variable stays alive through the calls below even if
    // one of them drops it from the table.
    m_model->globalVariables.GetAllInto(variables);
    for (const std::shared_ptr<IGlobalSoundVariable>& variable : variables) {
        IGlobalSoundVariable::Path& path = variable->GetPath();
        // The path's own speed scales the elapsed seconds into a step. A result of 0 counts as no
        // change and saves recomputing the cues.
        if (!path.IsEnabled() || path.Advance(path.GetSpeed() * elapsed) == 0)
            continue;
        OnVariableChanged(variable->GetName());
        variable->OnValue(path.GetValue());
    }
    // Clearing releases the variables but keeps the capacity, which the swap hands back for the
    // next step. If a nested update left its own list there, that one is discarded.
    variables.clear();
    m_model->stepVariables.swap(variables);
}

void ISound::OnVariableChanged(const std::wstring& name)
{
    const std::lock_guard guard(m_lock);
    // The mixers that read the variable are gathered first, so a variable that none of them reads
    // costs no walk over the cues.
    std::vector<const ISoundMixer*> affected;
    for (const auto& [mixerName, mixer] : m_model->mixers) {
        if (mixer->HasControlOn(name))
            affected.push_back(mixer.get());
    }
    if (affected.empty())
        return;
    // Cue by cue, so that a cue reached through several mixers is recomputed once.
    for (const std::shared_ptr<ISoundCue>& cue : GetAllCues()) {
        if (!cue)
            continue;
        const std::wstring& prefabName = cue->GetPrefab().GetName();
        // One and the same mixer must both read the variable and list the template; two mixers
        // that each meet one condition don't count.
        const bool reached = std::any_of(affected.begin(), affected.end(),
                                         [&](const ISoundMixer* mixer) { return mixer->HasTemplate(prefabName); });
        if (reached)
            UpdateCueMixing(cue);
    }
}

void ISound::OnCueVariableChanged(const std::wstring& name, const std::shared_ptr<ISoundCue>& cue)
{
    const std::lock_guard guard(m_lock);
    if (!cue)
        return;
    const std::wstring& prefabName = cue->GetPrefab().GetName();
    const bool reached = std::any_of(m_model->mixers.begin(), m_model->mixers.end(), [&](const auto& entry) {
        return entry.second->HasControlOn(name) && entry.second->HasTemplate(prefabName);
    });
    if (reached)
        UpdateCueMixing(cue);
}

// Mixing needs the shared pointer, so the cue is looked up by address among those the back-end
// holds. A cue not found there is ignored, and the pointer passed in is never dereferenced.
void ISound::OnCueVariableChanged(const std::wstring& name, const ISoundCue* cue)
{
    const std::lock_guard guard(m_lock);
    if (cue == nullptr)
        return;
    for (const std::shared_ptr<ISoundCue>& held : GetAllCues()) {
        if (held.get() == cue) {
            OnCueVariableChanged(name, held);
            return;
        }
    }
}

void ISound::UpdateCueMixing(const std::shared_ptr<ISoundCue>& cue)
{
    const std::lock_guard guard(m_lock);
    // Starts from the neutral mix at every call instead of adjusting the last one, so repeated
    // updates don't pile up. The mixers receive the same two numbers in turn, in the order the
    // template names them.
    float volume = 1.0f;
    float pitch = 0.0f;
    for (const std::wstring& mixerName : cue->GetPrefab().GetMixerNames()) {
        const auto found = m_model->mixers.find(mixerName);
        // A name without a loaded mixer is skipped; if none is found, the cue gets volume 1 and
        // pitch 0.
        if (found != m_model->mixers.end())
            found->second->Apply(volume, pitch, cue);
    }
    cue->ApplyMix(volume, pitch);
}

} // namespace Engine
