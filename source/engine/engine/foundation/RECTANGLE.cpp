/*
 * Measures, tests, combines, transforms and loads axis-aligned rectangles with float, signed or
 * unsigned coordinates. Signed arithmetic is done in a wider type and clamped at the end, while
 * float and unsigned mostly compute directly. Hit tests and transforms go through a temporary
 * QUAD, and a transform stores back that quad's bounding rectangle. Subtract relies on
 * Intersection, which orders each pair of edges through Span. Load works on local copies in a
 * fixed order: edges, extents, anchors, division, anchor resolution, clamping, and finally
 * transforms on the stored result.
 */
#include "engine/engine/foundation/RECTANGLE.h"

#include <algorithm>
#include <sstream>
#include <type_traits>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/internal/GeometryArithmetic.h"
#include "engine/engine/foundation/internal/ShapeDescription.h"

namespace Engine {

template <typename Coord>
Coord RECTANGLE<Coord>::GetArea() const
{
    // The full int range gives sides of 4294967295, whose product exceeds even 64 bits, so the
    // multiplication has to saturate before the result is clamped.
    if constexpr (std::is_same_v<Coord, std::int32_t>) {
        using Wide = internal::Wide<Coord>;
        return internal::ClampTo<Coord>(internal::SaturatingMultiply(Wide(B) - T, Wide(R) - L));
    } else {
        // For float, one reversed pair of edges makes the area negative, and two reversed pairs
        // cancel out.
        return (B - T) * (R - L);
    }
}

template <typename Coord>
Coord RECTANGLE<Coord>::GetPerimeter() const
{
    if constexpr (std::is_same_v<Coord, std::int32_t>) {
        using Wide = internal::Wide<Coord>;
        // No saturating step is needed here: the sum stays below 2^34 in magnitude, so the wide
        // type holds it and the final clamp is enough.
        return internal::ClampTo<Coord>(Wide(2) * ((Wide(B) - T) + (Wide(R) - L)));
    } else {
        return Coord(2) * ((B - T) + (R - L));
    }
}

template <typename Coord>
int RECTANGLE<Coord>::HitTest(const Point& point, Coord tolerance, Coord secondTolerance) const
{
    // The quad copies the edges unordered. With L > R, code 0 still belongs to (L, T), although
    // that corner then lies on the right.
    return QUAD<Coord>(*this).HitTest(point, tolerance, secondTolerance);
}

template <typename Coord>
bool RECTANGLE<Coord>::Contains(const Point& point) const
{
    // Edges are not ordered first, so a rectangle with L > R or T > B contains nothing, while one
    // of zero width still contains the points on its line.
    return L <= point[0] && point[0] <= R && T <= point[1] && point[1] <= B;
}

// The anchor point is computed from the old edges before any edge is written. With L = 10, R = 30,
// anchor 0.5 and size 40, the anchor stays at 20 and the edges become 0 and 40.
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

namespace {

// One coordinate of GetRelPoint: low + (high - low) * relative.
template <typename Coord, typename RelCoord>
Coord RelPointCoordinate(Coord low, Coord high, RelCoord relative)
{
    if constexpr (std::is_same_v<Coord, std::int32_t>) {
        // Content gives edges and relative points anywhere in the int range.
        using Wide = internal::Wide<Coord>;
        // An integer relative coordinate counts whole widths: with edges 10 and 30, 1 gives 30 and
        // 2 gives 50. Clamping must come after low is added: over the full int range, relative 1
        // gives 4294967295, and adding low brings it back to 2147483647.
        return internal::ClampTo<Coord>(
            internal::SaturatingAdd(internal::SaturatingMultiply(Wide(high) - low, relative), low));
    } else {
        // For unsigned edges the width is taken as unsigned.
        return internal::ClampTo<Coord>(static_cast<RelCoord>(high - low) * relative + static_cast<RelCoord>(low));
    }
}

// One coordinate of GetRelCoords: (value - low) / (high - low), a zero width counting as 1.
template <typename RelCoord, typename Coord>
RelCoord RelCoordsCoordinate(Coord low, Coord high, Coord value)
{
    if constexpr (std::is_same_v<Coord, std::int32_t>) {
        using Wide = internal::Wide<Coord>;
        const Wide width = Wide(high) - low;
        // Division truncates toward zero: with edges 10 and 30, 50 gives 2, but 25 and -5 both
        // give 0. GetRelPoint therefore cannot recover a point between whole widths.
        return internal::ClampTo<RelCoord>((Wide(value) - low) / (width == 0 ? Wide(1) : width));
    } else {
        Coord width = high - low;
        if (width == Coord(0))
            width = Coord(1);
        // Value and low become floating point before the subtraction, so an unsigned value left of
        // low gives a negative result rather than wrapping: edges 10 and 30 with value 5 give
        // -0.25.
        return (static_cast<RelCoord>(value) - static_cast<RelCoord>(low)) / static_cast<RelCoord>(width);
    }
}

} // namespace

template <typename Coord>
auto RECTANGLE<Coord>::GetRelPoint(const RelPoint& relative) const -> Point
{
    return {RelPointCoordinate(L, R, relative[0]), RelPointCoordinate(T, B, relative[1])};
}

template <typename Coord>
auto RECTANGLE<Coord>::GetRelCoords(const Point& point) const -> RelPoint
{
    return {RelCoordsCoordinate<RelCoord>(L, R, point[0]), RelCoordsCoordinate<RelCoord>(T, B, point[1])};
}

// No rectangle counts as empty. Uniting a default one, all zeros, with (10, 10, 20, 20) gives (0,
// 0, 20, 20), so start from a real rectangle when accumulating bounds.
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
    // Strict comparisons reject shared edges, but a zero-width rectangle strictly inside the other
    // still passes: 5..5 against 0..10.
    return x.low < otherX.high && otherX.low < x.high && y.low < otherY.high && otherY.low < y.high;
}

