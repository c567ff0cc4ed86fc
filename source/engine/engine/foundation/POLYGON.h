#pragma once

#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/TRIANGLE.h"

namespace Engine {

template <typename T>
class POLYGON;

// A free-form outline (the last point joins the first) that answers its questions through a
// triangulation. Every change marks the polygon dirty; only GetTriangles rebuilds the cached
// triangles and bounds. Until then each query triangulates anew for itself, so owners that
// query repeatedly call GetTriangles first. Holes are kept but neither triangulated nor
// clipped.
template <>
class POLYGON<float> {
public:
    using Point = cml::vector2f;
    using Outline = std::vector<Point>;

    // The quad's corners in order.
    explicit POLYGON(const QUAD<float>& quad);

    // Inside any triangle; false without triangles.
    virtual bool Contains(const Point& point) const;
    virtual float GetArea() const;
    // All edges including the closing one; 0 for fewer than two points.
    virtual float GetPerimeter() const;
    virtual void Clear();
    virtual void AddPoint(const Point& point);
    virtual void SetPoints(const Outline& points);
    virtual void ClearPoints();
    virtual void AddHole(const Outline& hole);
    virtual void ClearHoles();
    virtual const std::vector<TRIANGLE<float>>& GetTriangles();
    // A triangle picked uniformly whatever its area, then a point in it, drawn from
    // MyMath::GetRandomizer(); (0, 0) without triangles.
    virtual Point GetRandomPoint() const;
    // Relative to the bounding rectangle of the points; a zero width or height divides by 1.
    virtual Point GetRelPoint(const Point& relative) const;
    virtual Point GetRelCoords(const Point& point) const;
    // Polygons never report a hit: always 9 (outside).
    virtual int HitTest(const Point& point, float tolerance, float secondTolerance) const;

    const Outline& GetPoints() const { return m_points; }
    const std::vector<Outline>& GetHoles() const { return m_holes; }

    // Replaces triangles with the triangulation of the polygon's points and sets bounds to the
    // rectangle around them.
    static void Triangulate(const POLYGON& polygon, std::vector<TRIANGLE<float>>& triangles,
                            RECTANGLE<float>& bounds);
    // The first outline of subject AND clip (even-odd filling, on a grid of 1/1000 unit with
    // coordinates truncated toward zero) becomes target's points; target's holes are cleared.
    // An empty intersection leaves the points as they were. target may be subject or clip.
    static void Intersection(POLYGON& target, const POLYGON& subject, const POLYGON& clip);

private:
    template <typename Query>
    auto OnCurrentTriangulation(Query&& query) const;

    Outline m_points;
    std::vector<Outline> m_holes;
    std::vector<TRIANGLE<float>> m_triangles;
    RECTANGLE<float> m_bounds;
    bool m_dirty = true;
};

} // namespace Engine
