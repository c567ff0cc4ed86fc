/*
 * Loads, steps and applies window animators that form trees. CreateFromNode picks the kind, and
 * Load reads the channels and programs and builds the machine before it restarts the channels,
 * because a channel's target may come from a program. Update turns elapsed time into a step scaled
 * by the timing channel, moves the blend channel by it and hands it to the kind. The apply walks
 * multiply weights from parent to child while the kinds change the quad or colour. All draws share
 * one generator, so the order of loading, cloning and stepping decides which values an animator
 * gets.
 */
#include "engine/engine/gui/GUIWindowAnimator.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/foundation/VM.h"
#include "engine/engine/foundation/VMProgram.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIOptions.h"
#include "engine/engine/gui/GUIWindowColorCatmull.h"
#include "engine/engine/gui/GUIWindowMoverCatmull.h"
#include "engine/engine/gui/GUIWindowRotatorCatmull.h"
#include "engine/engine/gui/GUIWindowScalerCatmull.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"GUIWindow", L"GUI");

const std::wstring kLast = L"LAST";
const std::wstring kNow = L"NOW";
const std::wstring kNew = L"NEW";

// How many sub-animator reads enclose the Load that runs now on this thread: the animator being
// loaded sits one level deeper than that.
thread_local int t_subAnimatorDepth = 0;