template <typename Coord>
bool RECTANGLE<Coord>::Intersection(const RECTANGLE& a, const RECTANGLE& b, RECTANGLE& overlap)
{
    const Span<Coord> ax(a.L, a.R), ay(a.T, a.B), bx(b.L, b.R), by(b.T, b.B);
    // Strict comparisons let touching spans through: 0..10 and 10..20 overlap as 10..10.
    if (ax.low > bx.high || bx.low > ax.high || ay.low > by.high || by.low > ay.high)
        return false;
    // The result has ordered edges even when the inputs are reversed. The spans are copies, so the
    // output may be the same object as a or b.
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
    // From here on the overlap stands in for b. It is clipped to the source, and b is not read
    // again once appends may have moved it.
    if (!Intersection(source, b, overlap))
        return false;
    // The rows left for the side pieces. Each band cut off below narrows them, so the pieces do
    // not overlap. For a = (0, 0, 10, 10) and b = (3, 4, 6, 8) the bands are (0, 8, 10, 10) and
    // (0, 0, 10, 4), then come (6, 4, 10, 8) and (0, 4, 3, 8). The comparisons expect a to have L
    // <= R and T <= B.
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
    // True does not mean that pieces were added or that area was lost: nothing is appended when b
    // covers a, and a shared edge alone appends a whole.
    return true;
}

template <typename Coord>
void RECTANGLE<Coord>::Transform(const Point* scale, Coord angle, const Point* rotationCenter,
                                 const Point* translation)
    requires(!std::unsigned_integral<Coord>)
{
    // Rotation grows the rectangle to the bounds of the turned corners, and repeated calls add up:
    // two 45 degree turns double a square's side. Combine turns into one angle where possible.
    QUAD<Coord> corners(*this);
    corners.Transform(scale, angle, rotationCenter, translation);
    *this = corners.GetBoundingRect();
}

template <typename Coord>
void RECTANGLE<Coord>::Transform(const Point* scale, const Point* scaleCenter, const Point* rotationCenter,
                                 Coord angle, const Point* translation)
    requires(!std::unsigned_integral<Coord>)
{
    // Same route as the other overload, but scaling has its own centre and the angle follows the
    // rotation centre in the argument list.
    QUAD<Coord> corners(*this);
    corners.Transform(scale, scaleCenter, rotationCenter, angle, translation);
    *this = corners.GetBoundingRect();
}

template <typename Coord>
std::wstring RECTANGLE<Coord>::ToString() const
{
    // The stream takes the global locale, which can change digit grouping and the decimal sign.
    std::wostringstream text;
    text << L"L: " << L << L" T: " << T << L" R: " << R << L" B: " << B;
    return text.str();
}

