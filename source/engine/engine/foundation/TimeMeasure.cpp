#include "engine/engine/foundation/TimeMeasure.h"

#include <algorithm>

#include "engine/engine/foundation/TimerSlot.h"

namespace Engine {

TimeMeasure::TimeMeasure(const std::wstring& name)
    : NamedObject(name)
{
}

double TimeMeasure::GetInverseTimeFactor() const
{
    const double factor = GetTimeFactor();
    return factor == 0.0 ? 1.0 : 1.0 / factor;
}

double TimeMeasure::GetDelta(bool unscaled) const
{
    const double step = unscaled ? m_unscaledStep : m_effectiveStep;
    const double maxStep = GetMaxStep();
    return maxStep > 0.0 ? std::min(step, maxStep) : step;
}

std::shared_ptr<TimeMeasure> TimeMeasure::GetChild(const std::wstring& name) const
{
    return Get(name);
}

std::shared_ptr<TimerSlot> TimeMeasure::FindChild(const std::wstring& name) const
{
    if (auto direct = std::dynamic_pointer_cast<TimerSlot>(Get(name)))
        return direct;
    for (auto child = GetItemAfter(nullptr); child; child = GetItemAfter(&child->GetName())) {
        if (auto below = child->FindChild(name))
            return below;
    }
    return nullptr;
}

std::shared_ptr<TimerSlot> TimeMeasure::AddTimerSlot(const std::wstring& name)
{
    auto slot = std::make_shared<TimerSlot>(name);
    if (!Add(slot))
        return nullptr;
    return slot;
}

bool TimeMeasure::Add(const ItemPtr& item)
{
    if (item && !dynamic_cast<const TimerSlot*>(item.get()))
        return false;
    return BaseManagerSharedPtr::Add(item);
}

double TimeMeasure::Advance(double inputStep)
{
    m_unscaledStep = inputStep;
    m_scaledStep = GetTimeFactor() * inputStep;
    m_effectiveStep = GetPaused() != 0 ? 0.0 : m_scaledStep;
    m_scaledTotal += m_scaledStep;
    m_effectiveTotal += m_effectiveStep;
    return m_effectiveStep;
}

std::uint32_t TimeMeasure::UpdateChildren(double effectiveStep, double realStep, std::uint32_t start)
{
    std::uint32_t next = start;
    // Each step looks up the child after the last one by name, so a handler that adds or
    // removes children does not break the walk; `child` keeps the current one alive meanwhile.
    for (auto child = GetItemAfter(nullptr); child; child = GetItemAfter(&child->GetName())) {
        auto& slot = static_cast<TimerSlot&>(*child);
        next = std::min(next, slot.Update(effectiveStep, realStep));
    }
    return next;
}

} // namespace Engine
