/*
 * Checks how mixers turn variable values into a volume and a pitch. Each control of a mixer looks
 * up its variable, sends the value through a curve and combines the result with the volume or
 * pitch so far; at the end the mixer clamps both to its limits. Small builders make the curves as
 * XML nodes, and the fixture supplies a global variable to feed them. Most cases apply one mixer
 * directly, while the last test lets a cue run through several mixers named by its template.
 */
#include "engine/engine/sound/ISoundMixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/sound/ICueSoundVariable.h"
#include "engine/engine/sound/RecordingSound.h"

namespace {

using SoundTest::MakeNode;
using SoundTest::MakeTextNode;

// POSITION is the input at which the point lies and DATA the curve's result there, so the
// arguments come in the order output, input.
Engine::XML::Node Point(const std::wstring& value, const std::wstring& position)
{
    return MakeNode(L"CONTROLPOINT", {{L"DATA", value}, {L"POSITION", position}});
}

// 0 -> 0, 100 -> 1, by position.
Engine::XML::Node Ramp(const std::wstring& variable, const std::wstring& target, const std::wstring& operation)
{
    // Inputs between the points are interpolated: the fixture's VAR of 50 lies halfway and gives
    // 0.5.
    return MakeNode(L"VARIABLES", {{L"VARIABLE", variable}, {L"CONTROLS", target}, {L"OPERATION", operation}},
                    {Point(L"0", L"0"), Point(L"1", L"100")});
}

// x whatever the input.
Engine::XML::Node Constant(const std::wstring& variable, const std::wstring& target, const std::wstring& operation,
                           const std::wstring& x)
{
    // A single point is enough, as the curve then has the same value everywhere.
    return MakeNode(L"VARIABLES", {{L"VARIABLE", variable}, {L"CONTROLS", target}, {L"OPERATION", operation}},
                    {Point(x, L"0")});
}

// Every value at its own place: the input itself, up to 100.
Engine::XML::Node Identity(const std::wstring& variable)
{
    // "CONTROLS" is left out, so the control acts on the volume by default. With SET, the
    // resulting volume is the input itself, which lets a test read off which value a mixer found.
    return MakeNode(L"VARIABLES", {{L"VARIABLE", variable}, {L"OPERATION", L"SET"}},
                    {Point(L"0", L"0"), Point(L"100", L"100")});
}

class SoundMixerTest : public testing::Test {
protected:
    SoundMixerTest()
    {
        // VAR is global, so mixers find it without a cue. Lists that a test loads later add to it
        // and don't remove it.
        sound.LoadGlobalVariables(MakeNode(
            L"OPENAL_PARAMS", {}, {MakeNode(L"GLOBAL_VARIABLE", {{L"NAME", L"VAR"}, {L"VAR_VALUE", L"50"}})}));
    }

    // The values a mix starts from. Expected results are counted from here: ADD 0.3 on an
    // untouched volume gives 1.3.
    struct Mix {
        float volume = 1.0f;
        float pitch = 0.0f;
    };

    // Builds a fresh mixer for each call and starts from a fresh mix, so no result carries over.
    // Without a cue, only global variables can supply an input.
    Mix Apply(const Engine::XML::Node& mixerNode, const std::shared_ptr<Engine::ISoundCue>& cue = nullptr)
    {
        const Engine::ISoundMixer mixer(mixerNode, sound);
        Mix mix;
        mixer.Apply(mix.volume, mix.pitch, cue);
        return mix;
    }

