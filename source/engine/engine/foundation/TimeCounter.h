#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

// Reads the system clock: the performance counter when it is wanted and present, else the
// millisecond tick count.
class TimeCounter : public NamedObject {
public:
    TimeCounter() = default;
    explicit TimeCounter(const std::wstring& name);

    // Chooses the clock and takes a reading, which becomes the reference for the next one.
    void Init(bool highPrecisionWanted);
    // Takes a reading; the real step is the time since the last one less the correction, and
    // never negative (a wrapped tick count or a large correction give 0).
    void Sample();

    bool IsHighPrecision() const { return m_highPrecision; }
    double GetRealStep() const { return m_realStep; }

    // Time the caller knows should not count (a stall that is not the player's): the next
    // reading subtracts it from its step. Safe from any thread.
    void AddCorrection(double seconds);
    double GetCorrection() const { return m_correction.load(std::memory_order_relaxed); }

private:
    std::int64_t Read() const;

    bool m_highPrecision = false;
    double m_secondsPerTick = 0.001;
    std::int64_t m_lastReading = 0;
    std::int64_t m_currentReading = 0;
    double m_realStep = 0.0;
    std::atomic<double> m_correction{0.0};
};

} // namespace Engine
