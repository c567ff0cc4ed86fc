/*
 * Plays a list of condition and effect pairs on a mesh, driven by the mesh's update signal. Start
 * resets the run state, applies the start effect and evaluates the pairs; after that each update
 * advances the clock, evaluates the pairs in order and then tries the stop pair. All of them share
 * one clock, which effects receive by reference, so an effect can change the time and loop count
 * that later pairs see in the same pass. Conditions and effects are trees, loaded from and saved
 * to nested nodes of the same shape.
 */
#include "engine/engine/animation/AnimatedAnimations.h"

#include <cwchar>
#include <utility>

#include "engine/engine/animation/AnimatedMesh.h"
#include "engine/engine/animation/AnimationInstance.h"
#include "engine/engine/animation/ConditionEvent.h"
#include "engine/engine/animation/EffectAction.h"
#include "engine/engine/animation/PlayType.h"
#include "engine/engine/foundation/Node.h"

namespace Engine::AnimatedMesh2D {

namespace {

void ReadNames(const XML::Node& node, std::set<std::wstring>& names)
{
    node.ForEachProperty(names);
}

// The names are the node's bare properties, not attributes, which is where ReadNames looks for
// them.
void WriteNames(XML::Node& node, const std::set<std::wstring>& names)
{
    for (const std::wstring& name : names)
        node.GetProperties().emplace_back(name);
}

// A flag-set text: names that set bits, "!"-names that clear them.
template <class Flags>
void ReadFlags(const XML::Node& node, const wchar_t* key, std::int32_t& flags)
{
    if (const XML::Attribute* text = node.FindAttribute(key))
        flags = Flags::FlagsFromString(text->GetText());
}

// Unsigned, with negative texts wrapping as they do in 32 bits ("-1" is the largest count).
void ReadCount(const XML::Node& node, const wchar_t* key, std::uint32_t& count)
{
    // A missing attribute keeps the count's default, whereas a text without leading digits sets it
    // to 0. "12abc" gives 12.
    const XML::Attribute* attribute = node.FindAttribute(key);
    if (attribute == nullptr)
        return;
    const std::wstring& text = attribute->GetText();
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(text.c_str(), &end, 10);
    count = end == text.c_str() ? 0u : static_cast<std::uint32_t>(value);
}

// The instances of the mesh named by one of the names, each once.
void CollectTargets(const AnimatedMesh& mesh, const std::set<std::wstring>& names,
                    std::vector<std::shared_ptr<AnimationInstance>>& targets)
{
    targets.clear();
    if (names.empty())
        return;
    for (const auto& instance : mesh.GetInstances()) {
        if (names.count(instance->GetName()) != 0)
            targets.push_back(instance);
    }
}

// Callers fold with this from the neutral start value, true for "and" and false for "or", so the
// first operand decides alone.
bool Combine(bool value, bool with, bool conjunction)
{
    return conjunction ? (value && with) : (value || with);
}

} // namespace

// ---- Condition ----

void AnimatedAnimations::Condition::Load(const XML::Node& node)
{
    node.GetAttribute(andInstance, L"AND_INSTANCE");
    ReadNames(node, instanceNames);
    node.GetAttribute(andInstanceConditions, L"AND_INSTANCE_CONDITIONS");
    ReadFlags<ConditionEvent>(node, L"CONDITION", events);
    node.GetAttribute(instanceTime, L"INST_TIME_PARAM");
    ReadCount(node, L"INST_LOOP_PARAM", instanceLoops);
    node.GetAttribute(time, L"TIME_PARAM");
    ReadCount(node, L"LOOP_PARAM", loops);
    node.GetAttribute(invert, L"INVERT");
    node.GetAttribute(andSubs, L"AND_SUBS");
    // "CONDITION" is both the attribute with the event flags and the name of the child nodes.
    // Loaded children are appended to those already there.
    for (const XML::Node* child : node.GetChildren(L"CONDITION")) {
        auto sub = std::make_shared<Condition>();
        sub->Load(*child);
        subs.push_back(std::move(sub));
    }
}

void AnimatedAnimations::Condition::Save(XML::Node& node) const
{
    node.AddAttribute(XML::Attribute(L"CONDITION", ConditionEvent::FlagsToString(events)));
    node.AddAttribute(XML::Attribute(L"AND_INSTANCE", andInstance));
    node.AddAttribute(XML::Attribute(L"AND_INSTANCE_CONDITIONS", andInstanceConditions));
    node.AddAttribute(XML::Attribute(L"TIME_PARAM", time));
    node.AddAttribute(XML::Attribute(L"LOOP_PARAM", loops));
    node.AddAttribute(XML::Attribute(L"INST_TIME_PARAM", instanceTime));
    node.AddAttribute(XML::Attribute(L"INST_LOOP_PARAM", instanceLoops));
    node.AddAttribute(XML::Attribute(L"INVERT", invert));
    node.AddAttribute(XML::Attribute(L"AND_SUBS", andSubs));
    WriteNames(node, instanceNames);
    for (const auto& sub : subs) {
        XML::Node child(L"CONDITION");
        sub->Save(child);
        node.AddChild(std::move(child));
    }
}

// The result starts as true and is narrowed by the instance tests, the clock tests and the
// subconditions, in that order; the inversion comes last. A condition without events or
// subconditions therefore holds, and its inverted form does not.
bool AnimatedAnimations::Condition::Check(AnimatedMesh& mesh, const EffectClock& clock)
{
    // A clock set back (SET_TIME) lets the time tests pass once more.
    if (previous.time > clock.time)
        previous.time = clock.time - 0.01f;
    bool result = true;
    if (events & ConditionEvent::ON_INST) {
        std::vector<std::shared_ptr<AnimationInstance>> targets;
        CollectTargets(mesh, instanceNames, targets);
        // Names that match no instance fail the condition, but an empty name list skips the
        // instance tests and lets it hold.
        if (!instanceNames.empty() && targets.empty()) {
            result = false;
        } else {
            result = andInstance || targets.empty();
            for (const auto& target : targets) {
                // Each instance gets its own result from the tests whose flags are set, joined by
                // andInstanceConditions; andInstance then joins the results of the instances.
                bool t = andInstanceConditions;
                const auto test = [&](std::int32_t event, bool holds) {
                    if (events & event)
                        t = Combine(t, holds, andInstanceConditions);
                };
                const auto loopCounter = static_cast<std::uint32_t>(target->loopCounter);
                test(ConditionEvent::ON_INST_PLAY, target->started);
                test(ConditionEvent::ON_INST_STOP, target->stopped);
                test(ConditionEvent::ON_INST_TIME_REACHED, target->time >= instanceTime);
                test(ConditionEvent::ON_INST_TIME, target->time >= instanceTime);
                // With instanceLoops at 2, this passes only at counter 2 while loopPassed is set;
                // the test below passes at 2, 3 and every higher count.
                test(ConditionEvent::ON_INST_LOOP_REACHED, loopCounter == instanceLoops && target->loopPassed);
                test(ConditionEvent::ON_INST_LOOP, loopCounter >= instanceLoops);
                result = Combine(result, t, andInstance);
            }
        }
    }
    // Passes on the check in which the clock crosses the time. For time 1.0, a previous 0.98 and a
    // clock of 1.02 pass; on the next check previous is 1.02 and it fails. If the clock is then
    // set to 0.5, previous becomes 0.49 and 1.0 can be crossed again.
    if (events & ConditionEvent::ON_TIME_REACHED)
        result = result && clock.time >= time && time > previous.time;
    if (events & ConditionEvent::ON_TIME)
        result = result && clock.time >= time;
    // Needs the exact count, so a step that jumps over it is missed: going from 2 to 4 does not
    // pass for 3.
    if (events & ConditionEvent::ON_LOOP_REACHED)
        result = result && clock.loops == loops && previous.loops != loops;
    if (events & ConditionEvent::ON_LOOP)
        result = result && clock.loops >= loops;
    // Subconditions are left unchecked while the condition's own tests fail, and their previous
    // clocks stay as they were.
    if (result && !subs.empty()) {
        if (andSubs) {
            // The first failure ends the checking, so later subconditions keep an older previous
            // clock. One waiting for time 1.0 with previous at 0.9 still passes if it is first
            // reached at 1.5.
            for (const auto& sub : subs)
                result = result && sub->Check(mesh, clock);
        } else {
            bool any = false;
            // Check stands left of the || so that every subcondition runs and records the clock,
            // even after one has passed.
            for (const auto& sub : subs)
                any = sub->Check(mesh, clock) || any;
            result = any;
        }
    }
    // Recorded whether or not the condition held, and before any effect runs. A clock that the
    // effect then sets back is thus noticed by the next check.
    previous = clock;
    return invert ? !result : result;
}

// Clears the whole tree, so that no crossing seen in an earlier run affects the next one.
void AnimatedAnimations::Condition::Reset()
{
    previous = EffectClock();
    for (const auto& sub : subs)
        sub->Reset();
}

// ---- Effect ----

void AnimatedAnimations::Effect::Load(const XML::Node& node)
{
    node.GetAttribute(prefab, L"INSTANCE_PREFAB");
    node.GetAttribute(rename, L"INSTANCE_RENAME");
    ReadNames(node, instanceNames);
    node.GetAttribute(speed, L"SPEED_PARAM");
    ReadFlags<PlayType>(node, L"PLAY_MODE", playMode);
    ReadFlags<EffectAction>(node, L"EFFECT", actions);
    // These two are the operands of SET_TIME and INC_LOOP and act on the player's clock, not on
    // the instances.
    node.GetAttribute(time, L"TIME_PARAM");
    ReadCount(node, L"LOOP_PARAM", loops);
    for (const XML::Node* child : node.GetChildren(L"EFFECT")) {
        auto sub = std::make_shared<Effect>();
        sub->Load(*child);
        subs.push_back(std::move(sub));
    }
}

void AnimatedAnimations::Effect::Save(XML::Node& node) const
{
    node.AddAttribute(XML::Attribute(L"EFFECT", EffectAction::FlagsToString(actions)));
    node.AddAttribute(XML::Attribute(L"PLAY_MODE", PlayType::FlagsToString(playMode)));
    node.AddAttribute(XML::Attribute(L"INSTANCE_PREFAB", prefab));
    node.AddAttribute(XML::Attribute(L"INSTANCE_RENAME", rename));
    node.AddAttribute(XML::Attribute(L"SPEED_PARAM", speed));
    node.AddAttribute(XML::Attribute(L"TIME_PARAM", time));
    node.AddAttribute(XML::Attribute(L"LOOP_PARAM", loops));
    WriteNames(node, instanceNames);
    for (const auto& sub : subs) {
        XML::Node child(L"EFFECT");
        sub->Save(child);
        node.AddChild(std::move(child));
    }
}

// The order of the steps is fixed, whatever the order of the flags: add, play, stop, settings,
// remove, clock, then the sub-effects. An effect that both plays and stops a resting instance
// sends both pairs of signals and leaves it stopped.
void AnimatedAnimations::Effect::Apply(AnimatedMesh& mesh, EffectClock& clock) const
{
    const auto has = [this](std::int32_t action) { return (actions & action) != 0; };
    // The new instance is renamed before the targets are collected, so the same effect can play or
    // adjust it under its new name.
    if (has(EffectAction::ADD_INST)) {
        const std::shared_ptr<AnimationInstance> added = mesh.AddInstance(prefab);
        if (added && !rename.empty())
            added->SetName(rename);
    }
    // The list shares ownership of the instances, so they outlive their removal from the mesh, and
    // the loops do not depend on the mesh's own container.
    std::vector<std::shared_ptr<AnimationInstance>> targets;
    CollectTargets(mesh, instanceNames, targets);
    if (has(EffectAction::PLAY_INST)) {
        for (const auto& target : targets) {
            // Instances already playing are skipped, so started is set and the signals are sent
            // only on a real change. The state is set first, so handlers see the new one.
            if (target->playing)
                continue;
            target->playing = true;
            target->started = true;
            target->PlaySignal.emit(*target);
            target->PlayStateSignal.emit(*target, true);
        }
    }
    if (has(EffectAction::STOP_INST)) {
        for (const auto& target : targets) {
            if (!target->playing)
                continue;
            target->playing = false;
            target->stopped = true;
            target->StopSignal.emit(*target);
            target->PlayStateSignal.emit(*target, false);
        }
    }
    // These settings reach playing and resting instances alike. A rewind leaves loopCounter as it
    // is.
    for (const auto& target : targets) {
        if (has(EffectAction::REWIND_INST)) {
            target->time = 0.0f;
            target->carry = 0;
        }
        if (has(EffectAction::SET_SPEED_INST))
            target->speed = speed;
        if (has(EffectAction::SET_PARAMS_INST))
            target->playType = static_cast<std::uint32_t>(playMode);
    }
    // Removal comes after the signals and settings, which need the instances, and before the
    // sub-effects, which collect their targets anew and no longer find them.
    if (has(EffectAction::REMOVE_INST)) {
        for (const auto& target : targets)
            mesh.RemoveInstance(target);
    }
    if (has(EffectAction::SET_TIME))
        clock.time = time;
    if (has(EffectAction::INC_LOOP))
        clock.loops += loops;
    // Sub-effects get the same clock, so they work on top of the changes made just above and can
    // override them.
    for (const auto& sub : subs)
        sub->Apply(mesh, clock);
}

// ---- ConditionEffect ----

namespace {

// The copy constructor copies only the pointers to the subconditions, so each is replaced by its
// own copy. Otherwise two players would overwrite each other's previous clocks. The copy starts
// with a fresh previous clock.
std::shared_ptr<AnimatedAnimations::Condition> CopyCondition(const AnimatedAnimations::Condition& source)
{
    auto copy = std::make_shared<AnimatedAnimations::Condition>(source);
    copy->previous = AnimatedAnimations::EffectClock();
    for (auto& sub : copy->subs)
        sub = CopyCondition(*sub);
    return copy;
}

// Apply changes nothing in an effect, but a shared sub-effect would carry an edit of one copy into
// the other.
std::shared_ptr<AnimatedAnimations::Effect> CopyEffect(const AnimatedAnimations::Effect& source)
{
    auto copy = std::make_shared<AnimatedAnimations::Effect>(source);
    for (auto& sub : copy->subs)
        sub = CopyEffect(*sub);
    return copy;
}

} // namespace

// The count is carried over although the condition's previous clocks are not; Start clears both
// through Reset.
AnimatedAnimations::ConditionEffect::ConditionEffect(const ConditionEffect& other)
    : condition(other.condition ? CopyCondition(*other.condition) : nullptr)
    , effect(other.effect ? CopyEffect(*other.effect) : nullptr)
    , maxCount(other.maxCount)
    , count(other.count)
{
}

void AnimatedAnimations::ConditionEffect::Load(const XML::Node& node)
{
    // Either child may be missing: without a condition the pair always passes that test, and
    // without an effect it never fires.
    if (const XML::Node* child = node.GetChild(L"CONDITION")) {
        condition = std::make_shared<Condition>();
        condition->Load(*child);
    }
    if (const XML::Node* child = node.GetChild(L"EFFECT")) {
        effect = std::make_shared<Effect>();
        effect->Load(*child);
    }
    ReadCount(node, L"MAX_DOIT", maxCount);
}

void AnimatedAnimations::ConditionEffect::Save(XML::Node& node) const
{
    node.AddAttribute(XML::Attribute(L"MAX_DOIT", maxCount));
    if (condition) {
        XML::Node child(L"CONDITION");
        condition->Save(child);
        node.AddChild(std::move(child));
    }
    if (effect) {
        XML::Node child(L"EFFECT");
        effect->Save(child);
        node.AddChild(std::move(child));
    }
}

// Returns true only when the effect was applied. The limit is tested first, so a used-up pair no
// longer checks its condition, and a maxCount of 0 never fires.
bool AnimatedAnimations::ConditionEffect::Evaluate(AnimatedMesh& mesh, EffectClock& clock)
{
    if (count >= maxCount)
        return false;
    if (condition && !condition->Check(mesh, clock))
        return false;
    if (!effect)
        return false;
    // Counted before Apply, whose signals can run other code, so the use is already on record if
    // that code leads back here.
    ++count;
    effect->Apply(mesh, clock);
    return true;
}

void AnimatedAnimations::ConditionEffect::Reset()
{
    count = 0;
    if (condition)
        condition->Reset();
}

// ---- AnimatedAnimations ----

AnimatedAnimations::AnimatedAnimations()
{
    EnsureName();
}

AnimatedAnimations::AnimatedAnimations(const std::wstring& name)
    : NamedObject(name)
{
}

AnimatedAnimations::AnimatedAnimations(const XML::Node& node)
{
    Load(node);
    EnsureName();
}

// Copies the definition, not the run: the trees are duplicated, while the mesh, the clock and the
// signal connections stay behind. The copy has to be started by itself.
AnimatedAnimations::AnimatedAnimations(const AnimatedAnimations& other)
    : NamedObject(other)
    , SigSlot::has_slots()
    , stopPair(other.stopPair ? std::make_shared<ConditionEffect>(*other.stopPair) : nullptr)
    , startEffect(other.startEffect ? CopyEffect(*other.startEffect) : nullptr)
    , waitForFirstEffect(other.waitForFirstEffect)
    , StartedSignal()
    , StoppedSignal()
{
    pairs.reserve(other.pairs.size());
    for (const auto& pair : other.pairs)
        pairs.push_back(std::make_shared<ConditionEffect>(*pair));
}

// Start leaves this object connected to the mesh, which may outlive it; the mesh must not call a
// destroyed slot.
AnimatedAnimations::~AnimatedAnimations()
{
    disconnect_all();
}

bool AnimatedAnimations::Load(const XML::Node& node)
{
    Object::Load(node);
    // File order is kept because it is the order of evaluation. Pairs are appended to any already
    // present.
    for (const XML::Node* child : node.GetChildren(L"CONDITION_EFFECT")) {
        auto pair = std::make_shared<ConditionEffect>();
        pair->Load(*child);
        pairs.push_back(std::move(pair));
    }
    if (const XML::Node* child = node.GetChild(L"CONDITION_STOP")) {
        stopPair = std::make_shared<ConditionEffect>();
        stopPair->Load(*child);
    }
    if (const XML::Node* child = node.GetChild(L"EFFECT_PLAY")) {
        startEffect = std::make_shared<Effect>();
        startEffect->Load(*child);
    }
    node.GetAttribute(waitForFirstEffect, L"WAIT_FOR_FIRST_EFFECT");
    return true;
}

void AnimatedAnimations::Save(XML::Node& node) const
{
    Object::Save(node);
    node.AddAttribute(XML::Attribute(L"WAIT_FOR_FIRST_EFFECT", waitForFirstEffect));
    for (const auto& pair : pairs) {
        XML::Node child(L"CONDITION_EFFECT");
        pair->Save(child);
        node.AddChild(std::move(child));
    }
    if (stopPair) {
        XML::Node child(L"CONDITION_STOP");
        stopPair->Save(child);
        node.AddChild(std::move(child));
    }
    if (startEffect) {
        XML::Node child(L"EFFECT_PLAY");
        startEffect->Save(child);
        node.AddChild(std::move(child));
    }
}

std::unique_ptr<Object> AnimatedAnimations::Clone() const
{
    return std::make_unique<AnimatedAnimations>(*this);
}

std::shared_ptr<AnimatedAnimations> AnimatedAnimations::CloneAnimations() const
{
    return std::make_shared<AnimatedAnimations>(*this);
}

// Does nothing while running or without a mesh.
void AnimatedAnimations::Start(const std::shared_ptr<AnimatedMesh>& mesh)
{
    if (m_running || !mesh)
        return;
    // Stopping does not disconnect, so the old link is cut here. Without this, a restart on the
    // same mesh would be connected twice and its clock would run at double speed.
    if (m_mesh)
        m_mesh->UpdateSignal.disconnect(this);
    m_mesh = mesh;
    m_mesh->UpdateSignal.connect(this, &AnimatedAnimations::onMeshUpdate);
    m_clock = EffectClock();
    m_running = true;
    // With no pairs there is no first effect to wait for, so it counts as fired; otherwise
    // waitForFirstEffect would block the stop pair forever. The start effect does not count.
    m_fired = pairs.empty();
    for (const auto& pair : pairs)
        pair->Reset();
    if (stopPair)
        stopPair->Reset();
    // Applied after the clock and the pairs are reset, so a time or loop count it sets is what the
    // pairs first see.
    if (startEffect)
        startEffect->Apply(*m_mesh, m_clock);
    EvaluatePairs();
    StartedSignal.emit(*this);
    // A step of zero length gives the stop pair its first chance, so StoppedSignal can follow
    // StartedSignal within Start. It also evaluates the pairs a second time: one whose condition
    // keeps holding can fire twice here unless maxCount is 1.
    onMeshUpdate(*m_mesh, 0.0f);
}

int AnimatedAnimations::onMeshUpdate(AnimatedMesh&, const float& dt)
{
    // The connection outlives a stop, so updates still arrive and are ignored here.
    if (!m_running || !m_mesh)
        return 0;
    m_clock.time += dt;
    EvaluatePairs();
    // The pairs go first, so one that fires in this update already satisfies waitForFirstEffect.
    // The stop pair needs an effect, even one without actions, because Evaluate returns false
    // without it.
    if (stopPair && (!waitForFirstEffect || m_fired) && stopPair->Evaluate(*m_mesh, m_clock)) {
        // Cleared before the signal, so that a handler calling Start is not turned away as still
        // running.
        m_running = false;
        StoppedSignal.emit(*this);
    }
    return 0;
}

// One pair firing does not end the pass. If the first pair sets the time to 0, a second one
// waiting for time 2 is tested against 0 in the same pass.
void AnimatedAnimations::EvaluatePairs()
{
    for (const auto& pair : pairs) {
        if (pair->Evaluate(*m_mesh, m_clock))
            m_fired = true;
    }
}

} // namespace Engine::AnimatedMesh2D