    SoundTest::RecordingSound sound;
};

TEST_F(SoundMixerTest, ControlsCombineInOrderAndTheMixerClamps)
{
    // Each control works on what the one before it left: the ramp gives 0.5 and MULTIPLY by 0.5
    // makes it 0.25. MINIMIZE keeps the smaller of 0.8 and 0.3, MAXIMIZE the larger. Limits apply
    // even without a control: in "own limits" nothing touches the pitch, yet MIN_PITCH lifts it
    // from 0 to 0.5. A skipped control leaves the starting values 1 and 0.
    struct {
        const char* what;
        Engine::XML::Node mixer;
        float volume, pitch;
    } cases[] = {
        {"default volume through the curve", MakeNode(L"MIXER", {}, {Ramp(L"VAR", L"VOLUME", L"DEFAULT")}), 0.5f, 0.0f},
        {"then multiply by 0.5",
         MakeNode(L"MIXER", {},
                  {Ramp(L"VAR", L"VOLUME", L"DEFAULT"), Constant(L"VAR", L"VOLUME", L"MULTIPLY", L"0.5")}),
         0.25f, 0.0f},
        {"minimize", MakeNode(L"MIXER", {},
                              {Constant(L"VAR", L"VOLUME", L"SET", L"0.8"), Constant(L"VAR", L"VOLUME", L"MINIMIZE", L"0.3")}),
         0.3f, 0.0f},
        {"maximize", MakeNode(L"MIXER", {},
                              {Constant(L"VAR", L"VOLUME", L"SET", L"0.8"), Constant(L"VAR", L"VOLUME", L"MAXIMIZE", L"0.3")}),
         0.8f, 0.0f},
        {"set", MakeNode(L"MIXER", {},
                         {Constant(L"VAR", L"VOLUME", L"SET", L"0.8"), Constant(L"VAR", L"VOLUME", L"SET", L"0.3")}),
         0.3f, 0.0f},
        {"add", MakeNode(L"MIXER", {}, {Constant(L"VAR", L"VOLUME", L"ADD", L"0.3")}), 1.3f, 0.0f},
        {"default pitch adds", MakeNode(L"MIXER", {}, {Constant(L"VAR", L"PITCH", L"DEFAULT", L"0.2")}), 1.0f, 0.2f},
        {"pitch within -1 and 1", MakeNode(L"MIXER", {}, {Constant(L"VAR", L"PITCH", L"DEFAULT", L"3")}), 1.0f, 1.0f},
        {"own limits",
         MakeNode(L"MIXER", {{L"MAX_VOLUME", L"0.4"}, {L"MIN_PITCH", L"0.5"}}, {Constant(L"VAR", L"VOLUME", L"SET", L"0.8")}),
         0.4f, 0.5f},
        {"a variable of no kind is skipped",
         MakeNode(L"MIXER", {}, {Constant(L"NOBODY", L"VOLUME", L"SET", L"0")}), 1.0f, 0.0f},
        {"a curve without points is skipped",
         MakeNode(L"MIXER", {}, {MakeNode(L"VARIABLES", {{L"VARIABLE", L"VAR"}, {L"OPERATION", L"SET"}})}), 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Mix mix = Apply(c.mixer);
        EXPECT_FLOAT_EQ(mix.volume, c.volume);
        EXPECT_FLOAT_EQ(mix.pitch, c.pitch);
    }
}

TEST_F(SoundMixerTest, ReadsItsNameAndControls)
{
    const Engine::ISoundMixer named(MakeNode(L"MIXER", {{L"NAME", L"MUSIC"}}, {Ramp(L"VAR", L"PITCH", L"ADD")}), sound);
    EXPECT_EQ(named.GetName(), L"MUSIC");
    ASSERT_EQ(named.GetControls().size(), 1u);
    EXPECT_EQ(named.GetControls()[0].target, Engine::SoundControlTarget::PITCH);
    EXPECT_EQ(named.GetControls()[0].operation, Engine::SoundControlOperation::ADD);
    EXPECT_TRUE(named.HasControlOn(L"VAR"));
    EXPECT_FALSE(named.HasControlOn(L"OTHER"));

    // An empty "VARIABLES" node still counts as a control, with volume as its target and DEFAULT
    // as its operation.
    const Engine::ISoundMixer unnamed(MakeNode(L"MIXER", {}, {MakeNode(L"VARIABLES")}), sound);
    EXPECT_EQ(unnamed.GetName(), L"");
    EXPECT_EQ(unnamed.GetControls()[0].target, Engine::SoundControlTarget::VOLUME);
    EXPECT_EQ(unnamed.GetControls()[0].operation, Engine::SoundControlOperation::DEFAULT);
    EXPECT_EQ(unnamed.GetMinPitch(), -1.0f);
    EXPECT_EQ(unnamed.GetMaxPitch(), 1.0f);
}

TEST_F(SoundMixerTest, InputsComeFromTheGlobalVariableThenTheCueThenTheCueVariable)
{
    sound.LoadList(MakeNode(
        L"OPENAL_PARAMS", {},
        {MakeNode(L"CUE_ENTRY", {{L"NAME", L"C"}}),
         MakeNode(L"GLOBAL_VARIABLE", {{L"NAME", L"SHARED"}, {L"VAR_VALUE", L"10"}}),
         MakeNode(L"CUE_VARIABLE", {{L"NAME", L"SHARED"}, {L"INIT_VALUE", L"60"}}),
         MakeNode(L"CUE_VARIABLE", {{L"NAME", L"PER_CUE"}, {L"INIT_VALUE", L"20"}})}));
    // The negative delay makes the recording back-end create and keep the cue without playing it,
    // which is all the lookup needs.
    sound.PlayCue(L"C", -1.0f, {}, 0);
    const std::shared_ptr<Engine::ISoundCue> cue = sound.Cue(L"C");
    // A value the cue keeps under a name that no registered variable has.
    Engine::ICueSoundVariableDefault local(sound);
    // The name has to be set first, because the value is stored in the cue under it.
    local.SetName(L"LOCAL");
    local.SetValueForCue(30.0f, cue);

    // SHARED exists as a global variable with 10 and as a cue variable with 60; the global one
    // wins. PER_CUE has no value in the cue yet, so its initial 20 is used.
    EXPECT_FLOAT_EQ(Apply(MakeNode(L"MIXER", {}, {Identity(L"SHARED")}), cue).volume, 10.0f);
    EXPECT_FLOAT_EQ(Apply(MakeNode(L"MIXER", {}, {Identity(L"PER_CUE")}), cue).volume, 20.0f);
    EXPECT_FLOAT_EQ(Apply(MakeNode(L"MIXER", {}, {Identity(L"LOCAL")}), cue).volume, 30.0f);

    const auto perCue = sound.GetCueVariable(L"PER_CUE").lock();
    // Once the cue holds its own value, that value goes before the cue variable's initial one, so
    // the same mixer now gives 40 instead of 20.
    perCue->SetValueForCue(40.0f, cue);
    EXPECT_FLOAT_EQ(Apply(MakeNode(L"MIXER", {}, {Identity(L"PER_CUE")}), cue).volume, 40.0f);
}

TEST_F(SoundMixerTest, ACuesMixersWorkInTheTemplatesOrderOnEachOthersClampedResult)
{
    sound.LoadList(MakeNode(
        L"OPENAL_PARAMS", {},
        {MakeNode(L"MIXER", {{L"NAME", L"CAP"}, {L"MAX_VOLUME", L"0.5"}}, {Constant(L"VAR", L"VOLUME", L"SET", L"0.8")}),
         MakeNode(L"MIXER", {{L"NAME", L"DOUBLE"}}, {Constant(L"VAR", L"VOLUME", L"MULTIPLY", L"2")}),
         MakeNode(L"CUE_ENTRY", {{L"NAME", L"CAP_FIRST"}}, {MakeTextNode(L"MIXER", {L"CAP", L"MISSING", L"DOUBLE"})}),
         MakeNode(L"CUE_ENTRY", {{L"NAME", L"DOUBLE_FIRST"}}, {MakeTextNode(L"MIXER", {L"DOUBLE", L"CAP"})})}));
    // Not played, but PlayCue computes the mix before it looks at the delay, so the mix volume is
    // already there.
    sound.PlayCue(L"CAP_FIRST", -1.0f, {}, 0);
    sound.PlayCue(L"DOUBLE_FIRST", -1.0f, {}, 0);

    // CAP sets 0.8 and clamps it to 0.5, MISSING is passed over, and DOUBLE makes 1.0 of the
    // clamped value; without the clamp in between it would be 1.6.
    EXPECT_FLOAT_EQ(sound.Cue(L"CAP_FIRST")->GetMixVolume(), 1.0f);
    // In the other order DOUBLE's result is overwritten by CAP's SET to 0.8, which is then clamped
    // to 0.5. The order of names in the template therefore changes the result.
    EXPECT_FLOAT_EQ(sound.Cue(L"DOUBLE_FIRST")->GetMixVolume(), 0.5f);
}

} // namespace
