#include "engine/engine/foundation/RECTANGLE.h"

#include <algorithm>
#include <sstream>

#include "engine/engine/foundation/QUAD.h"

namespace Engine {

template <typename Coord>
Coord RECTANGLE<Coord>::GetArea() const
{
    return (B - T) * (R - L);
}

template <typename Coord>
Coord RECTANGLE<Coord>::GetPerimeter() const
{
    return Coord(2) * ((B - T) + (R - L));
}

template <typename Coord>
int RECTANGLE<Coord>::HitTest(const Point& point, Coord tolerance, Coord secondTolerance) const
{
    return QUAD<Coord>(*this).HitTest(point, tolerance, secondTolerance);
}

template <typename Coord>
bool RECTANGLE<Coord>::Contains(const Point& point) const
{
    return L <= point[0] && point[0] <= R && T <= point[1] && point[1] <= B;
}

template <typename Coord>
void RECTANGLE<Coord>::SetSizeAround(const Point& size, const Point& anchor) requires std::floating_point<Coord>
{
    const Coord anchorX = L + (R - L) * anchor[0];
    const Coord anchorY = T + (B - T) * anchor[1];
    L = anchorX - size[0] * anchor[0];
    R = anchorX + (1 - anchor[0]) * size[0];
    T = anchorY - size[1] * anchor[1];
    B = anchorY + (1 - anchor[1]) * size[1];
}

template <typename Coord>
auto RECTANGLE<Coord>::GetRelPoint(const RelPoint& relative) const -> Point
{
    return {static_cast<Coord>(static_cast<RelCoord>(R - L) * relative[0] + static_cast<RelCoord>(L)),
            static_cast<Coord>(static_cast<RelCoord>(B - T) * relative[1] + static_cast<RelCoord>(T))};
}

template <typename Coord>
auto RECTANGLE<Coord>::GetRelCoords(const Point& point) const -> RelPoint
{
    Coord width = R - L;
    Coord height = B - T;
    if (width == Coord(0))
        width = Coord(1);
    if (height == Coord(0))
        height = Coord(1);
    return {(static_cast<RelCoord>(point[0]) - static_cast<RelCoord>(L)) / static_cast<RelCoord>(width),
            (static_cast<RelCoord>(point[1]) - static_cast<RelCoord>(T)) / static_cast<RelCoord>(height)};
}

template <typename Coord>
void RECTANGLE<Coord>::Unite(const RECTANGLE& other)
{
    L = std::min(L, other.L);
    T = std::min(T, other.T);
    R = std::max(R, other.R);
    B = std::max(B, other.B);
}

namespace {

// One rectangle's extent on one axis, edges ordered.
template <typename Coord>
struct Span {
    Span(Coord first, Coord second)
        : low(std::min(first, second))
        , high(std::max(first, second))
    {
    }
    Coord low;
    Coord high;
};

} // namespace

template <typename Coord>
bool RECTANGLE<Coord>::Intersects(const RECTANGLE& other) const
{
    const Span<Coord> x(L, R), y(T, B), otherX(other.L, other.R), otherY(other.T, other.B);
    return x.low < otherX.high && otherX.low < x.high && y.low < otherY.high && otherY.low < y.high;
}

template <typename Coord>
bool RECTANGLE<Coord>::Intersection(const RECTANGLE& a, const RECTANGLE& b, RECTANGLE& overlap)
{
    const Span<Coord> ax(a.L, a.R), ay(a.T, a.B), bx(b.L, b.R), by(b.T, b.B);
    if (ax.low > bx.high || bx.low > ax.high || ay.low > by.high || by.low > ay.high)
        return false;
    overlap = RECTANGLE(std::max(ax.low, bx.low), std::max(ay.low, by.low), std::min(ax.high, bx.high),
                        std::min(ay.high, by.high));
    return true;
}

template <typename Coord>
bool RECTANGLE<Coord>::Subtract(std::vector<RECTANGLE>& pieces, const RECTANGLE& a, const RECTANGLE& b)
{
    // Copies: a or b may be an element of pieces, which the appends below can move.
    const RECTANGLE source = a;
    RECTANGLE overlap;
    if (!Intersection(source, b, overlap))
        return false;
    Coord top = source.T;
    Coord bottom = source.B;
    if (source.B > overlap.B) {
        pieces.emplace_back(source.L, overlap.B, source.R, source.B);
        bottom = overlap.B;
    }
    if (overlap.T > source.T) {
        pieces.emplace_back(source.L, source.T, source.R, overlap.T);
        top = overlap.T;
    }
    if (source.R > overlap.R)
        pieces.emplace_back(overlap.R, top, source.R, bottom);
    if (overlap.L > source.L)
        pieces.emplace_back(source.L, top, overlap.L, bottom);
    return true;
}

template <typename Coord>
void RECTANGLE<Coord>::Transform(const Point* scale, Coord angle, const Point* rotationCenter,
                                 const Point* translation)
    requires(!std::unsigned_integral<Coord>)
{
    QUAD<Coord> corners(*this);
    corners.Transform(scale, angle, rotationCenter, translation);
    *this = corners.GetBoundingRect();
}

template <typename Coord>
void RECTANGLE<Coord>::Transform(const Point* scale, const Point* scaleCenter, const Point* rotationCenter,
                                 Coord angle, const Point* translation)
    requires(!std::unsigned_integral<Coord>)
{
    QUAD<Coord> corners(*this);
    corners.Transform(scale, scaleCenter, rotationCenter, angle, translation);
    *this = corners.GetBoundingRect();
}

template <typename Coord>
std::wstring RECTANGLE<Coord>::ToString() const
{
    std::wostringstream text;
    text << L"L: " << L << L" T: " << T << L" R: " << R << L" B: " << B;
    return text.str();
}

template class RECTANGLE<float>;
template class RECTANGLE<std::int32_t>;
template class RECTANGLE<std::uint32_t>;

} // namespace Engine
