#pragma once

#include "engine/engine/foundation/Cml.h"

namespace Engine {

// Hit codes of the shapes' HitTest: a corner (vertex) code is kHitCorner + its index (0 to 3),
// an edge code kHitEdge + its index (4 to 7).
inline constexpr int kHitCorner = 0;
inline constexpr int kHitEdge = 4;
inline constexpr int kHitInside = 8;
inline constexpr int kHitOutside = 9;

// Base of the triangle and the quadrilateral, for T = float, std::int32_t and std::uint32_t.
template <typename T>
class GEOM {
public:
    using Point = cml::vector<T, cml::fixed<2>>;

    virtual ~GEOM() = default;

    // Boundary included.
    virtual bool Contains(const Point& point) const = 0;
    virtual T GetArea() const = 0;
    virtual T GetPerimeter() const = 0;
    virtual Point GetRelPoint(const Point& relative) const = 0;
    virtual Point GetRelCoords(const Point& point) const = 0;
    // secondTolerance is part of the interface but no shape reads it.
    virtual int HitTest(const Point& point, T tolerance, T secondTolerance) const = 0;

protected:
    GEOM() = default;
    GEOM(const GEOM&) = default;
    GEOM& operator=(const GEOM&) = default;
};

} // namespace Engine
