#pragma once
// Header-only: instanced by the game for its own value types.

#include <cmath>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

// Blends a start value into an end value along a position in [0, 1], like LinearInterpolation,
// but without arithmetic on T: the blend of two values at a factor is asked of the receiver of
// SignalBlend, which writes it into the output argument (the current value). T needs only to be
// default-constructible and copyable. The values, the flag, the speed and the exponent are the
// owner's plain data.
template <class T, class F>
class LinearInterpolationUser {
public:
    using Signal = SigSlot::signal1<LinearInterpolationUser&>;
    // (self, from, to, factor, out)
    using BlendSignal = SigSlot::signal5<LinearInterpolationUser&, const T&, const T&, const F&, T&>;

    // Result bits of Advance and Update.
    static constexpr int kChanged = 1;
    static constexpr int kReachedStart = 2;
    static constexpr int kReachedEnd = 4;

    LinearInterpolationUser() = default;
    LinearInterpolationUser(const LinearInterpolationUser&) = delete;
    LinearInterpolationUser& operator=(const LinearInterpolationUser&) = delete;
    virtual ~LinearInterpolationUser() = default;

    // Advance(speed x elapsed) while running; 0 otherwise.
    virtual int Update(const F& elapsed)
    {
        if (!running)
            return 0;
        return Advance(speed * elapsed);
    }

    // Takes both values and jumps to the position t (kept within [0, 1]) and blends. The end
    // and start signals are told by t itself (t >= 1, t <= 0), so a Set at an end reports it
    // every time; the changed signal always fires.
    void Set(const T& newFrom, const T& newTo, const F& t)
    {
        from = newFrom;
        to = newTo;
        position = Clamped(t);
        Blend();
        if (t >= F(1))
            SignalReachedEnd.emit(*this);
        if (t <= F(0))
            SignalReachedStart.emit(*this);
        SignalChanged.emit(*this);
    }

    // Moves the position by delta within [0, 1]. 0 when nothing moved; else kChanged, with
    // kReachedStart or kReachedEnd when the position arrived at that end from elsewhere.
    int Advance(const F& delta)
    {
        if (delta == F(0))
            return 0;
        const F old = position;
        position = Clamped(old + delta);
        if (position == old)
            return 0;
        Blend();
        int result = kChanged;
        if (position <= F(0) && old > F(0)) {
            SignalReachedStart.emit(*this);
            result |= kReachedStart;
        }
        if (position >= F(1) && old < F(1)) {
            SignalReachedEnd.emit(*this);
            result |= kReachedEnd;
        }
        SignalChanged.emit(*this);
        return result;
    }

    const T& GetValue() const { return current; }

    Signal SignalReachedEnd;
    Signal SignalReachedStart;
    Signal SignalChanged;
    BlendSignal SignalBlend;

    T from{};
    T to{};
    // Written only by the receiver of SignalBlend.
    T current{};
    F position = F(0);
    F exponent = F(1);
    bool running = false;
    F speed = F(1);

private:
    // [0, 1]; a position that is not a number counts as 0.
    static F Clamped(F value)
    {
        if (value > F(1))
            return F(1);
        return value >= F(0) ? value : F(0);
    }

    void Blend()
    {
        const F factor = exponent == F(1) ? position : static_cast<F>(std::pow(position, exponent));
        SignalBlend.emit(*this, from, to, factor, current);
    }
};

} // namespace Engine
