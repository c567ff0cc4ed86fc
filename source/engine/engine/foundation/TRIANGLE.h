#pragma once

#include <cstdint>

#include "engine/engine/foundation/GEOM.h"

namespace Engine {

// Relative coordinates (s, t) name the point a + s (c - a) + t (b - a).
template <typename T>
class TRIANGLE : public GEOM<T> {
public:
    using typename GEOM<T>::Point;

    TRIANGLE(const Point& a, const Point& b, const Point& c)
        : a(a)
        , b(b)
        , c(c)
    {
    }

    // Two vertices equal.
    bool IsDegenerate() const;

    // False for a degenerate triangle; points on an edge are inside.
    bool Contains(const Point& point) const override;
    T GetArea() const override;
    T GetPerimeter() const override;
    Point GetRelPoint(const Point& relative) const override;
    // (0, 0) for a degenerate triangle.
    Point GetRelCoords(const Point& point) const override;
    // Nearest vertex within the tolerance (0 a, 1 b, 2 c), else nearest edge within it
    // (4 a-b, 5 b-c, 6 c-a), else 8 inside or 9 outside. Distance ties go to the later index.
    int HitTest(const Point& point, T tolerance, T secondTolerance) const override;

    Point a;
    Point b;
    Point c;
};

extern template class TRIANGLE<float>;
extern template class TRIANGLE<std::int32_t>;
extern template class TRIANGLE<std::uint32_t>;

} // namespace Engine
