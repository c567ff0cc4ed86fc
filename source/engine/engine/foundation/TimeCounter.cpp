#include "engine/engine/foundation/TimeCounter.h"

#include "platform/kernel/Clock.h"

namespace Engine {

TimeCounter::TimeCounter(const std::wstring& name)
    : NamedObject(name)
{
}

void TimeCounter::Init(bool highPrecisionWanted)
{
    const auto frequency = highPrecisionWanted ? Platform::QueryPerformanceFrequency() : std::nullopt;
    m_highPrecision = frequency.has_value() && *frequency > 0;
    m_secondsPerTick = m_highPrecision ? 1.0 / static_cast<double>(*frequency) : 0.001;
    Sample();
}

void TimeCounter::Sample()
{
    m_currentReading = Read();
    const double step = static_cast<double>(m_currentReading - m_lastReading) * m_secondsPerTick -
                        m_correction.exchange(0.0, std::memory_order_relaxed);
    m_lastReading = m_currentReading;
    m_realStep = step > 0.0 ? step : 0.0;
}

void TimeCounter::AddCorrection(double seconds)
{
    m_correction.fetch_add(seconds, std::memory_order_relaxed);
}

std::int64_t TimeCounter::Read() const
{
    if (m_highPrecision)
        return Platform::QueryPerformanceCounter();
    return static_cast<std::int64_t>(Platform::GetTickCount());
}

} // namespace Engine
