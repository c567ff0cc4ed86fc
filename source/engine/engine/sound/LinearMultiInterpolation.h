#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/LinearInterpolation.h"

namespace Engine {

// A value that moves over time along a path of points; each point holds its value and the time
// to the next point. The position is the time along the path, from 0 to the total; the current
// segment is a linear interpolation whose value is the path's value. The owner advances an
// enabled path every step; nothing here takes a lock.
template <class T, class F>
class LinearMultiInterpolation {
public:
    struct Point {
        T value;
        F duration;
    };
    struct Segment {
        std::size_t index = 0;
        F fraction = F(0);
    };
    using Signal = SigSlot::signal1<LinearMultiInterpolation&>;
    using OvershootSignal = SigSlot::signal2<LinearMultiInterpolation&, F>;

    // Change flags of Advance.
    static constexpr std::uint32_t kChanged = 1;
    static constexpr std::uint32_t kAtStart = 2;
    static constexpr std::uint32_t kAtEnd = 4;

    LinearMultiInterpolation();
    virtual ~LinearMultiInterpolation() = default;

    // Appends (value, 0); the point before it, if any, now lasts `duration`.
    void AppendPoint(const T& value, const F& duration);
    // Inserts (value, duration) in front.
    void PrependPoint(const T& value, const F& duration);
    void ClearPoints();

    // Where a time falls: the point whose span holds it and the fraction of that span; past
    // every span the last segment at 1. (0, 0) with fewer than two points.
    Segment FindSegment(F time) const;
    // Jumps to a time, limited to [0, total]; the next Advance reports a change even when it
    // does not move.
    void SetPosition(F position);
    // Moves the time by the step, limited to [0, total]. 0 when nothing moved and nothing was
    // positioned since the last call, or with fewer than two points; else kChanged, plus kAtStart
    // at time 0 and kAtEnd at the total, with the matching signals.
    std::uint32_t Advance(F step);

    const T& GetValue() const { return m_segment.current; }
    F GetTotal() const { return m_total; }
    F GetPosition() const { return m_position; }
    const std::vector<Point>& GetPoints() const { return m_points; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    F GetSpeed() const { return m_speed; }
    void SetSpeed(F speed) { m_speed = speed; }

    Signal SignalReachedEnd;
    Signal SignalReachedStart;
    OvershootSignal SignalReachedEndOvershoot;
    OvershootSignal SignalReachedStartOvershoot;
    Signal SignalChanged;

private:
    void RecomputeTotal();
    void ApplySegment(const Segment& segment);

    F m_total = F(0);
    F m_position = F(0);
    std::vector<Point> m_points;
    LinearInterpolation<T, F> m_segment;
    bool m_enabled = false;
    F m_speed = F(1);
    bool m_dirty = true;
};

extern template class LinearMultiInterpolation<float, float>;

} // namespace Engine
