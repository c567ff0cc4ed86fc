#include "engine/engine/sound/LinearMultiInterpolation.h"

#include <algorithm>

namespace Engine {

template <class T, class F>
LinearMultiInterpolation<T, F>::LinearMultiInterpolation()
{
    m_segment.start = T();
    m_segment.end = T();
    m_segment.current = T();
}

template <class T, class F>
void LinearMultiInterpolation<T, F>::AppendPoint(const T& value, const F& duration)
{
    m_points.push_back({value, F(0)});
    if (m_points.size() >= 2)
        m_points[m_points.size() - 2].duration = duration;
    RecomputeTotal();
}

template <class T, class F>
void LinearMultiInterpolation<T, F>::PrependPoint(const T& value, const F& duration)
{
    m_points.insert(m_points.begin(), {value, duration});
    RecomputeTotal();
}

template <class T, class F>
void LinearMultiInterpolation<T, F>::ClearPoints()
{
    m_points.clear();
    m_total = F(0);
}

template <class T, class F>
void LinearMultiInterpolation<T, F>::RecomputeTotal()
{
    m_total = F(0);
    for (std::size_t i = 0; i + 1 < m_points.size(); ++i)
        m_total += m_points[i].duration;
}

template <class T, class F>
typename LinearMultiInterpolation<T, F>::Segment LinearMultiInterpolation<T, F>::FindSegment(F time) const
{
    if (m_points.size() < 2)
        return {};
    F sum = F(0);
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const F duration = m_points[i].duration;
        if (sum <= time && time < sum + duration)
            return {i, (time - sum) / duration};
        sum += duration;
    }
    return {m_points.size() - 2, F(1)};
}

template <class T, class F>
void LinearMultiInterpolation<T, F>::ApplySegment(const Segment& segment)
{
    if (segment.index + 1 >= m_points.size())
        return;
    const F fraction = std::clamp(segment.fraction, F(0), F(1));
    const T& from = m_points[segment.index].value;
    const T& to = m_points[segment.index + 1].value;
    m_segment.Set(from, to, from + (to - from) * fraction, fraction, true);
}

template <class T, class F>
void LinearMultiInterpolation<T, F>::SetPosition(F position)
{
    const F old = m_position;
    m_position = std::clamp(position, F(0), std::max(m_total, F(0)));
    ApplySegment(FindSegment(m_position));
    if (m_position != old)
        SignalChanged.emit(*this);
    m_dirty = true;
}

template <class T, class F>
std::uint32_t LinearMultiInterpolation<T, F>::Advance(F step)
{
    const F old = m_position;
    const F wanted = old + step;
    const F position = std::clamp(wanted, F(0), std::max(m_total, F(0)));
    if (position == old && !m_dirty)
        return 0;
    m_dirty = false;
    m_position = position;
    if (m_points.size() < 2)
        return 0;
    std::uint32_t flags = kChanged;
    if (position <= F(0)) {
        SignalReachedStart.emit(*this);
        SignalReachedStartOvershoot.emit(*this, -wanted);
        flags |= kAtStart;
    }
    if (position >= m_total) {
        SignalReachedEnd.emit(*this);
        SignalReachedEndOvershoot.emit(*this, wanted - m_total);
        flags |= kAtEnd;
    }
    ApplySegment(FindSegment(position));
    SignalChanged.emit(*this);
    return flags;
}

template class LinearMultiInterpolation<float, float>;

} // namespace Engine
