// One fading global variable feeding two mixers over 64 live cues: the cost of one update step,
// in which every cue is mixed again. Budget: 100 us per step.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/sound/IGlobalSoundVariable.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/ISoundCue.h"
#include "engine/engine/sound/ISoundCuePrefab.h"
#include "engine/engine/sound/ISoundCueWaveListToPlayEntry.h"
#include "engine/engine/sound/IWave.h"

namespace {

constexpr int kCues = 64;
constexpr int kWarmUpSteps = 200;
constexpr int kSteps = 20000;
constexpr double kBudgetMicroseconds = 100.0;

class SilentWave final : public Engine::IWave {
public:
    explicit SilentWave(Engine::ISound* sound)
        : Engine::IWave(L"w", sound)
    {
    }

protected:
    void pauseImpl(bool) override {}
    bool stopImpl() override { return true; }
    bool playImpl() override { return true; }
    void setVolumeImpl(float volume) override { gain = volume; }
    void setPitchImpl(float pitch) override { frequency = pitch; }

public:
    float gain = 0.0f;
    float frequency = 0.0f;
};

class BenchCue final : public Engine::ISoundCue {
public:
    BenchCue(Engine::ISound& sound, std::shared_ptr<const Engine::ISoundCuePrefab> prefab)
        : Engine::ISoundCue(sound, std::move(prefab))
    {
        AdvanceWave();
    }
    void SetVariable(const float&, const std::wstring&) override {}
    void SetPosition(const Engine::SoundVector&) override {}
    bool SelectNextWave() override
    {
        std::shared_ptr<Engine::ISoundCueWaveListToPlayEntry> entry;
        if (!GetPlayList().Next(entry))
            return false;
        SetCurrentWave(std::make_shared<SilentWave>(&GetSound()));
        return true;
    }
};

class BenchSound final : public Engine::ISound {
public:
    BenchSound()
        : Engine::ISound(L"BenchSound", nullptr)
    {
    }

    void Update(const float& elapsed) override { UpdateGlobalVariables(elapsed); }
    bool Init() override { return true; }
    std::weak_ptr<Engine::ISoundCue> PlayCue(const std::wstring&, const float&, const Engine::SoundVector&,
                                             std::int32_t) override
    {
        auto cue = std::make_shared<BenchCue>(*this, prefab);
        cues.push_back(cue);
        UpdateCueMixing(cue);
        cue->Play(0.0f);
        return cue;
    }
    std::weak_ptr<Engine::IWave> PlayWave(const std::wstring&, const float&, std::int32_t, std::int32_t) override
    {
        return {};
    }
    void PauseAll() override {}
    void ResumeAll() override {}
    void SetFocus(const bool&) override {}
    CueList GetAllCues() override { return cues; }

    std::shared_ptr<Engine::ISoundCuePrefab> prefab;
    CueList cues;
};

Engine::XML::Node Node(const std::wstring& name, std::initializer_list<std::pair<std::wstring, std::wstring>> attributes,
                       std::initializer_list<Engine::XML::Node> children = {})
{
    Engine::XML::Node node(name);
    for (const auto& [key, value] : attributes)
        node.AddAttribute(Engine::XML::Attribute(key, value));
    for (const Engine::XML::Node& child : children)
        node.AddChild(child);
    return node;
}

Engine::XML::Node Control(const std::wstring& target, const std::wstring& type)
{
    return Node(L"VARIABLES", {{L"VARIABLE", L"FADE"}, {L"CONTROLS", target}},
                {Node(L"CONTROLPOINT", {{L"DATA", L"0"}, {L"POSITION", L"0"}, {L"INTERPOL_TYPE", type}}),
                 Node(L"CONTROLPOINT", {{L"DATA", L"0.7"}, {L"POSITION", L"50"}, {L"INTERPOL_TYPE", type}}),
                 Node(L"CONTROLPOINT", {{L"DATA", L"1"}, {L"POSITION", L"100"}, {L"INTERPOL_TYPE", type}})});
}

} // namespace

int main()
{
    BenchSound sound;
    Engine::XML::Node list(L"OPENAL_PARAMS");
    list.AddChild(Node(L"MIXER", {{L"NAME", L"MUSIC"}}, {Control(L"VOLUME", L"CATMULL")}));
    list.AddChild(Node(L"MIXER", {{L"NAME", L"TONE"}}, {Control(L"PITCH", L"LINEAR")}));
    list.AddChild(Node(L"GLOBAL_VARIABLE", {{L"NAME", L"FADE"}, {L"VAR_VALUE", L"0"}}));
    sound.LoadMixers(list);
    sound.LoadGlobalVariables(list);

    Engine::XML::Node cue = Node(L"CUE_ENTRY", {{L"NAME", L"CUE"}, {L"LOOP", L"-1"}},
                                 {Node(L"WAVES_TO_PLAY", {}, {Node(L"WAVE", {{L"WAVE", L"a"}}), Node(L"WAVE", {{L"WAVE", L"b"}})})});
    Engine::XML::Node mixers(L"MIXER");
    mixers.GetProperties().emplace_back(L"MUSIC");
    mixers.GetProperties().emplace_back(L"TONE");
    cue.AddChild(mixers);
    sound.prefab = std::make_shared<Engine::ISoundCuePrefab>(cue, sound);
    for (int i = 0; i < kCues; ++i)
        sound.PlayCue(L"CUE", 0.0f, {}, 0);

    // A fade long enough to move in every measured step.
    sound.GetGlobalVariable(L"FADE").lock()->SetValue(100.0f, 0.001f, 0.0f);
    const float step = 1.0f / 60.0f;
    for (int i = 0; i < kWarmUpSteps; ++i)
        sound.Update(step);

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i)
        sound.Update(step);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double perStep = std::chrono::duration<double, std::micro>(elapsed).count() / kSteps;

    const float volume = sound.cues.front()->GetMixVolume();
    std::printf("sound mixing: %d cues, 2 mixers, one fading variable: %.2f us per update step (budget %.0f us); "
                "mix volume now %.3f\n",
                kCues, perStep, kBudgetMicroseconds, static_cast<double>(volume));
    return perStep <= kBudgetMicroseconds ? 0 : 1;
}
