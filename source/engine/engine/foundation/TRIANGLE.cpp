#include "engine/engine/foundation/TRIANGLE.h"

#include <cmath>

#include "engine/engine/foundation/MyMath.h"
#include "engine/engine/foundation/internal/GeometryArithmetic.h"

namespace Engine {

namespace {

// Index of the strictly smallest of three distances; ties fall to index 2.
template <typename T>
int NearestIndex(T first, T second, T third)
{
    if (first < second && first < third)
        return 0;
    if (second < first && second < third)
        return 1;
    return 2;
}

} // namespace

template <typename T>
bool TRIANGLE<T>::IsDegenerate() const
{
    return a == b || b == c || a == c;
}

template <typename T>
bool TRIANGLE<T>::Contains(const Point& point) const
{
    if (IsDegenerate())
        return false;
    return MyMath::SameSide(point, a, b, c) && MyMath::SameSide(point, b, a, c) && MyMath::SameSide(point, c, a, b);
}

template <typename T>
T TRIANGLE<T>::GetArea() const
{
    // Twice the area, taken in double precision and converted to T, then halved: integer
    // areas truncate the doubled area first.
    const auto doubled = internal::CrossZ(internal::Difference(b, a), internal::Difference(c, a));
    return static_cast<T>(std::fabs(static_cast<double>(doubled))) / T(2);
}

template <typename T>
T TRIANGLE<T>::GetPerimeter() const
{
    using internal::Difference;
    using internal::LengthOf;
    return static_cast<T>(LengthOf(Difference(b, c)) + LengthOf(Difference(a, b)) + LengthOf(Difference(c, a)));
}

template <typename T>
auto TRIANGLE<T>::GetRelPoint(const Point& relative) const -> Point
{
    using W = internal::Wide<T>;
    const auto point = internal::Widen(a) + internal::Difference(c, a) * static_cast<W>(relative[0]) +
                       internal::Difference(b, a) * static_cast<W>(relative[1]);
    return internal::Narrow<T>(point);
}

template <typename T>
auto TRIANGLE<T>::GetRelCoords(const Point& point) const -> Point
{
    using W = internal::Wide<T>;
    const auto alongS = internal::Difference(c, a);
    const auto alongT = internal::Difference(b, a);
    const auto offset = internal::Difference(point, a);
    const W d00 = cml::dot(alongS, alongS);
    const W d01 = cml::dot(alongS, alongT);
    const W d11 = cml::dot(alongT, alongT);
    const W d02 = cml::dot(alongS, offset);
    const W d12 = cml::dot(alongT, offset);
    const W determinant = d00 * d11 - d01 * d01;
    if (determinant == W(0))
        return Point();
    const W reciprocal = W(1) / determinant;
    return internal::Narrow<T>({(d11 * d02 - d01 * d12) * reciprocal, (d00 * d12 - d01 * d02) * reciprocal});
}

template <typename T>
int TRIANGLE<T>::HitTest(const Point& point, T tolerance, T /*secondTolerance*/) const
{
    const T vertexDistances[] = {internal::Distance(point, a), internal::Distance(point, b),
                                 internal::Distance(point, c)};
    const int vertex = NearestIndex(vertexDistances[0], vertexDistances[1], vertexDistances[2]);
    if (tolerance > vertexDistances[vertex])
        return kHitCorner + vertex;

    T t{};
    const T edgeDistances[] = {MyMath::DistancePointSegment(point, a, b, true, t),
                               MyMath::DistancePointSegment(point, b, c, true, t),
                               MyMath::DistancePointSegment(point, c, a, true, t)};
    const int edge = NearestIndex(edgeDistances[0], edgeDistances[1], edgeDistances[2]);
    if (tolerance > edgeDistances[edge])
        return kHitEdge + edge;

    return Contains(point) ? kHitInside : kHitOutside;
}

template class TRIANGLE<float>;
template class TRIANGLE<std::int32_t>;
template class TRIANGLE<std::uint32_t>;

} // namespace Engine
