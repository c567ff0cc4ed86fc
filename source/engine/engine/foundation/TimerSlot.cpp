#include "engine/engine/foundation/TimerSlot.h"

#include <algorithm>

namespace Engine {
namespace {

// Truncated to whole milliseconds; a wait too long for 32 bits (or not a number) is "no event".
std::uint32_t ToMilliseconds(double seconds)
{
    const double milliseconds = seconds * 1000.0;
    if (!(milliseconds < static_cast<double>(TimerSlot::kNoEvent)))
        return TimerSlot::kNoEvent;
    return static_cast<std::uint32_t>(milliseconds);
}

} // namespace

TimerSlot::TimerSlot(const std::wstring& name)
    : TimeMeasure(name)
{
}

bool TimerSlot::Start(double interval)
{
    if (m_armed)
        return false;
    m_armed = true;
    m_interval = interval;
    m_accumulated = 0.0;
    return true;
}

std::uint32_t TimerSlot::Update(double parentStep, double realStep)
{
    const double effectiveStep = Advance(GetFollowsRealTime() ? realStep : parentStep);
    const bool hasChildren = HasChildren();
    const std::uint32_t childEvent = UpdateChildren(effectiveStep, realStep, hasChildren ? kNoEvent : 0);
    if (!m_armed)
        return childEvent;
    m_accumulated += effectiveStep;
    if (m_accumulated >= m_interval) {
        m_armed = false;
        SignalElapsed.emit(*this, m_accumulated - m_interval);
        return childEvent;
    }
    return std::min(ToMilliseconds(m_interval - m_accumulated), hasChildren ? childEvent : kNoEvent);
}

} // namespace Engine
