#pragma once

namespace Engine {

// The uniform Catmull-Rom spline through p1 and p2, with the tangents (p2 - p0) / 2 and
// (p3 - p1) / 2: p1 at s = 0, p2 at s = 1. Each component is computed on its own; s is not
// limited. T is a float or a float vector (T + T, T - T, float * T).
template <class T>
T CatmullRom(const T& p0, const T& p1, const T& p2, const T& p3, float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    return 0.5f * (2.0f * p1 + s * (p2 - p0) + s2 * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) +
                   s3 * (3.0f * p1 - p0 - 3.0f * p2 + p3));
}

} // namespace Engine
