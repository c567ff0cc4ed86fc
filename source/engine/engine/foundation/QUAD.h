#pragma once

#include <concepts>
#include <cstdint>

#include "engine/engine/foundation/GEOM.h"
#include "engine/engine/foundation/RECTANGLE.h"

namespace Engine {

// Four free corners. Relative coordinates (u, v) follow the bilinear map that puts c0 at
// (0, 0), c1 at (1, 0), c2 at (1, 1) and c3 at (0, 1); edge k runs from corner k to corner
// k + 1 (edge 3 back to c0). A quad made from a rectangle has edges top, right, bottom, left.
template <typename T>
class QUAD : public GEOM<T> {
public:
    using typename GEOM<T>::Point;

    QUAD() = default;
    QUAD(const QUAD&) = default;
    QUAD(const Point& c0, const Point& c1, const Point& c2, const Point& c3)
        : c0(c0)
        , c1(c1)
        , c2(c2)
        , c3(c3)
    {
    }
    QUAD(const RECTANGLE<T>& rectangle)
        : c0(rectangle.L, rectangle.T)
        , c1(rectangle.R, rectangle.T)
        , c2(rectangle.R, rectangle.B)
        , c3(rectangle.L, rectangle.B)
    {
    }
    QUAD& operator=(const QUAD&) = default;

    // Inside one of the triangles (c0, c1, c2) and (c0, c2, c3); a triangle with two equal
    // corners holds nothing.
    bool Contains(const Point& point) const override;
    // The two triangles around the diagonal c0-c2, also for a crossed or concave quad.
    T GetArea() const override;
    T GetPerimeter() const override;
    Point GetRelPoint(const Point& relative) const override;
    // Four Newton steps from the centre (integers: from (0, 0)), no clamping: a point outside
    // gives coordinates outside [0, 1]. The steps stop early where the Jacobian is singular.
    Point GetRelCoords(const Point& point) const override;
    // Corner codes 0-3, edge codes 4-7 (edge k), 8 inside, 9 outside; the diagonal counts as
    // inside.
    int HitTest(const Point& point, T tolerance, T secondTolerance) const override;

    RECTANGLE<T> GetBoundingRect() const;

    // Maps the corners by MyMath::BuildTransform2D (float and int quads).
    void Transform(const Point* scale, T angle, const Point* rotationCenter, const Point* translation)
        requires(!std::unsigned_integral<T>);
    void Transform(const Point* scale, const Point* scaleCenter, const Point* rotationCenter, T angle,
                   const Point* translation)
        requires(!std::unsigned_integral<T>);

    // The rest serves float quads only.

    // Refines the quad by a shape description: its bounding rectangle loaded with the
    // rectangle keys (RECTANGLE::Load, without transforms) gives the corners, "V0" to "V3"
    // replace them (divided by the denominators; a missing y is 0), then the "TRANSFORM"
    // children map them, relative centres being bilinear points. The flag is not read.
    void Load(const XML::Node& node, bool withTransforms) requires std::floating_point<T>;

    // Length of edge 1, 2 or 3; any other index gives edge 0.
    float GetEdgeLength(int edge) const requires std::floating_point<T>;
    // A quad given in this quad's relative coordinates, in absolute corners.
    QUAD GetRelQuad(const QUAD& relative) const requires std::floating_point<T>;
    // Another quad's corners in this quad's relative coordinates.
    QUAD ToRelQuad(const QUAD& absolute) const requires std::floating_point<T>;
    // Maps the corners linearly from the bounding rectangle onto the given one.
    void FitToRect(const RECTANGLE<T>& rectangle) requires std::floating_point<T>;
    // Each corner within the tolerance of the other quad's corner of the same index.
    bool IsNear(const QUAD& other, T tolerance) const requires std::floating_point<T>;
    // Hit code of relative coordinates, for resizing by mouse: 9 outside [0, 1], corners within
    // the corner margin, edges within the edge margin, else 8.
    static int ClassifyRelPoint(const Point& relative, T cornerMargin, T edgeMargin)
        requires std::floating_point<T>;
    bool IsPoint() const requires std::floating_point<T>
    {
        return c1 == c0 && c2 == c0 && c3 == c0;
    }

    bool operator==(const QUAD& other) const requires std::floating_point<T>
    {
        return c0 == other.c0 && c1 == other.c1 && c2 == other.c2 && c3 == other.c3;
    }
    QUAD operator+(const QUAD& other) const requires std::floating_point<T>
    {
        return {c0 + other.c0, c1 + other.c1, c2 + other.c2, c3 + other.c3};
    }
    QUAD operator-(const QUAD& other) const requires std::floating_point<T>
    {
        return {c0 - other.c0, c1 - other.c1, c2 - other.c2, c3 - other.c3};
    }
    QUAD operator*(T factor) const requires std::floating_point<T>
    {
        return {c0 * factor, c1 * factor, c2 * factor, c3 * factor};
    }

    Point c0;
    Point c1;
    Point c2;
    Point c3;
};

extern template class QUAD<float>;
// QUAD<std::int32_t> and QUAD<std::uint32_t>: their members are instantiated one by one in QUAD.cpp.

} // namespace Engine
