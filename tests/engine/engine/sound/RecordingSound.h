#pragma once
// A back-end for the sound model's tests: cues come from templates read like a sound list, and
// every wave writes its primitive calls into the back-end's log ("a play", "a volume 0.5").

#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/sound/ICueSoundVariable.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/ISoundCue.h"
#include "engine/engine/sound/ISoundCuePrefab.h"
#include "engine/engine/sound/ISoundCueWaveListToPlayEntry.h"
#include "engine/engine/sound/ISoundPlayAble.h"
#include "engine/engine/sound/IWave.h"
#include "support/MakeNode.h"

namespace SoundTest {

// A node with attributes and children, as a sound list file would hold it.
using TestSupport::MakeNode;

// A node whose unnamed text values are the given texts ("MIXER" lists of a cue template).
inline Engine::XML::Node MakeTextNode(const std::wstring& name, std::initializer_list<std::wstring> texts)
{
    Engine::XML::Node node(name);
    for (const std::wstring& text : texts)
        node.GetProperties().emplace_back(text);
    return node;
}

inline std::wstring Text(float value)
{
    std::wostringstream out;
    out << value;
    return out.str();
}

class RecordingWave final : public Engine::IWave {
public:
    RecordingWave(const std::wstring& name, Engine::ISound* sound, std::vector<std::wstring>& log)
        : Engine::IWave(name, sound)
        , m_log(log)
    {
    }

    // The device finished the wave.
    void Finish()
    {
        m_stopped = true;
        m_playing = false;
        m_paused = 1;
        Emit(Stopped);
    }
    // The device paused or resumed it on its own (as the back-end's PauseAll does).
    void DevicePause(bool pause)
    {
        m_paused = pause ? 1 : 0;
        Emit(pause ? Paused : Resumed);
    }

    bool playResult = true;

protected:
    void pauseImpl(bool pause) override { Write(pause ? L"pause" : L"resume"); }
    bool stopImpl() override
    {
        Write(L"stop");
        return true;
    }
    bool playImpl() override
    {
        Write(L"play");
        if (playResult)
            m_stopped = false;
        return playResult;
    }
    void setVolumeImpl(float volume) override { Write(L"volume " + Text(volume)); }
    void setPitchImpl(float pitch) override { Write(L"pitch " + Text(pitch)); }

private:
    void Write(const std::wstring& call) { m_log.push_back(GetName() + L" " + call); }

    std::vector<std::wstring>& m_log;
};

class RecordingSound;

// Plays the entries of its play list as recording waves and, like a device back-end's cue,
// hands a variable's value back to the cue variable of that name.
class RecordingCue final : public Engine::ISoundCue {
public:
    RecordingCue(RecordingSound& sound, std::shared_ptr<const Engine::ISoundCuePrefab> prefab);

    void SetVariable(const float& value, const std::wstring& name) override
    {
        ++setVariableCalls;
        if (const auto variable = GetSound().GetCueVariable(name).lock())
            variable->SetValueForCue(value, this);
    }
    void SetPosition(const Engine::SoundVector&) override {}
    bool SelectNextWave() override;

    int setVariableCalls = 0;

private:
    RecordingSound& m_recordingSound;
};

class RecordingSound final : public Engine::ISound {
public:
    RecordingSound()
        : Engine::ISound(L"RecordingSound", nullptr)
    {
    }

    // Mixers, then the templates of the "CUE_ENTRY" children, then the variables.
    void LoadList(const Engine::XML::Node& node)
    {
        LoadMixers(node);
        for (const Engine::XML::Node* cueNode : node.GetChildren(L"CUE_ENTRY")) {
            auto prefab = std::make_shared<Engine::ISoundCuePrefab>(*cueNode, *this);
            prefabs[prefab->GetName()] = prefab;
        }
        LoadGlobalVariables(node);
        LoadCueVariables(node);
    }

    std::shared_ptr<RecordingWave> MakeWave(const std::wstring& name)
    {
        auto wave = std::make_shared<RecordingWave>(name, this, log);
        waves.push_back(wave);
        return wave;
    }

    // The newest cue played under that name.
    std::shared_ptr<RecordingCue> Cue(const std::wstring& name) const
    {
        for (auto it = cues.rbegin(); it != cues.rend(); ++it) {
            if ((*it)->GetName() == name)
                return std::static_pointer_cast<RecordingCue>(*it);
        }
        return nullptr;
    }

    void Update(const float& elapsed) override { UpdateGlobalVariables(elapsed); }
    bool Init() override { return true; }
    std::weak_ptr<Engine::ISoundCue> PlayCue(const std::wstring& name, const float& delay,
                                             const Engine::SoundVector&, std::int32_t) override
    {
        const auto found = prefabs.find(name);
        if (found == prefabs.end())
            return {};
        auto cue = std::make_shared<RecordingCue>(*this, found->second);
        cue->SetName(name);
        cues.push_back(cue);
        UpdateCueMixing(cue);
        if (delay >= 0.0f)
            cue->Play(delay);
        return cue;
    }
    std::weak_ptr<Engine::IWave> PlayWave(const std::wstring& name, const float& delay, std::int32_t,
                                          std::int32_t) override
    {
        auto wave = MakeWave(name);
        if (delay >= 0.0f)
            wave->Play(delay);
        return wave;
    }
    void PauseAll() override {}
    void ResumeAll() override {}
    void SetFocus(const bool&) override {}
    CueList GetAllCues() override { return cues; }

    std::vector<std::wstring> log;
    std::vector<std::shared_ptr<RecordingWave>> waves;
    CueList cues;
    std::map<std::wstring, std::shared_ptr<Engine::ISoundCuePrefab>> prefabs;
};

inline RecordingCue::RecordingCue(RecordingSound& sound, std::shared_ptr<const Engine::ISoundCuePrefab> prefab)
    : Engine::ISoundCue(sound, std::move(prefab))
    , m_recordingSound(sound)
{
    AdvanceWave();
}

inline bool RecordingCue::SelectNextWave()
{
    std::shared_ptr<Engine::ISoundCueWaveListToPlayEntry> entry;
    if (!GetPlayList().Next(entry))
        return false;
    SetCurrentWave(m_recordingSound.MakeWave(entry->GetWaveName()));
    return true;
}

// Writes every signal of a playable as "<signal> <kind>".
class SignalLog : public SigSlot::has_slots {
public:
    explicit SignalLog(Engine::ISoundPlayAble& playable)
    {
        playable.Started.connect(this, &SignalLog::onStarted);
        playable.Stopped.connect(this, &SignalLog::onStopped);
        playable.Paused.connect(this, &SignalLog::onPaused);
        playable.Resumed.connect(this, &SignalLog::onResumed);
    }

    std::vector<std::wstring> lines;

private:
    int Write(const wchar_t* what, Engine::ISoundPlayableType::Enumeration type)
    {
        lines.push_back(std::wstring(what) + L" " + std::to_wstring(type));
        return 0;
    }
    int onStarted(Engine::ISoundPlayAble&, Engine::ISoundPlayableType::Enumeration t) { return Write(L"Started", t); }
    int onStopped(Engine::ISoundPlayAble&, Engine::ISoundPlayableType::Enumeration t) { return Write(L"Stopped", t); }
    int onPaused(Engine::ISoundPlayAble&, Engine::ISoundPlayableType::Enumeration t) { return Write(L"Paused", t); }
    int onResumed(Engine::ISoundPlayAble&, Engine::ISoundPlayableType::Enumeration t) { return Write(L"Resumed", t); }
};

} // namespace SoundTest
