#include "engine/engine/foundation/POLYGON.h"

#include <algorithm>
#include <cstdint>

#include <polyclipping/clipper.hpp>

#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/foundation/internal/ConstrainedTriangulation.h"

namespace Engine {

namespace {

constexpr float kFixedScale = 1000.0f;

// Coordinates outside the 32-bit grid saturate instead of overflowing the conversion.
ClipperLib::cInt ToFixed(float coordinate)
{
    const float scaled = coordinate * kFixedScale;
    if (!(scaled >= -2147483648.0f))
        return INT32_MIN;
    if (!(scaled < 2147483648.0f))
        return INT32_MAX;
    return static_cast<std::int32_t>(scaled);
}

ClipperLib::Path ToPath(const POLYGON<float>::Outline& points)
{
    ClipperLib::Path path;
    path.reserve(points.size());
    for (const auto& point : points)
        path.emplace_back(ToFixed(point[0]), ToFixed(point[1]));
    return path;
}

} // namespace

POLYGON<float>::POLYGON(const QUAD<float>& quad)
    : m_points{quad.c0, quad.c1, quad.c2, quad.c3}
{
}

template <typename Query>
auto POLYGON<float>::OnCurrentTriangulation(Query&& query) const
{
    if (!m_dirty)
        return query(m_triangles, m_bounds);
    // Dirty: a triangulation for this call only; the cache waits for GetTriangles.
    std::vector<TRIANGLE<float>> triangles;
    RECTANGLE<float> bounds;
    Triangulate(*this, triangles, bounds);
    return query(triangles, bounds);
}

bool POLYGON<float>::Contains(const Point& point) const
{
    return OnCurrentTriangulation([&](const std::vector<TRIANGLE<float>>& triangles, const RECTANGLE<float>&) {
        for (const TRIANGLE<float>& triangle : triangles) {
            if (triangle.Contains(point))
                return true;
        }
        return false;
    });
}

float POLYGON<float>::GetArea() const
{
    return OnCurrentTriangulation([](const std::vector<TRIANGLE<float>>& triangles, const RECTANGLE<float>&) {
        float area = 0.0f;
        for (const TRIANGLE<float>& triangle : triangles)
            area += triangle.GetArea();
        return area;
    });
}

float POLYGON<float>::GetPerimeter() const
{
    if (m_points.size() < 2)
        return 0.0f;
    float perimeter = 0.0f;
    for (size_t i = 1; i < m_points.size(); ++i)
        perimeter += (m_points[i] - m_points[i - 1]).length();
    return perimeter + (m_points.front() - m_points.back()).length();
}

void POLYGON<float>::Clear()
{
    m_points.clear();
    m_holes.clear();
    m_dirty = true;
}

void POLYGON<float>::AddPoint(const Point& point)
{
    m_points.push_back(point);
    m_dirty = true;
}

void POLYGON<float>::SetPoints(const Outline& points)
{
    m_points = points;
    m_dirty = true;
}

void POLYGON<float>::ClearPoints()
{
    m_points.clear();
    m_dirty = true;
}

void POLYGON<float>::AddHole(const Outline& hole)
{
    m_holes.push_back(hole);
    m_dirty = true;
}

void POLYGON<float>::ClearHoles()
{
    m_holes.clear();
    m_dirty = true;
}

const std::vector<TRIANGLE<float>>& POLYGON<float>::GetTriangles()
{
    if (m_dirty) {
        Triangulate(*this, m_triangles, m_bounds);
        m_dirty = false;
    }
    return m_triangles;
}

auto POLYGON<float>::GetRandomPoint() const -> Point
{
    return OnCurrentTriangulation([](const std::vector<TRIANGLE<float>>& triangles, const RECTANGLE<float>&) {
        if (triangles.empty())
            return Point(0, 0);
        MyMath::RandomizerKISS& randomizer = MyMath::GetRandomizer();
        const TRIANGLE<float>& triangle =
            triangles[randomizer.RandomRange(0u, static_cast<std::uint32_t>(triangles.size()))];
        const float s = randomizer.RandomRange(0.0f, 1.0f);
        const float t = randomizer.RandomRange(0.0f, 1.0f - s);
        return triangle.GetRelPoint(Point(s, t));
    });
}

auto POLYGON<float>::GetRelPoint(const Point& relative) const -> Point
{
    return OnCurrentTriangulation([&](const std::vector<TRIANGLE<float>>&, const RECTANGLE<float>& bounds) {
        return bounds.GetRelPoint(relative);
    });
}

auto POLYGON<float>::GetRelCoords(const Point& point) const -> Point
{
    return OnCurrentTriangulation([&](const std::vector<TRIANGLE<float>>&, const RECTANGLE<float>& bounds) {
        return bounds.GetRelCoords(point);
    });
}

int POLYGON<float>::HitTest(const Point& /*point*/, float /*tolerance*/, float /*secondTolerance*/) const
{
    return kHitOutside;
}

void POLYGON<float>::Triangulate(const POLYGON& polygon, std::vector<TRIANGLE<float>>& triangles,
                                 RECTANGLE<float>& bounds)
{
    triangles.clear();
    // Bounds of no points are empty rather than whatever the rectangle held before.
    bounds = RECTANGLE<float>();
    bool first = true;
    for (const Point& point : polygon.m_points) {
        if (first) {
            bounds = RECTANGLE<float>(point[0], point[1], point[0], point[1]);
            first = false;
            continue;
        }
        bounds.L = std::min(bounds.L, point[0]);
        bounds.T = std::min(bounds.T, point[1]);
        bounds.R = std::max(bounds.R, point[0]);
        bounds.B = std::max(bounds.B, point[1]);
    }
    internal::TriangulateOutline(polygon.m_points, triangles);
}

void POLYGON<float>::Intersection(POLYGON& target, const POLYGON& subject, const POLYGON& clip)
{
    ClipperLib::Clipper clipper;
    clipper.AddPath(ToPath(subject.m_points), ClipperLib::ptSubject, true);
    clipper.AddPath(ToPath(clip.m_points), ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    clipper.Execute(ClipperLib::ctIntersection, result, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);

    target.ClearHoles();
    if (result.empty())
        return;
    Outline points;
    points.reserve(result.front().size());
    for (const ClipperLib::IntPoint& point : result.front())
        points.emplace_back(static_cast<float>(point.X) / kFixedScale, static_cast<float>(point.Y) / kFixedScale);
    target.SetPoints(points);
}

} // namespace Engine