namespace {

// Where an anchor lies along one axis: left or top, centre, right or bottom.
enum class Place { Low = 0, Middle = 1, High = 2 };

struct AnchorKey {
    const wchar_t* horizontalFirst;
    const wchar_t* verticalFirst; // null where both orders spell the same
    Place x;
    Place y;
};

// The order in which anchors are probed; the first two found count, whatever their order
// in the node.
constexpr AnchorKey kAnchorKeys[] = {
    {L"LT", L"TL", Place::Low, Place::Low},       {L"CT", L"TC", Place::Middle, Place::Low},
    {L"RT", L"TR", Place::High, Place::Low},      {L"LC", L"CL", Place::Low, Place::Middle},
    {L"CC", nullptr, Place::Middle, Place::Middle}, {L"RC", L"CR", Place::High, Place::Middle},
    {L"LB", L"BL", Place::Low, Place::High},      {L"CB", L"BC", Place::Middle, Place::High},
    {L"RB", L"BR", Place::High, Place::High},
};

// A named point of the rectangle, or a size ("SIZE", or the incoming size beside a single
// anchor).
template <typename Number>
struct Anchor {
    // Coordinates for a point, width and height for a size; x and y below carry no meaning for a
    // size.
    internal::Point2<Number> value;
    bool isSize = false;
    Place x = Place::Low;
    Place y = Place::Low;
    // Three or four numbers divide by their own divisors instead of the denominators.
    bool ownDivisors = false;
};

template <typename Coord>
bool ReadAnchor(const XML::Node& node, const wchar_t* key, Anchor<internal::Wide<Coord>>& anchor)
{
    using Number = internal::Wide<Coord>;
    const XML::Attribute* attribute = node.FindAttribute(key);
    // Nothing has been written yet, so Load can offer the same slot to the next key.
    if (attribute == nullptr)
        return false;
    const XML::ValueList numbers(attribute->GetText(), L' ');
    anchor.value = internal::Widen(internal::PairOf<Coord>(numbers, false));
    // Two numbers wait for the node's denominators. A third divides both, and a fourth takes over
    // for y: in float, "10 20 4" gives 2.5 and 5.
    anchor.ownDivisors = numbers.Size() >= 3;
    if (anchor.ownDivisors) {
        const Number divisorX = numbers.At(2)->GetValue<Coord>();
        const Number divisorY = numbers.Size() >= 4 ? Number(numbers.At(3)->GetValue<Coord>()) : divisorX;
        anchor.value = internal::DivideBy(anchor.value, internal::Point2<Number>(divisorX, divisorY));
    }
    return true;
}

// The size is negative when the anchors' coordinates run against their places.
template <typename Number>
struct Extent {
    Number start;
    Number size;
};

// One axis of the rectangle from the first anchor and the second (a point or a size). Two
// points on one line leave the incoming extent. Halving an integer truncates toward zero.
template <typename Number>
Extent<Number> ResolveAxis(Place first, Number firstValue, const Place* second, Number secondValue,
                           Number incomingSize)
{
    // A null second means that its value already is the size.
    Number size = secondValue;
    if (second != nullptr) {
        // "LT" and "RT" share the top line, so they fix the width but say nothing about the
        // height.
        if (*second == first) {
            size = incomingSize;
        } else {
            const Number span = *second > first ? secondValue - firstValue : firstValue - secondValue;
            // From the middle to an edge is half the extent. Centre 50 and right 80 span 30, so
            // the size is 60 and the axis runs from 20 to 80.
            const bool neighbours = *second == Place::Middle || first == Place::Middle;
            size = neighbours ? Number(2) * span : span;
        }
    }
    switch (first) {
    case Place::Low:
        return {firstValue, size};
    case Place::Middle:
        // For integers, centre 10 and size 5 give 8 to 13; the odd unit falls on the high side.
        return {firstValue - size / Number(2), size};
    case Place::High:
        break;
    }
    return {firstValue - size, size};
}

} // namespace

