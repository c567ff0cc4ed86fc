#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

class TimerSlot;

// A named node of a time tree. Each update takes a step (its parent's effective step, or the
// real step when it follows real time), scales it by its time factor and, unless paused, passes
// it on as its effective step. Its registry part holds its children, which are timer slots.
//
// A tree is updated by one thread, the one of the loop that owns its timer; its slot signals
// fire there. The settings (time factor, pause, real-time following, maximum step) and the
// registry are safe to use from other threads; the steps and totals belong to the owner.
// A change that must land between two steps is handed to the owning loop (LoopChanges).
class TimeMeasure : public NamedObject, public BaseManagerSharedPtr<TimeMeasure> {
public:
    static constexpr double kNoMaxStep = -1.0;

    TimeMeasure() = default;
    explicit TimeMeasure(const std::wstring& name);

    // The inverse follows the factor (1.0 when the factor is 0).
    void SetTimeFactor(double factor) { m_timeFactor.store(factor, std::memory_order_relaxed); }
    double GetTimeFactor() const { return m_timeFactor.load(std::memory_order_relaxed); }
    double GetInverseTimeFactor() const;

    // Any value other than 0 pauses; the bits are the callers' own (-1 pauses, 0 resumes).
    std::int32_t GetPaused() const { return m_paused.load(std::memory_order_relaxed); }
    void SetPaused(std::int32_t paused) { m_paused.store(paused, std::memory_order_relaxed); }

    // When set, the measure takes the real step, ignoring its parent's pause and time factor.
    bool GetFollowsRealTime() const { return m_followsRealTime.load(std::memory_order_relaxed); }
    void SetFollowsRealTime(bool follows) { m_followsRealTime.store(follows, std::memory_order_relaxed); }

    // Above 0 it caps what GetDelta reports, so a long stall does not jump animations ahead;
    // kNoMaxStep (the start value) or 0 means no cap. The slots count the uncapped time.
    double GetMaxStep() const { return m_maxStep.load(std::memory_order_relaxed); }
    void SetMaxStep(double seconds) { m_maxStep.store(seconds, std::memory_order_relaxed); }

    // The last step, capped at the maximum step: with `unscaled` false the effective step (time
    // factor applied, 0 while paused); with true the step as the measure took it in, before its
    // time factor and its pause.
    double GetDelta(bool unscaled = false) const;
    // The last step times the time factor, also while paused.
    double GetScaledStep() const { return m_scaledStep; }
    // The last effective step, uncapped.
    const double& GetEffectiveStep() const { return m_effectiveStep; }
    // Sum of all scaled steps, paused ones included.
    double GetScaledTotal() const { return m_scaledTotal; }
    // Sum of all effective steps: the time that passed for this measure, standing still while
    // it is paused.
    double GetEffectiveTotal() const { return m_effectiveTotal; }

    // The direct child of that name, or empty.
    std::shared_ptr<TimeMeasure> GetChild(const std::wstring& name) const;
    // A slot of that name among the direct children, else the first found below them, depth
    // first in name order; empty when there is none.
    std::shared_ptr<TimerSlot> FindChild(const std::wstring& name) const;
    // A new, idle child slot; empty when the name is taken among the children.
    std::shared_ptr<TimerSlot> AddTimerSlot(const std::wstring& name);

    // Only timer slots may be children: the updates drive every child as one.
    bool Add(const ItemPtr& item) override;

protected:
    // Takes one step in; returns the effective step.
    double Advance(double inputStep);
    bool HasChildren() const { return GetItemAfter(nullptr) != nullptr; }
    // Updates every child slot in name order with the given steps; returns the smallest of
    // `start` and their next-event times. A slot's handler may add and remove children on the way.
    std::uint32_t UpdateChildren(double effectiveStep, double realStep, std::uint32_t start);

private:
    std::atomic<double> m_timeFactor{1.0};
    std::atomic<double> m_maxStep{kNoMaxStep};
    double m_unscaledStep = 0.0;
    double m_scaledStep = 0.0;
    double m_effectiveStep = 0.0;
    double m_scaledTotal = 0.0;
    double m_effectiveTotal = 0.0;
    std::atomic<std::int32_t> m_paused{0};
    std::atomic<bool> m_followsRealTime{false};
};

} // namespace Engine