// Counts one nesting level for as long as it lives, so the depth falls back even when a nested
// Load throws. Copying is deleted because a copy would decrement without having incremented.
struct DepthScope {
    DepthScope() { ++t_subAnimatorDepth; }
    ~DepthScope() { --t_subAnimatorDepth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

// Returns a program built from the named child, or the one passed in when there is no such child.
// Callers move their member in and assign the result back, which is how a reload keeps a program
// the node doesn't mention.
std::shared_ptr<VMProgram> LoadProgram(const XML::Node& node, const wchar_t* name, std::shared_ptr<VMProgram> program)
{
    if (const XML::Node* child = node.GetChild(name))
        return std::make_shared<VMProgram>(*child);
    return program;
}

// Copies deeply because running a program writes inputs such as LAST into its own variables; a
// clone sharing the object would overwrite the inputs of its source.
std::shared_ptr<VMProgram> CopyProgram(const std::shared_ptr<VMProgram>& program)
{
    return program ? std::make_shared<VMProgram>(*program) : nullptr;
}

// Gives every kind a factory of the same signature, so that plain function pointers can fill the
// table in CreateFromNode.
template <class Kind>
std::shared_ptr<GUIWindowAnimator> Make()
{
    return std::make_shared<Kind>();
}

} // namespace

float GUIAnimatorRand(float first, float second)
{
    return GUIWindowAnimator::Rand(first, second);
}

MyMath::RandomizerKISS& GUIWindowAnimator::GetRandomizer()
{
    static MyMath::RandomizerKISS randomizer;
    return randomizer;
}

void GUIWindowAnimator::ResetRandomizer()
{
    // Assigns in place, so references returned earlier by GetRandomizer stay valid and continue
    // from the restarted sequence.
    GetRandomizer() = MyMath::RandomizerKISS();
}

float GUIWindowAnimator::Rand(float first, float second)
{
    return GetRandomizer().RandomRange(first, second);
}

// Uses up one number of the shared generator, so adding or removing a call shifts all later draws.
bool GUIWindowAnimator::DrawPulsatePhase()
{
    return GetRandomizer().Next() % 2 == 0;
}

GUIWindowAnimator::GUIWindowAnimator() = default;

// The machine is left out of the list and built at the end, once the copied programs are there to
// give its size. Channel values, targets and pulsate phases carry over from the source; only the
// speeds are drawn anew.
GUIWindowAnimator::GUIWindowAnimator(const GUIWindowAnimator& other)
    : m_initInMotion(other.m_initInMotion)
    , m_corners(other.m_corners)
    , m_blend(other.m_blend)
    , m_timing(other.m_timing)
    , m_blendProgram(CopyProgram(other.m_blendProgram))
    , m_timeProgram(CopyProgram(other.m_timeProgram))
    , m_program(CopyProgram(other.m_program))
    , m_optionsRatios(other.m_optionsRatios)
    , m_defaultOptionsRatio(other.m_defaultOptionsRatio)
{
    // Blend draws before timing, and both before the sub-animators are cloned; another order would
    // hand out different values from the shared generator.
    for (Channel* channel : {&m_blend, &m_timing}) {
        channel->interpolation.running = true;
        channel->interpolation.speed = Rand(channel->timeFactor[0], channel->timeFactor[1]);
    }
    m_subAnimators.reserve(other.m_subAnimators.size());
    for (const auto& sub : other.m_subAnimators)
        m_subAnimators.push_back(sub->Clone());
    CreateMachine();
}

GUIWindowAnimator::~GUIWindowAnimator() = default;

std::shared_ptr<GUIWindowAnimator> GUIWindowAnimator::CreateFromNode(const XML::Node& node)
{
    using Factory = std::shared_ptr<GUIWindowAnimator> (*)();
    static const std::map<std::wstring, Factory, std::less<>> kinds = {
        {L"MOVER_LINEAR", &Make<GUIWindowMoverLinear>},     {L"MOVER_CATMULL", &Make<GUIWindowMoverCatmull>},
        {L"ROTATOR_LINEAR", &Make<GUIWindowRotatorLinear>}, {L"ROTATOR_CATMULL", &Make<GUIWindowRotatorCatmull>},
        {L"SCALER_LINEAR", &Make<GUIWindowScalerLinear>},   {L"SCALER_CATMULL", &Make<GUIWindowScalerCatmull>},
        {L"COLOR_LINEAR", &Make<GUIWindowColorLinear>},     {L"COLOR_CATMULL", &Make<GUIWindowColorCatmull>},
    };
    std::wstring type;
    node.GetAttribute(type, L"TYPE");
    const auto found = kinds.find(type);
    std::shared_ptr<GUIWindowAnimator> animator = found != kinds.end() ? found->second() : Make<GUIWindowMoverLinear>();
    // Load is virtual, so it runs after construction, when the kind's own override is in effect.
    // It also comes back here through LoadSubAnimators for each child.
    animator->Load(node);
    return animator;
}

void GUIWindowAnimator::LoadTimeKeys(const XML::Node& node, GUIAnimatorRange& timeFactor, bool& changeTimeFactor)
{
    // SPEED is read only when TIME_FAKTOR gives no values, while a valid TIME overrides both.
    if (!node.GetFloatValues(L"TIME_FAKTOR", timeFactor, false))
        node.GetFloatValues(L"SPEED", timeFactor, false);
    // A leg time of 0 or less would be an endless speed: a leg ending every frame, and a NaN
    // position on a step of 0. Such a "TIME" is ignored whole.
    GUIAnimatorRange time{};
    // Turns leg times into speeds: a TIME of 2 and 4 gives factors 0.5 and 0.25.
    if (node.GetFloatValues(L"TIME", time, false) && time[0] > 0.0f && time[1] > 0.0f)
        timeFactor = {1.0f / time[0], 1.0f / time[1]};
    node.GetAttribute(changeTimeFactor, L"CHANGE_TIME_FAKTOR");
}

void GUIWindowAnimator::LoadChannel(const XML::Node& node, Channel& channel, const wchar_t* pairKey,
                                    const wchar_t* prefix)
{
    // The prefix keeps the channels' keys apart on one node: BLEND_ makes BLEND_TIME_FAKTOR,
    // TIMING_ makes TIMING_TIME_FAKTOR. The pair has a key of its own without this scheme.
    const std::wstring start(prefix);
    node.GetFloatValues(pairKey, channel.pair, true);
    node.GetFloatValues(start + L"TIME_FAKTOR", channel.timeFactor, false);
    node.GetAttribute(channel.changeTimeFactor, start + L"CHANGE_TIME_FAKTOR");
    node.GetAttribute(channel.pulsate, start + L"PULSATE");
}

void GUIWindowAnimator::Load(const XML::Node& node)
{
    LoadChannel(node, m_blend, L"BLEND_VERH", L"BLEND_");
    LoadChannel(node, m_timing, L"TIMING", L"TIMING_");
    node.GetAttribute(m_initInMotion, L"INIT_IN_MOTION");

    std::wstring corners;
    if (node.GetAttribute(corners, L"ANIMATE_VERTEX"))
        m_corners = GUICorner::FlagsFromString(corners);

    m_timeProgram = LoadProgram(node, L"TIME_PROGRAM", std::move(m_timeProgram));
    m_blendProgram = LoadProgram(node, L"BLEND_PROGRAM", std::move(m_blendProgram));
    m_program = LoadProgram(node, L"PROGRAM", std::move(m_program));
    // Must follow the three program reads, which decide the stack size, and precede the restarts
    // below, whose target callbacks need the machine to run a program.
    CreateMachine();

    node.GetAttribute(m_defaultOptionsRatio, L"DEFAULT_OPTIONS_BLEND_VERH");
    for (const XML::Node* entry : node.GetChildren(L"OPTIONS_BLEND_VERH")) {
        std::wstring name;
        float ratio = 1.0f;
        entry->GetAttribute(name, L"OPTIONS_NAME");
        entry->GetAttribute(ratio, L"BLEND_VERH");
        // A later entry with the same name replaces the earlier one, and entries from a previous
        // Load stay unless they are named again. An entry without BLEND_VERH counts as 1.
        m_optionsRatios[name] = ratio;
    }

    m_blend.Restart(m_initInMotion, 1.0f, [this] { return NextBlendTarget(); });
    m_timing.Restart(m_initInMotion, 1.0f, [this] { return NextTimingTarget(); });

    LoadSubAnimators(node);
}

void GUIWindowAnimator::LoadSubAnimators(const XML::Node& node)
{
    const std::vector<const XML::Node*> movers = node.GetChildren(L"MOVER");
    const std::vector<const XML::Node*> animators = node.GetChildren(L"ANIMATOR");
    if (movers.empty() && animators.empty())
        return;
    // The top animator loads at depth 0, so the one at depth 15 is the sixteenth level and its
    // children are dropped. A node without children has already returned and causes no warning.
    if (t_subAnimatorDepth + 1 >= kMaxNesting) {
        if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0)) {
            std::wstring type;
            node.GetAttribute(type, L"TYPE");
            Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
                << "Engine::GUIWindowAnimator::Load" << " \"" << node.GetName() << "\" (TYPE \"" << type
                << "\"): sub-animators nested deeper than " << kMaxNesting << " levels skipped";
        }
        return;
    }
    const DepthScope scope;
    m_subAnimators.reserve(m_subAnimators.size() + movers.size() + animators.size());
    // All MOVER children come before all ANIMATOR children, whatever their order in the node. This
    // is also the order in which they are stepped and applied.
    for (const auto* list : {&movers, &animators}) {
        for (const XML::Node* child : *list)
            m_subAnimators.push_back(CreateFromNode(*child));
    }
}

