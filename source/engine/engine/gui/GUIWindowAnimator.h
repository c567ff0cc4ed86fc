#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/gui/GUIAnimatorLeg.h"
#include "engine/engine/gui/GUICorner.h"

namespace Engine {

class GUIAnim;
class GUIOptions;
class VM;
class VMProgram;

namespace MyMath {
class RandomizerKISS;
}

namespace XML {
class Node;
}

// What an animator's weight takes from the window's actual state: the option MOVER_BLEND_VERH
// and the name of the state's options block (null without one).
struct GUIAnimatorOptions {
    float moverBlendVerh = 1.0f;
    const std::wstring* optionsName = nullptr;
};

// Changes a window's look on top of its goals, leg after leg, for ever: the kinds move, turn or
// scale the window's quad, or tint its colour (GUIWindowMoverLinear and the classes beside it).
//
// Every animator runs two channels: the blend channel's value is its weight, the timing
// channel's value scales its time. A channel's targets, and a kind's, come from a value-script
// program when one is loaded and ends through RETURN with a number in each output, else from
// pulsation between two values, else from a random draw. All animators draw from one generator
// of their own that nobody seeds, so a run repeats its draws.
//
// Sub-animators ("MOVER" and "ANIMATOR" children) are stepped and applied through their parent
// only. They nest at most kMaxNesting levels deep (the top animator counts as one); deeper ones
// are skipped when read, with a warning, so that Update, the apply walks and Clone stay bounded.
//
// No lock: the window steps and applies its animators on its update path.
class GUIWindowAnimator {
public:
    // Change bits of Update and Advance.
    static constexpr int kQuadChanged = 1;
    static constexpr int kColorChanged = 2;
    static constexpr int kMaxNesting = 16;

    struct Channel : GUIAnimatorLeg<float> {
        Channel()
            : GUIAnimatorLeg<float>(1.0f)
        {
        }
        bool pulsate = true;
        // false: the first value of the pair comes next.
        bool pulsatePhase = false;
        std::array<float, 2> pair{1.0f, 1.0f};
    };

    using OptionsRatios = std::map<std::wstring, float, std::less<>>;

    GUIWindowAnimator();
    GUIWindowAnimator& operator=(const GUIWindowAnimator&) = delete;
    virtual ~GUIWindowAnimator();

    // A loaded animator of the kind the node's "TYPE" names (exactly, case included); any other
    // type or none gives a linear mover. Never empty.
    static std::shared_ptr<GUIWindowAnimator> CreateFromNode(const XML::Node& node);

    // A copy of the same kind: new speeds, copies of the programs, its own machine, clones of
    // the sub-animators; the kind redraws its targets.
    virtual std::unique_ptr<GUIWindowAnimator> Clone() const = 0;
    // Absent keys keep what the animator has (its construction's values, or a template's when
    // it is a clone). Restarts both channels, then reads the sub-animators, appending them.
    virtual void Load(const XML::Node& node);
    // Steps the channels and, unless the time scale makes the step 0, the sub-animators (with
    // the unscaled time) and the kind. Change bits of the kind and the sub-animators.
    virtual int Update(const float& elapsed);

    // The kind's change with the animator's weight, then the sub-animators' with that weight as
    // theirs; nothing at all when the weight is 0 or less.
    void ApplyToQuad(QUAD<float>& quad, const QUAD<float>& parent, const GUIAnim& state, float weight);
    void ApplyToQuad(QUAD<float>& quad, const QUAD<float>& parent, const GUIAnimatorOptions& options, float weight);
    void ApplyToColor(cml::vector4f& color, const GUIAnim& state, float weight);
    void ApplyToColor(cml::vector4f& color, const GUIAnimatorOptions& options, float weight);
    // Reads the options the weight uses from a window's actual state, once for all animators.
    static GUIAnimatorOptions ReadOptions(const GUIAnim& state);
    // The same from an options block: its MOVER_BLEND_VERH and its name. Without a block the
    // option's default and no name, so the default options ratio applies.
    static GUIAnimatorOptions ReadOptions(const GUIOptions* options);
    // The weight before the kind acts: the blend value times MOVER_BLEND_VERH, limited to
    // 0..1, times the incoming weight and the options block's ratio (not limited).
    float GetWeight(const GUIAnimatorOptions& options, float incoming) const;

