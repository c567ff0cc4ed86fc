#pragma once
// The two ways a window animator runs from target to target: straight legs of a linear
// interpolation, and a Catmull-Rom curve through a sliding row of four targets. The animators
// hand in how the next target is made and what happens at a leg end.

#include <array>

#include "engine/engine/foundation/CatmullRom.h"
#include "engine/engine/foundation/LinearInterpolation.h"

namespace Engine {

// rand(a, b) of every animator: the animators' own generator (GUIWindowAnimator::Rand).
float GUIAnimatorRand(float first, float second);

// Min and max of a drawn speed.
using GUIAnimatorRange = std::array<float, 2>;

template <class T>
struct GUIAnimatorLeg {
    explicit GUIAnimatorLeg(const T& rest)
    {
        interpolation.start = rest;
        interpolation.end = rest;
        interpolation.current = rest;
        interpolation.running = true;
    }

    // A new first leg: a new speed, position 0, from the rest value (or a drawn target when the
    // animator starts in motion) to a drawn target.
    template <class Next>
    void Restart(bool initInMotion, const T& rest, Next&& next)
    {
        interpolation.speed = GUIAnimatorRand(timeFactor[0], timeFactor[1]);
        interpolation.SetPosition(0.0f);
        interpolation.start = initInMotion ? next() : rest;
        interpolation.end = next();
    }

    // Steps by speed x step. At the leg's end the next leg starts where this one ended; the
    // overshoot is dropped. True at a leg end.
    template <class Bookkeeping, class Next>
    bool Step(float step, Bookkeeping&& bookkeeping, Next&& next)
    {
        interpolation.Update(step);
        if (interpolation.position < 1.0f)
            return false;
        interpolation.start = interpolation.current;
        interpolation.SetPosition(0.0f);
        bookkeeping();
        if (changeTimeFactor)
            interpolation.speed = GUIAnimatorRand(timeFactor[0], timeFactor[1]);
        interpolation.end = next();
        return true;
    }

    LinearInterpolation<T, float> interpolation;
    GUIAnimatorRange timeFactor{1.0f, 1.0f};
    bool changeTimeFactor = false;
};

template <class T>
struct GUIAnimatorCurve {
    // The first row of points: p0 and p1 at rest (drawn when the animator starts in motion), p2
    // and p3 drawn; turn runs after each of the first three.
    template <class Next, class Turn>
    void Fill(bool initInMotion, const T& rest, const GUIAnimatorRange& timeFactor, Next&& next, Turn&& turn)
    {
        points[0] = initInMotion ? next() : rest;
        turn();
        points[1] = initInMotion ? next() : rest;
        turn();
        points[2] = next();
        turn();
        points[3] = next();
        speed = GUIAnimatorRand(timeFactor[0], timeFactor[1]);
    }

    // At a segment end the row shifts by one and a new last point is drawn. True then.
    template <class Bookkeeping, class Next>
    bool Step(float step, bool changeTimeFactor, const GUIAnimatorRange& timeFactor, Bookkeeping&& bookkeeping,
              Next&& next)
    {
        s += step * speed;
        if (s < 1.0f)
            return false;
        s = 0.0f;
        bookkeeping();
        if (changeTimeFactor)
            speed = GUIAnimatorRand(timeFactor[0], timeFactor[1]);
        points[0] = points[1];
        points[1] = points[2];
        points[2] = points[3];
        points[3] = next();
        return true;
    }

    T Value() const { return CatmullRom(points[0], points[1], points[2], points[3], s); }

    std::array<T, 4> points{};
    float s = 0.0f;
    float speed = 1.0f;
};

} // namespace Engine
