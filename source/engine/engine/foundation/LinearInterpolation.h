#pragma once
// Header-only, so that users outside the GUI (the sound model's variable fades) take no link
// dependency on the GUI library.

#include <cmath>
#include <cstdint>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

// Blends a value from a start value to an end value along a position from 0 to 1, bent by an
// exponent, and tells its listeners when the value changes and when the position arrives at
// either end. Driven by elapsed time (running flag and speed) or positioned directly. T needs
// only T - T, T + T and T * F. The values, the flag, the speed and the exponent are the owner's
// plain data; the start, end and current values have no content until the owner sets them.
template <class T, class F>
class LinearInterpolation {
public:
    using Signal = SigSlot::signal1<LinearInterpolation&>;

    // Change flags of Advance and Update.
    static constexpr std::uint32_t kChanged = 1;
    static constexpr std::uint32_t kReachedStart = 2;
    static constexpr std::uint32_t kReachedEnd = 4;

    LinearInterpolation() = default;
    LinearInterpolation(const LinearInterpolation&) = default;
    LinearInterpolation& operator=(const LinearInterpolation&) = default;
    virtual ~LinearInterpolation() = default;

    // Steps by speed x elapsed while running; 0 and nothing else otherwise.
    virtual std::uint32_t Update(const F& elapsed)
    {
        if (!running)
            return 0;
        return Advance(speed * elapsed);
    }

    // Moves the position by the step, limited to [0, 1]. Arriving at an end is reported once: a
    // further step towards the same end changes and reports nothing.
    std::uint32_t Advance(const F& step)
    {
        if (step == F(0))
            return 0;
        const F old = position;
        F moved = old + step;
        if (std::isnan(moved) || moved > F(1))
            moved = F(1);
        else if (moved < F(0))
            moved = F(0);
        position = moved;
        if (moved == old)
            return 0;
        current = Blend(moved);
        return kChanged | EmitArrivals(old);
    }

    // Jumps to a position. The value follows the unlimited position; the position is kept
    // limited, and the signals fire only when it differs from the old one.
    void SetPosition(const F& newPosition)
    {
        const F old = position;
        position = newPosition;
        current = Blend(newPosition);
        if (newPosition == old)
            return;
        position = Limited(newPosition);
        EmitArrivals(old);
    }

    // Stores everything as given (position unlimited, value not recomputed). With emit the
    // signals fire by the new position alone: end for >= 1, start for <= 0, then changed.
    void Set(const T& newStart, const T& newEnd, const T& newCurrent, const F& newPosition, const bool& emit)
    {
        start = newStart;
        end = newEnd;
        current = newCurrent;
        position = newPosition;
        if (!emit)
            return;
        if (newPosition >= F(1))
            SignalReachedEnd.emit(*this);
        if (newPosition <= F(0))
            SignalReachedStart.emit(*this);
        SignalChanged.emit(*this);
    }

    // Replaces the end value only; position and current value stay.
    void SetEnd(const T& newEnd) { end = newEnd; }
    void SetTarget(const T& target) { end = target; }
    // The next leg starts where the value is now.
    void RestartFromCurrent()
    {
        start = current;
        position = F(0);
    }

    const T& GetValue() const { return current; }

    Signal SignalReachedEnd;
    Signal SignalReachedStart;
    Signal SignalChanged;

    T start{};
    T end{};
    T current{};
    F position = F(0);
    F exponent = F(1);
    bool running = false;
    F speed = F(1);

private:
    static F Limited(F value)
    {
        if (std::isnan(value) || value > F(1))
            return F(1);
        return value < F(0) ? F(0) : value;
    }

    T Blend(F at) const
    {
        F weight = std::pow(at, exponent);
        if (std::isnan(weight) || weight >= F(1))
            weight = F(1);
        else if (weight <= F(0))
            weight = F(0);
        return start + (end - start) * weight;
    }

    std::uint32_t EmitArrivals(F old)
    {
        std::uint32_t flags = 0;
        if (position <= F(0) && old > F(0)) {
            SignalReachedStart.emit(*this);
            flags |= kReachedStart;
        }
        if (position >= F(1) && old < F(1)) {
            SignalReachedEnd.emit(*this);
            flags |= kReachedEnd;
        }
        SignalChanged.emit(*this);
        return flags;
    }
};

} // namespace Engine