    float NextBlendTarget();
    float NextTimingTarget();
    // A machine as large as the largest stack of the programs, when there is a program.
    void CreateMachine();

    const Channel& GetBlendChannel() const { return m_blend; }
    const Channel& GetTimingChannel() const { return m_timing; }
    bool IsInitInMotion() const { return m_initInMotion; }
    std::int32_t GetCorners() const { return m_corners; }
    const OptionsRatios& GetOptionsRatios() const { return m_optionsRatios; }
    float GetDefaultOptionsRatio() const { return m_defaultOptionsRatio; }
    const std::vector<std::shared_ptr<GUIWindowAnimator>>& GetSubAnimators() const { return m_subAnimators; }
    const VMProgram* GetBlendProgram() const { return m_blendProgram.get(); }
    const VMProgram* GetTimeProgram() const { return m_timeProgram.get(); }
    const VMProgram* GetProgram() const { return m_program.get(); }
    const VM* GetMachine() const { return m_machine.get(); }

    // The animators' generator: made on first use, never seeded.
    static MyMath::RandomizerKISS& GetRandomizer();
    // Puts the generator back to its first-use state, so that a test can repeat the draws.
    static void ResetRandomizer();
    // rand(a, b): a without a draw when a equals b, else a value between them.
    static float Rand(float first, float second);

protected:
    GUIWindowAnimator(const GUIWindowAnimator& other);

    virtual void AnimateQuad(QUAD<float>& quad, const QUAD<float>& parent, float weight);
    virtual void AnimateColor(cml::vector4f& color, float weight);
    virtual int Advance(const float& step) = 0;

    // "TIME_FAKTOR" (else "SPEED"), "TIME" and "CHANGE_TIME_FAKTOR" of a kind.
    template <class T>
    static void LoadTimeKeys(const XML::Node& node, GUIAnimatorLeg<T>& leg)
    {
        LoadTimeKeys(node, leg.timeFactor, leg.changeTimeFactor);
    }
    static void LoadTimeKeys(const XML::Node& node, GUIAnimatorRange& timeFactor, bool& changeTimeFactor);
    // Calls change(corner, index) for each animated corner of the quad: TL is corner 0, TR 1,
    // BR 2 and BL 3.
    template <class Change>
    void ChangeCorners(QUAD<float>& quad, Change&& change) const
    {
        if (m_corners & GUICorner::TL)
            change(quad.c0, 0);
        if (m_corners & GUICorner::TR)
            change(quad.c1, 1);
        if (m_corners & GUICorner::BR)
            change(quad.c2, 2);
        if (m_corners & GUICorner::BL)
            change(quad.c3, 3);
    }
    // The pulsate phase a kind starts with: true when the generator's next number is even.
    static bool DrawPulsatePhase();

    // Runs the kind's program, when there is a machine and a program: with the pulsate phase
    // as its input "LAST" when the kind pulsates (the phase flips first). True when the run
    // ended through RETURN.
    bool RunProgram(bool* pulsatePhase);
    // Reads the outputs of the last run into values; false, when one of them is missing or no
    // number, so that the rule without program applies.
    bool ReadOutputs(std::initializer_list<const std::wstring*> names, float* values) const;

    bool m_initInMotion = false;
    std::int32_t m_corners = GUICorner::ALL;

private:
    float NextChannelTarget(Channel& channel, VMProgram* program);
    void LoadChannel(const XML::Node& node, Channel& channel, const wchar_t* pairKey, const wchar_t* prefix);
    void LoadSubAnimators(const XML::Node& node);

    Channel m_blend;
    Channel m_timing;
    std::shared_ptr<VMProgram> m_blendProgram;
    std::shared_ptr<VMProgram> m_timeProgram;
    std::shared_ptr<VMProgram> m_program;
    std::shared_ptr<VM> m_machine;
    OptionsRatios m_optionsRatios;
    float m_defaultOptionsRatio = 1.0f;
    std::vector<std::shared_ptr<GUIWindowAnimator>> m_subAnimators;
};

} // namespace Engine
