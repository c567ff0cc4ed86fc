#pragma once

#include <cstdint>
#include <string>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/TimeMeasure.h"

namespace Engine {

// A restartable countdown. Once started it counts its effective time and, when the interval has
// run out, disarms itself and fires once with the overshoot (seconds past its due time), however
// many intervals the step covered. It then stays idle until started again; a handler may
// restart it at once.
class TimerSlot : public TimeMeasure {
public:
    static constexpr std::uint32_t kNoEvent = 0xFFFFFFFF;

    // Named by its object id.
    TimerSlot() = default;
    explicit TimerSlot(const std::wstring& name);

    // False, leaving the running countdown alone, when the slot is armed.
    bool Start(double interval);

    bool IsArmed() const { return m_armed; }
    double GetInterval() const { return m_interval; }
    // Effective time counted since the slot was started.
    double GetAccumulated() const { return m_accumulated; }

    SigSlot::signal2<TimerSlot&, double> SignalElapsed;

private:
    friend class TimeMeasure;
    friend class Timer;

    // Milliseconds until this slot or one below it is due: 0 when there is nothing to wait for
    // (idle or just fired, and no child waiting).
    std::uint32_t Update(double parentStep, double realStep);

    bool m_armed = false;
    double m_interval = 0.0;
    double m_accumulated = 0.0;
};

} // namespace Engine
