#include "engine/engine/foundation/Timer.h"

#include <algorithm>

#include "engine/engine/foundation/TimerSlot.h"

namespace Engine {

Timer::Timer(const std::wstring& name, bool highPrecisionWanted)
    : TimeMeasure(name)
    , m_counter(name)
{
    m_counter.Init(highPrecisionWanted);
    m_counter.Sample();
}

Timer::~Timer() = default;

const double& Timer::Update(bool updateSlots)
{
    m_counter.Sample();
    const double realStep = m_counter.GetRealStep();
    return Step(realStep, realStep, updateSlots);
}

const double& Timer::UpdateByStep(double step, bool updateSlots)
{
    m_counter.Sample();
    return Step(step, step, updateSlots);
}

const double& Timer::Step(double inputStep, double realStep, bool updateSlots)
{
    m_accumulatedEffectiveStep += Advance(inputStep);
    m_accumulatedRealStep += realStep;
    if (m_recordHistory && m_keepHistory && !m_history.empty()) {
        const auto position = static_cast<std::uint32_t>((m_historyPosition.load(std::memory_order_relaxed) + 1) %
                                                         m_history.size());
        m_history[position].store(GetScaledTotal(), std::memory_order_relaxed);
        m_historyPosition.store(position, std::memory_order_release);
    }
    if (updateSlots)
        UpdateSlots();
    return GetEffectiveStep();
}

bool Timer::HasOneShotSlots() const
{
    std::lock_guard guard(m_oneShotLock);
    return !m_oneShotSlots.empty();
}

void Timer::UpdateSlots()
{
    m_nextEvent = 0;
    if (m_accumulatedEffectiveStep == 0.0 && m_accumulatedRealStep == 0.0)
        return;
    // Taken out first, so a handler that updates this timer again gathers anew.
    const double effectiveStep = m_accumulatedEffectiveStep;
    const double realStep = m_accumulatedRealStep;
    m_accumulatedEffectiveStep = 0.0;
    m_accumulatedRealStep = 0.0;

    bool anyOneShot = false;
    {
        std::lock_guard guard(m_oneShotLock);
        anyOneShot = !m_oneShotSlots.empty();
    }
    const std::uint32_t start = HasChildren() && !anyOneShot ? kNoEvent : 0;
    std::uint32_t next = UpdateChildren(effectiveStep, realStep, start);
    // By index against the current size: handlers and other threads may append meanwhile, and
    // nobody else removes, so an index stays on its slot. No lock while a slot fires.
    for (std::size_t i = 0;;) {
        std::shared_ptr<TimerSlot> slot;
        {
            std::lock_guard guard(m_oneShotLock);
            if (i >= m_oneShotSlots.size())
                break;
            slot = m_oneShotSlots[i];
        }
        next = std::min(next, slot->Update(effectiveStep, realStep));
        const bool done = !slot->IsArmed() || slot->GetAccumulated() >= slot->GetInterval();
        std::lock_guard guard(m_oneShotLock);
        if (done)
            m_oneShotSlots.erase(m_oneShotSlots.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    m_nextEvent = next;
}

std::shared_ptr<TimerSlot> Timer::AddOneShotSlot(double interval)
{
    return AddOneShotSlot(interval, {});
}

std::shared_ptr<TimerSlot> Timer::AddOneShotSlot(double interval, const std::function<void(TimerSlot&)>& prepare)
{
    auto slot = std::make_shared<TimerSlot>();
    slot->Start(interval);
    if (prepare)
        prepare(*slot);
    std::lock_guard guard(m_oneShotLock);
    m_oneShotSlots.push_back(slot);
    return slot;
}

void Timer::SetFrameHistory(bool keep, bool record, std::uint32_t size)
{
    m_recordHistory = record;
    m_keepHistory = keep;
    if (!keep) {
        m_history = std::vector<std::atomic<double>>();
        return;
    }
    m_history = std::vector<std::atomic<double>>(size);
    // The position stays, unless the new ring is too small to hold it.
    if (m_historyPosition.load() >= size)
        m_historyPosition.store(0);
}

float Timer::GetFPS() const
{
    if (!m_keepHistory || m_history.empty())
        return -1.0f;
    const std::size_t size = m_history.size();
    const std::size_t position = m_historyPosition.load(std::memory_order_acquire);
    const double newest = m_history[position].load(std::memory_order_relaxed);
    std::size_t oldest = (position + 1) % size;
    double span = newest - m_history[oldest].load(std::memory_order_relaxed);
    std::size_t count = 1;
    // Read while the owner records, the ring may be one entry ahead in places; the count stays
    // within the ring.
    while (span > 1.0 && count < size) {
        oldest = (oldest + 1) % size;
        span = newest - m_history[oldest].load(std::memory_order_relaxed);
        ++count;
    }
    return static_cast<float>(size - count) / static_cast<float>(GetInverseTimeFactor() * span);
}

} // namespace Engine
