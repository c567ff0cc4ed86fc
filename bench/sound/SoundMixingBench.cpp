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
#include "engine/engine/sound/ISoundCuePrefab.h"
#include "support/MakeNode.h"
#include "support/SilentSound.h"

namespace {

using TestSupport::MakeNode;

constexpr int kCues = 64;
// At the 1/60 s step used in main, the warm-up covers about 3.3 s and the measured part about 333
// s of simulated time. The fade starts before both, so it has to outlast their sum.
constexpr int kWarmUpSteps = 200;
constexpr int kSteps = 20000;
constexpr double kBudgetMicroseconds = 100.0;

// PlayCue ignores the name, volume, position and last argument and makes every cue from the one
// prefab, so the prefab must be set before the first call. The caller gets only a weak pointer;
// main drops it and later reaches the cue through the cues list.
class BenchSound final : public BenchSupport::SilentSound {
public:
    BenchSound()
        : SilentSound(L"BenchSound")
    {
    }

    std::weak_ptr<Engine::ISoundCue> PlayCue(const std::wstring&, const float&, const Engine::SoundVector&,
                                             std::int32_t) override
    {
        auto cue = MakeCue(prefab);
        cue->Play(0.0f);
        return cue;
    }

    std::shared_ptr<Engine::ISoundCuePrefab> prefab;
};

// Ties one target to FADE through three points: 0 gives 0, 50 gives 0.7 and 100 gives 1. At 25,
// halfway to the second point, a linear curve gives 0.35.
Engine::XML::Node Control(const std::wstring& target, const std::wstring& type)
{
    return MakeNode(L"VARIABLES", {{L"VARIABLE", L"FADE"}, {L"CONTROLS", target}},
                    {MakeNode(L"CONTROLPOINT", {{L"DATA", L"0"}, {L"POSITION", L"0"}, {L"INTERPOL_TYPE", type}}),
                     MakeNode(L"CONTROLPOINT", {{L"DATA", L"0.7"}, {L"POSITION", L"50"}, {L"INTERPOL_TYPE", type}}),
                     MakeNode(L"CONTROLPOINT", {{L"DATA", L"1"}, {L"POSITION", L"100"}, {L"INTERPOL_TYPE", type}})});
}

} // namespace

int main()
{
    BenchSound sound;
    Engine::XML::Node list(L"OPENAL_PARAMS");
    // The mixers use different targets and curve types, so each step pays for both kinds of
    // interpolation.
    list.AddChild(MakeNode(L"MIXER", {{L"NAME", L"MUSIC"}}, {Control(L"VOLUME", L"CATMULL")}));
    list.AddChild(MakeNode(L"MIXER", {{L"NAME", L"TONE"}}, {Control(L"PITCH", L"LINEAR")}));
    list.AddChild(MakeNode(L"GLOBAL_VARIABLE", {{L"NAME", L"FADE"}, {L"VAR_VALUE", L"0"}}));
    sound.LoadMixers(list);
    sound.LoadGlobalVariables(list);

    Engine::XML::Node cue = MakeNode(L"CUE_ENTRY", {{L"NAME", L"CUE"}, {L"LOOP", L"-1"}},
                                     {MakeNode(L"WAVES_TO_PLAY", {},
                                               {MakeNode(L"WAVE", {{L"WAVE", L"a"}}),
                                                MakeNode(L"WAVE", {{L"WAVE", L"b"}})})});
    Engine::XML::Node mixers(L"MIXER");
    mixers.GetProperties().emplace_back(L"MUSIC");
    mixers.GetProperties().emplace_back(L"TONE");
    cue.AddChild(mixers);
    // Built only after the mixers are attached to the cue's node, and before the loop that plays
    // from it.
    sound.prefab = std::make_shared<Engine::ISoundCuePrefab>(cue, sound);
    for (int i = 0; i < kCues; ++i)
        sound.PlayCue(L"CUE", 0.0f, {}, 0);

    // A fade long enough to move in every measured step.
    sound.GetGlobalVariable(L"FADE").lock()->SetValue(100.0f, 0.001f, 0.0f);
    // A fixed step makes the fade advance equally on every machine, whatever the real time taken.
    const float step = 1.0f / 60.0f;
    for (int i = 0; i < kWarmUpSteps; ++i)
        sound.Update(step);

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i)
        sound.Update(step);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // This is a mean, not a median, so a single stall counts too. At the budget, the 20000 steps
    // take 2 s.
    const double perStep = std::chrono::duration<double, std::micro>(elapsed).count() / kSteps;

    const float volume = sound.cues.front()->GetMixVolume();
    std::printf("sound mixing: %d cues, 2 mixers, one fading variable: %.2f us per update step (budget %.0f us); "
                "mix volume now %.3f\n",
                kCues, perStep, kBudgetMicroseconds, static_cast<double>(volume));
    return perStep <= kBudgetMicroseconds ? 0 : 1;
}
