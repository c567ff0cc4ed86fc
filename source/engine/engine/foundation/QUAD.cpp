#include "engine/engine/foundation/QUAD.h"

#include <iterator>
#include <type_traits>

#include "engine/engine/foundation/MyMath.h"
#include "engine/engine/foundation/TRIANGLE.h"
#include "engine/engine/foundation/internal/GeometryArithmetic.h"
#include "engine/engine/foundation/internal/ShapeDescription.h"

namespace Engine {

template <typename T>
bool QUAD<T>::Contains(const Point& point) const
{
    return TRIANGLE<T>(c0, c1, c2).Contains(point) || TRIANGLE<T>(c0, c2, c3).Contains(point);
}

template <typename T>
T QUAD<T>::GetArea() const
{
    return TRIANGLE<T>(c0, c1, c2).GetArea() + TRIANGLE<T>(c0, c2, c3).GetArea();
}

template <typename T>
T QUAD<T>::GetPerimeter() const
{
    using internal::Difference;
    using internal::LengthOf;
    return static_cast<T>(LengthOf(Difference(c1, c2)) + LengthOf(Difference(c0, c1)) +
                          LengthOf(Difference(c2, c3)) + LengthOf(Difference(c3, c0)));
}

template <typename T>
auto QUAD<T>::GetRelPoint(const Point& relative) const -> Point
{
    using W = internal::Wide<T>;
    using internal::Widen;
    return internal::Narrow<T>(MyMath::BilinearPoint(Widen(c0), Widen(c1), Widen(c2), Widen(c3),
                                                     static_cast<W>(relative[0]), static_cast<W>(relative[1])));
}

template <typename T>
auto QUAD<T>::GetRelCoords(const Point& point) const -> Point
{
    using W = internal::Wide<T>;
    using internal::Widen;
    const auto k0 = Widen(c0), k1 = Widen(c1), k2 = Widen(c2), k3 = Widen(c3);
    const auto target = Widen(point);
    const W one = W(1);
    W u = static_cast<W>(T(0.5));
    W v = u;
    for (int step = 0; step < 4; ++step) {
        const auto residual = MyMath::BilinearResidual(k0, k1, k2, k3, u, v, target);
        // Columns of the Jacobian of the bilinear map.
        const auto alongU = (k1 - k0) * (one - v) + (k2 - k3) * v;
        const auto alongV = (k3 - k0) * (one - u) + (k2 - k1) * u;
        // Gauss-Newton step: solve (J^T J) delta = J^T residual.
        MyMath::Matrix22<W> normal;
        normal(0, 0) = cml::dot(alongU, alongU);
        normal(0, 1) = normal(1, 0) = cml::dot(alongU, alongV);
        normal(1, 1) = cml::dot(alongV, alongV);
        if (normal(0, 0) * normal(1, 1) - normal(0, 1) * normal(1, 0) == W(0))
            break;
        const auto delta = cml::inverse(normal) * MyMath::Vector2<W>(cml::dot(alongU, residual),
                                                                     cml::dot(alongV, residual));
        u -= delta[0];
        v -= delta[1];
    }
    return {static_cast<T>(u), static_cast<T>(v)};
}

template <typename T>
int QUAD<T>::HitTest(const Point& point, T tolerance, T /*secondTolerance*/) const
{
    // First triangle: vertices c0, c1, c2; edges c0-c1, c1-c2 and the diagonal c2-c0.
    // Second triangle: vertices c0, c2, c3; edges the diagonal c0-c2, c2-c3 and c3-c0.
    const int first = TRIANGLE<T>(c0, c1, c2).HitTest(point, tolerance, tolerance);
    const int second = TRIANGLE<T>(c0, c2, c3).HitTest(point, tolerance, tolerance);
    const bool onDiagonal = first == kHitEdge + 2 && second == kHitEdge + 0;
    if (onDiagonal || second == kHitInside || first == kHitInside)
        return kHitInside;
    if (first == kHitOutside && second == kHitOutside)
        return kHitOutside;
    if (first <= kHitCorner + 2)
        return first;
    if (second == kHitCorner + 2)
        return kHitCorner + 3;
    if (first == kHitEdge + 0 || first == kHitEdge + 1)
        return first;
    if (second == kHitEdge + 1)
        return kHitEdge + 2;
    if (second == kHitEdge + 2)
        return kHitEdge + 3;
    return first;
}

template <typename T>
RECTANGLE<T> QUAD<T>::GetBoundingRect() const
{
    RECTANGLE<T> bounds(c0[0], c0[1], c0[0], c0[1]);
    for (const Point* corner : {&c1, &c2, &c3}) {
        const T x = (*corner)[0];
        const T y = (*corner)[1];
        if (x < bounds.L)
            bounds.L = x;
        if (x > bounds.R)
            bounds.R = x;
        if (y < bounds.T)
            bounds.T = y;
        if (y > bounds.B)
            bounds.B = y;
    }
    return bounds;
}

template <typename T>
void QUAD<T>::Transform(const Point* scale, T angle, const Point* rotationCenter, const Point* translation)
    requires(!std::unsigned_integral<T>)
{
    Transform(scale, nullptr, rotationCenter, angle, translation);
}

template <typename T>
void QUAD<T>::Transform(const Point* scale, const Point* scaleCenter, const Point* rotationCenter, T angle,
                        const Point* translation)
    requires(!std::unsigned_integral<T>)
{
    if constexpr (std::is_same_v<T, int>) {
        // Content scales and moves integer shapes by any int; the int matrix would overflow.
        Point corners[] = {c0, c1, c2, c3};
        MyMath::TransformPoints2D(corners, std::size(corners), scaleCenter, scale, rotationCenter, angle, translation);
        c0 = corners[0];
        c1 = corners[1];
        c2 = corners[2];
        c3 = corners[3];
    } else {
        const auto transform = MyMath::BuildTransform2D(scaleCenter, scale, rotationCenter, angle, translation);
        for (Point* corner : {&c0, &c1, &c2, &c3})
            *corner = MyMath::TransformPoint(transform, *corner);
    }
}

template <typename T>
float QUAD<T>::GetEdgeLength(int edge) const requires std::floating_point<T>
{
    switch (edge) {
    case 1:
        return (c2 - c1).length();
    case 2:
        return (c3 - c2).length();
    case 3:
        return (c0 - c3).length();
    default:
        return (c1 - c0).length();
    }
}

template <typename T>
QUAD<T> QUAD<T>::GetRelQuad(const QUAD& relative) const requires std::floating_point<T>
{
    return {GetRelPoint(relative.c0), GetRelPoint(relative.c1), GetRelPoint(relative.c2), GetRelPoint(relative.c3)};
}

template <typename T>
QUAD<T> QUAD<T>::ToRelQuad(const QUAD& absolute) const requires std::floating_point<T>
{
    return {GetRelCoords(absolute.c0), GetRelCoords(absolute.c1), GetRelCoords(absolute.c2),
            GetRelCoords(absolute.c3)};
}

template <typename T>
void QUAD<T>::FitToRect(const RECTANGLE<T>& rectangle) requires std::floating_point<T>
{
    const RECTANGLE<T> bounds = GetBoundingRect();
    T width = bounds.R - bounds.L;
    T height = bounds.B - bounds.T;
    if (width == T(0))
        width = T(1);
    if (height == T(0))
        height = T(1);
    for (Point* corner : {&c0, &c1, &c2, &c3}) {
        Point& p = *corner;
        p = Point(rectangle.L + (rectangle.R - rectangle.L) * (p[0] - bounds.L) / width,
                  rectangle.T + (rectangle.B - rectangle.T) * (p[1] - bounds.T) / height);
    }
}

template <typename T>
bool QUAD<T>::IsNear(const QUAD& other, T tolerance) const requires std::floating_point<T>
{
    const T limit = tolerance * tolerance;
    return (c0 - other.c0).length_squared() <= limit && (c1 - other.c1).length_squared() <= limit &&
           (c2 - other.c2).length_squared() <= limit && (c3 - other.c3).length_squared() <= limit;
}

template <typename T>
int QUAD<T>::ClassifyRelPoint(const Point& relative, T cornerMargin, T edgeMargin) requires std::floating_point<T>
{
    const T u = relative[0];
    const T v = relative[1];
    if (u < 0 || u > 1 || v < 0 || v > 1)
        return kHitOutside;
    if (u < cornerMargin) {
        if (v < cornerMargin)
            return kHitCorner + 0;
        if (v > 1 - cornerMargin)
            return kHitCorner + 3;
    }
    if (u > 1 - cornerMargin) {
        if (v < cornerMargin)
            return kHitCorner + 1;
        if (v > 1 - cornerMargin)
            return kHitCorner + 2;
    }
    if (u < edgeMargin)
        return kHitEdge + 3;
    if (u > 1 - edgeMargin)
        return kHitEdge + 1;
    if (v < edgeMargin)
        return kHitEdge + 0;
    if (v > 1 - edgeMargin)
        return kHitEdge + 2;
    return kHitInside;
}

template <typename T>
void QUAD<T>::Load(const XML::Node& node, bool /*withTransforms*/) requires std::floating_point<T>
{
    RECTANGLE<T> bounds = GetBoundingRect();
    bounds.Load(node, false);
    *this = QUAD(bounds);

    const auto denominators = internal::ReadDenominators<T>(node);
    const wchar_t* const keys[] = {L"V0", L"V1", L"V2", L"V3"};
    Point* const corners[] = {&c0, &c1, &c2, &c3};
    for (int i = 0; i < 4; ++i) {
        if (internal::ReadPair<T>(node, keys[i], true, *corners[i]))
            *corners[i] = internal::DivideBy(*corners[i], denominators);
    }
    internal::ApplyTransforms(*this, node);
}

template class QUAD<float>;
// Clang 14 also instantiates the constrained members of a whole-class instantiation, and the
// float-only ones (and the transforms, for unsigned corners) do not compile for integers:
// integer quads are instantiated member by member.
template bool QUAD<std::int32_t>::Contains(const Point&) const;
template std::int32_t QUAD<std::int32_t>::GetArea() const;
template std::int32_t QUAD<std::int32_t>::GetPerimeter() const;
template auto QUAD<std::int32_t>::GetRelPoint(const Point&) const -> Point;
template auto QUAD<std::int32_t>::GetRelCoords(const Point&) const -> Point;
template int QUAD<std::int32_t>::HitTest(const Point&, std::int32_t, std::int32_t) const;
template RECTANGLE<std::int32_t> QUAD<std::int32_t>::GetBoundingRect() const;
template void QUAD<std::int32_t>::Transform(const Point*, std::int32_t, const Point*, const Point*);
template void QUAD<std::int32_t>::Transform(const Point*, const Point*, const Point*, std::int32_t, const Point*);
template bool QUAD<std::uint32_t>::Contains(const Point&) const;
template std::uint32_t QUAD<std::uint32_t>::GetArea() const;
template std::uint32_t QUAD<std::uint32_t>::GetPerimeter() const;
template auto QUAD<std::uint32_t>::GetRelPoint(const Point&) const -> Point;
template auto QUAD<std::uint32_t>::GetRelCoords(const Point&) const -> Point;
template int QUAD<std::uint32_t>::HitTest(const Point&, std::uint32_t, std::uint32_t) const;
template RECTANGLE<std::uint32_t> QUAD<std::uint32_t>::GetBoundingRect() const;

} // namespace Engine