template <typename Coord>
void RECTANGLE<Coord>::Load(const XML::Node& node, bool withTransforms) requires(!std::unsigned_integral<Coord>)
{
    using Number = internal::Wide<Coord>;
    using internal::ReadNumber;
    // Taken from the members, so edges and extents read below do not change the size that a single
    // anchor keeps.
    const internal::Point2<Number> incomingSize(Number(R) - Number(L), Number(B) - Number(T));

    Number left = L, top = T, right = R, bottom = B;
    const bool setsLeft = ReadNumber<Coord>(node, L"L", left);
    const bool setsTop = ReadNumber<Coord>(node, L"T", top);
    const bool setsRight = ReadNumber<Coord>(node, L"R", right);
    const bool setsBottom = ReadNumber<Coord>(node, L"B", bottom);
    Number extent = 0;
    // "W" needs "L" or "R" in the same node, otherwise it is ignored. With all three, "L" and "W"
    // win and "R" is overwritten; "H" works the same way.
    if (ReadNumber<Coord>(node, L"W", extent)) {
        if (setsLeft)
            right = left + extent;
        else if (setsRight)
            left = right - extent;
    }
    if (ReadNumber<Coord>(node, L"H", extent)) {
        if (setsTop)
            bottom = top + extent;
        else if (setsBottom)
            top = bottom - extent;
    }

    Anchor<Number> anchors[2];
    int found = 0;
    for (const AnchorKey& key : kAnchorKeys) {
        // Also keeps the index below within the two slots.
        if (found == 2)
            break;
        Anchor<Number>& anchor = anchors[found];
        // Both spellings of one point in a node count as one anchor, the first spelling winning.
        if (ReadAnchor<Coord>(node, key.horizontalFirst, anchor) ||
            (key.verticalFirst != nullptr && ReadAnchor<Coord>(node, key.verticalFirst, anchor))) {
            anchor.x = key.x;
            anchor.y = key.y;
            ++found;
        }
    }
    // "SIZE" is ignored once two anchors are found, and takes the first slot when there are none.
    if (found < 2 && ReadAnchor<Coord>(node, L"SIZE", anchors[found])) {
        anchors[found].isSize = true;
        ++found;
    }

    const auto denominators = internal::ReadDenominators<Coord>(node);
    for (int i = 0; i < found; ++i) {
        if (!anchors[i].ownDivisors)
            anchors[i].value = internal::DivideBy(anchors[i].value, denominators);
    }
    // Edges kept from before are divided too: a denominator of 2 alone turns 10..30 into 5..15.
    left = internal::DivideBy(left, denominators[0]);
    right = internal::DivideBy(right, denominators[0]);
    top = internal::DivideBy(top, denominators[1]);
    bottom = internal::DivideBy(bottom, denominators[1]);

    // "SIZE" alone places nothing.
    if (found > 0 && !anchors[0].isSize) {
        const Anchor<Number>& first = anchors[0];
        // The incoming size joins after the division loop, so denominators do not scale it.
        const Anchor<Number> second = found == 2 ? anchors[1] : Anchor<Number>{incomingSize, true};
        const Extent<Number> x = ResolveAxis(first.x, first.value[0], second.isSize ? nullptr : &second.x,
                                             second.value[0], incomingSize[0]);
        const Extent<Number> y = ResolveAxis(first.y, first.value[1], second.isSize ? nullptr : &second.y,
                                             second.value[1], incomingSize[1]);
        left = x.start;
        right = x.start + x.size;
        top = y.start;
        bottom = y.start + y.size;
    }
    // 64-bit edges beyond the int range stop at its limits.
    L = internal::ClampTo<Coord>(left);
    T = internal::ClampTo<Coord>(top);
    R = internal::ClampTo<Coord>(right);
    B = internal::ClampTo<Coord>(bottom);

    // Runs last because the transforms work on the stored, already clamped edges.
    if (withTransforms || std::integral<Coord>)
        internal::ApplyTransforms(*this, node);
}

template <typename Coord>
void RECTANGLE<Coord>::Save(XML::Node& node) const requires std::same_as<Coord, std::int32_t>
{
    node.AddAttribute(XML::Attribute(L"L", L));
    node.AddAttribute(XML::Attribute(L"T", T));
    node.AddAttribute(XML::Attribute(L"R", R));
    node.AddAttribute(XML::Attribute(L"B", B));
}

// Matches the extern declarations in the header; without these two lines, users of the float and
// int versions would not link.
template class RECTANGLE<float>;
template class RECTANGLE<std::int32_t>;
// Clang 14 also instantiates the constrained members of a whole-class instantiation, and the
// transforms and the loader do not compile for unsigned coordinates: pixel rectangles are
// instantiated member by member.
template std::uint32_t RECTANGLE<std::uint32_t>::GetArea() const;
// The virtual members have to stay in this list, since constructing an unsigned rectangle anywhere
// needs its virtual table. Another member defined in this source file needs its own line before
// other sources can use it with unsigned coordinates.
template std::uint32_t RECTANGLE<std::uint32_t>::GetPerimeter() const;
template int RECTANGLE<std::uint32_t>::HitTest(const Point&, std::uint32_t, std::uint32_t) const;
template bool RECTANGLE<std::uint32_t>::Contains(const Point&) const;
template auto RECTANGLE<std::uint32_t>::GetRelPoint(const RelPoint&) const -> Point;
template auto RECTANGLE<std::uint32_t>::GetRelCoords(const Point&) const -> RelPoint;
template void RECTANGLE<std::uint32_t>::Unite(const RECTANGLE&);
template bool RECTANGLE<std::uint32_t>::Intersects(const RECTANGLE&) const;
template bool RECTANGLE<std::uint32_t>::Intersection(const RECTANGLE&, const RECTANGLE&, RECTANGLE&);
template bool RECTANGLE<std::uint32_t>::Subtract(std::vector<RECTANGLE>&, const RECTANGLE&, const RECTANGLE&);
template std::wstring RECTANGLE<std::uint32_t>::ToString() const;

} // namespace Engine