void GUIWindowAnimator::CreateMachine()
{
    // One machine serves all three programs because they run one at a time, so the largest stack
    // is enough. With a size of 0 the present machine, if any, stays.
    std::uint32_t stackSize = 0;
    for (const auto* program : {&m_timeProgram, &m_blendProgram, &m_program}) {
        if (*program)
            stackSize = std::max(stackSize, (*program)->GetStackSize());
    }
    if (stackSize == 0)
        return;
    // Limits the size before the cast, since a value above the signed maximum would not fit the
    // capacity's type.
    const auto capacity = static_cast<std::int32_t>(
        std::min<std::uint32_t>(stackSize, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    m_machine = std::make_shared<VM>(capacity);
}

// Tries the program first, giving it the finished leg's target as LAST and the present value as
// NOW, and expects NEW back. A failed run or unusable output falls through to pulsation or a draw,
// so a target always results.
float GUIWindowAnimator::NextChannelTarget(Channel& channel, VMProgram* program)
{
    if (m_machine && program != nullptr) {
        auto& variables = program->GetVariables();
        variables[kLast].SetFloat(channel.interpolation.end);
        variables[kNow].SetFloat(channel.interpolation.current);
        float value = 0.0f;
        if (m_machine->Run(*program) && ReadOutputs({&kNew}, &value))
            return value;
    }
    if (channel.pulsate) {
        // The phase is read before it flips: with a pair of 0.2 and 0.8 and a phase of false, the
        // targets run 0.2, 0.8, 0.2.
        const bool old = channel.pulsatePhase;
        channel.pulsatePhase = !old;
        return old ? channel.pair[1] : channel.pair[0];
    }
    return Rand(channel.pair[0], channel.pair[1]);
}

float GUIWindowAnimator::NextBlendTarget()
{
    return NextChannelTarget(m_blend, m_blendProgram.get());
}

float GUIWindowAnimator::NextTimingTarget()
{
    return NextChannelTarget(m_timing, m_timeProgram.get());
}

bool GUIWindowAnimator::RunProgram(bool* pulsatePhase)
{
    if (!m_machine || !m_program)
        return false;
    // The flip stands even if the run then fails, but doesn't happen without a machine or program.
    // A null pointer leaves LAST as it was.
    if (pulsatePhase != nullptr) {
        *pulsatePhase = !*pulsatePhase;
        m_program->GetVariables()[kLast].SetBool(*pulsatePhase);
    }
    return m_machine->Run(*m_program);
}

// Call only after a successful run, as it uses the machine unchecked. The array needs room for one
// float per name, and on false its first entries may already be overwritten.
bool GUIWindowAnimator::ReadOutputs(std::initializer_list<const std::wstring*> names, float* values) const
{
    // A program that left an output unset, or set it to no number, gives no target: a NaN
    // target would poison the value for good.
    for (const std::wstring* name : names) {
        const std::optional<float> value = m_machine->FindVariableAsFloat(*name);
        if (!value)
            return false;
        *values++ = *value;
    }
    return true;
}

int GUIWindowAnimator::Update(const float& elapsed)
{
    const auto noBookkeeping = [] {};
    m_timing.Step(elapsed, noBookkeeping, [this] { return NextTimingTarget(); });
    // Uses the timing value just stepped: 0.5 with 0.1 elapsed gives a step of 0.05. The timing
    // channel itself runs on unscaled time, so it can leave a scale of 0 again.
    const float step = m_timing.interpolation.current * elapsed;
    m_blend.Step(step, noBookkeeping, [this] { return NextBlendTarget(); });
    if (step == 0.0f)
        return 0;
    int bits = 0;
    // Sub-animators get the raw time because each applies its own timing channel; passing the step
    // would compound the scales down the tree.
    for (const auto& sub : m_subAnimators)
        bits |= sub->Update(elapsed);
    return Advance(step) | bits;
}

GUIAnimatorOptions GUIWindowAnimator::ReadOptions(const GUIAnim& state)
{
    return ReadOptions(state.GetOptions(0));
}

GUIAnimatorOptions GUIWindowAnimator::ReadOptions(const GUIOptions* options)
{
    if (options == nullptr)
        return {};
    // Points at the block's own name rather than copying it, so the result must not outlive the
    // options block.
    return {options->GetMoverBlendVerh(0), &options->GetName()};
}

float GUIWindowAnimator::GetWeight(const GUIAnimatorOptions& options, float incoming) const
{
    // The limit applies before the other factors: a blend of 0.8 with an option of 2 gives 1.6,
    // cut to 1; an incoming 0.5 and a ratio of 1.5 then make 0.75.
    const float blend = std::clamp(m_blend.interpolation.current * options.moverBlendVerh, 0.0f, 1.0f);
    float weight = blend * incoming;
    float ratio = m_defaultOptionsRatio;
    if (options.optionsName != nullptr && !m_optionsRatios.empty()) {
        const auto found = m_optionsRatios.find(*options.optionsName);
        if (found != m_optionsRatios.end())
            ratio = found->second;
    }
    return weight * ratio;
}

void GUIWindowAnimator::ApplyToQuad(QUAD<float>& quad, const QUAD<float>& parent, const GUIAnim& state, float weight)
{
    ApplyToQuad(quad, parent, ReadOptions(state), weight);
}

void GUIWindowAnimator::ApplyToQuad(QUAD<float>& quad, const QUAD<float>& parent, const GUIAnimatorOptions& options,
                                    float weight)
{
    const float own = GetWeight(options, weight);
    // Written as a negated comparison so that a NaN weight also stops here instead of spreading
    // into the corners.
    if (!(own > 0.0f))
        return;
    AnimateQuad(quad, parent, own);
    // Options are passed on unchanged and count again at each level: with an option of 0.5 and all
    // other factors 1, the parent weighs 0.5 and its child 0.25.
    for (const auto& sub : m_subAnimators)
        sub->ApplyToQuad(quad, parent, options, own);
}

void GUIWindowAnimator::ApplyToColor(cml::vector4f& color, const GUIAnim& state, float weight)
{
    ApplyToColor(color, ReadOptions(state), weight);
}

void GUIWindowAnimator::ApplyToColor(cml::vector4f& color, const GUIAnimatorOptions& options, float weight)
{
    const float own = GetWeight(options, weight);
    if (!(own > 0.0f))
        return;
    // The kind tints first, so sub-animators work on the colour it has already changed.
    AnimateColor(color, own);
    for (const auto& sub : m_subAnimators)
        sub->ApplyToColor(color, options, own);
}

// Empty defaults let a kind override only what it changes. The apply walk still reaches its
// sub-animators, so a colour kind can sit below a mover.
void GUIWindowAnimator::AnimateQuad(QUAD<float>&, const QUAD<float>&, float) {}

void GUIWindowAnimator::AnimateColor(cml::vector4f&, float) {}

} // namespace Engine
