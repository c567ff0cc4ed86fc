#pragma once
// Header-only: instanced by the game for its own value types.

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/engine/foundation/LinearInterpolationUser.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

// A chain of keyed values driven by a time in [0, total]: each key holds a value and the time to
// the next key. The segment under the time is blended by a LinearInterpolationUser whose blend
// requests this chain passes on through its own SignalBlend, so T needs no arithmetic here
// either; the chain's current value is the segment's. An owner empties the keys (ClearKeys),
// adds them (AddKey) and starts the chain with SetTime; Advance then moves it on.
//
// The chain holds no lock of its own; its signals lock their connection lists as every
// signal does. Not copyable: the segment's blend signal is connected to this object.
template <class T, class F>
class LinearMultiInterpolationUser : public SigSlot::has_slots {
public:
    using Segment = LinearInterpolationUser<T, F>;
    using Signal = SigSlot::signal1<LinearMultiInterpolationUser&>;
    using ArrivalSignal = SigSlot::signal2<LinearMultiInterpolationUser&, const F&>;
    // (self, from, to, factor, out)
    using BlendSignal = SigSlot::signal5<LinearMultiInterpolationUser&, const T&, const T&, const F&, T&>;

    struct Key {
        T value{};
        // The time from this key to the next; the last key's is not part of the total.
        F duration = F(0);
    };
    using Keys = std::vector<Key>;

    static constexpr int kChanged = Segment::kChanged;
    static constexpr int kReachedStart = Segment::kReachedStart;
    static constexpr int kReachedEnd = Segment::kReachedEnd;

    LinearMultiInterpolationUser()
    {
        m_segment.SignalBlend.connect(this, &LinearMultiInterpolationUser::onBlend);
        SetTime(F(0));
        UpdateTotal();
    }
    LinearMultiInterpolationUser(const LinearMultiInterpolationUser&) = delete;
    LinearMultiInterpolationUser& operator=(const LinearMultiInterpolationUser&) = delete;
    ~LinearMultiInterpolationUser() override { disconnect_all(); }

    // At the end: the new key gets duration 0 and the key before it the given duration (the
    // time to travel to the new key). At the front: the new key gets the duration (the time to
    // the old first key). The time stays as it is. A duration below 0 or not finite counts as
    // 0, so the total stays a sum of finite non-negative times.
    void AddKey(const T& value, const F& duration, const bool& atEnd)
    {
        const F length = std::isfinite(duration) && duration > F(0) ? duration : F(0);
        if (atEnd) {
            m_keys.push_back(Key{value, F(0)});
            if (m_keys.size() > 1)
                m_keys[m_keys.size() - 2].duration = length;
        } else {
            m_keys.insert(m_keys.begin(), Key{value, length});
        }
        UpdateTotal();
    }

    // Drops every key; the time stays as it is until the next SetTime.
    void ClearKeys()
    {
        m_keys.clear();
        UpdateTotal();
    }

    void UpdateTotal()
    {
        F sum = F(0);
        for (std::size_t i = 0; i + 1 < m_keys.size(); ++i)
            sum += m_keys[i].duration;
        m_total = sum;
    }

    // The segment i (key i to key i + 1) with start(i) <= t < start(i) + duration(i), and the
    // fraction of t within it. A segment of duration 0 is never chosen, and a time on a
    // boundary belongs to the later segment. None found: the last segment at fraction 1.
    // Fewer than two keys: 0 at fraction 0.
    int FindSegment(F& fraction, const F& t) const
    {
        if (m_keys.size() < 2) {
            fraction = F(0);
            return 0;
        }
        F start = F(0);
        const std::size_t segments = m_keys.size() - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const F duration = m_keys[i].duration;
            if (start <= t && t < start + duration) {
                fraction = (t - start) / duration;
                return static_cast<int>(i);
            }
            start += duration;
        }
        fraction = F(1);
        return static_cast<int>(segments - 1);
    }

    // Jumps to t (within [0, total]) and blends there; the changed signal fires only when the
    // time moved. Never the start or end signals: the next Advance, which always re-blends
    // after a SetTime, reports an end it stands on.
    void SetTime(const F& t)
    {
        const F old = m_time;
        m_time = Clamped(t);
        F fraction = F(0);
        const int index = FindSegment(fraction, m_time);
        if (m_keys.size() >= 2) {
            SetSegment(index, fraction);
            if (m_time != old)
                SignalChanged.emit(*this);
        }
        m_forceUpdate = true;
    }

    // Moves the time by delta within [0, total] and blends. 0 when the time did not move (and
    // no SetTime asked for an update) or the chain has fewer than two keys. Else kChanged, with
    // kReachedStart when the time stands at 0 (tested first, so a chain of total 0 reports its
    // start) or kReachedEnd when it stands at the total; the arrival-by signals get the clamped
    // time minus the unclamped one.
    int Advance(const F& delta)
    {
        const F old = m_time;
        const F raw = old + delta;
        m_time = Clamped(raw);
        if (m_time == old && !m_forceUpdate)
            return 0;
        m_forceUpdate = false;
        F fraction = F(0);
        const int index = FindSegment(fraction, m_time);
        if (m_keys.size() < 2)
            return 0;
        int result = kChanged;
        if (m_time <= F(0)) {
            m_time = F(0);
            SignalReachedStartBy.emit(*this, F(0) - raw);
            SignalReachedStart.emit(*this);
            result |= kReachedStart;
        } else if (m_time >= m_total) {
            m_time = m_total;
            SignalReachedEndBy.emit(*this, m_total - raw);
            SignalReachedEnd.emit(*this);
            result |= kReachedEnd;
        }
        SetSegment(index, fraction);
        SignalChanged.emit(*this);
        return result;
    }

    // Passes the segment's blend request on with this chain as the sender; 0, so later slots
    // still run.
    int onBlend(Segment&, const T& from, const T& to, const F& factor, T& out)
    {
        SignalBlend.emit(*this, from, to, factor, out);
        return 0;
    }

    const Keys& GetKeys() const { return m_keys; }
    F GetTotal() const { return m_total; }
    F GetTime() const { return m_time; }
    bool GetForceUpdate() const { return m_forceUpdate; }
    // The chain's current value.
    const T& GetValue() const { return m_segment.current; }
    Segment& GetSegment() { return m_segment; }
    const Segment& GetSegment() const { return m_segment; }

    Signal SignalReachedEnd;
    Signal SignalReachedStart;
    ArrivalSignal SignalReachedEndBy;
    ArrivalSignal SignalReachedStartBy;
    Signal SignalChanged;
    BlendSignal SignalBlend;

    // The owner's frame step advances the chain only while running, by speed x frame time.
    bool running = false;
    F speed = F(1);

private:
    // [0, total]; a time that is not a number counts as 0.
    F Clamped(F value) const
    {
        if (value > m_total)
            return m_total;
        return value >= F(0) ? value : F(0);
    }

    void SetSegment(int index, F fraction)
    {
        const auto i = static_cast<std::size_t>(index);
        m_segment.Set(m_keys[i].value, m_keys[i + 1].value, fraction);
    }

    F m_total = F(0);
    F m_time = F(0);
    Keys m_keys;
    Segment m_segment;
    bool m_forceUpdate = true;
};

} // namespace Engine
