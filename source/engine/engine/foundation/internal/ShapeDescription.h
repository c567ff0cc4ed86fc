#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/engine/foundation/MyMath.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueList.h"
#include "engine/engine/foundation/internal/GeometryArithmetic.h"

// Reading of the shape keys of node files, shared by the rectangle and quad loaders.
//
// Numbers are read as the shape's coordinate type (float or std::int32_t) from attributes of
// the shape's node; lists of numbers are split at blanks. A pair takes x and y from the first
// two numbers; a missing y repeats x, or is 0 for a "zero" pair ("SCALE", "TRANS", "V0"...).
// Integer descriptions compute in 64 bits (Wide<Coord>), so that no content overflows them.
namespace Engine::internal {

inline constexpr wchar_t kTransformNodeName[] = L"TRANSFORM";

template <typename Coord>
Point2<Coord> PairOf(const XML::ValueList& numbers, bool zeroMissing)
{
    Coord pair[2];
    if constexpr (std::is_floating_point_v<Coord>)
        numbers.GetFloats(pair, zeroMissing);
    else
        numbers.GetInts(pair, zeroMissing);
    return {pair[0], pair[1]};
}

// False, leaving the pair alone, when the node lacks the key.
template <typename Coord>
bool ReadPair(const XML::Node& node, const wchar_t* key, bool zeroMissing, Point2<Coord>& pair)
{
    const XML::Attribute* attribute = node.FindAttribute(key);
    if (attribute == nullptr)
        return false;
    pair = PairOf<Coord>(XML::ValueList(attribute->GetText(), L' '), zeroMissing);
    return true;
}

// False, leaving the number alone, when the node lacks the key.
template <typename Coord, typename Number>
bool ReadNumber(const XML::Node& node, const wchar_t* key, Number& number)
{
    const XML::Attribute* attribute = node.FindAttribute(key);
    if (attribute == nullptr)
        return false;
    number = static_cast<Number>(attribute->GetValue<Coord>());
    return true;
}

// A divisor of 0 does not divide: content must neither crash an integer loader nor turn
// float coordinates infinite.
template <typename Number>
Number DivideBy(Number value, Number divisor)
{
    return divisor == Number(0) ? value : value / divisor;
}

template <typename Number>
Point2<Number> DivideBy(const Point2<Number>& value, const Point2<Number>& divisors)
{
    return {DivideBy(value[0], divisors[0]), DivideBy(value[1], divisors[1])};
}

// "DENOM" sets both (one number sets both to it), then "DENOM_X" and "DENOM_Y" replace one.
template <typename Coord>
Point2<Wide<Coord>> ReadDenominators(const XML::Node& node)
{
    Point2<Coord> denominators(1, 1);
    ReadPair<Coord>(node, L"DENOM", false, denominators);
    ReadNumber<Coord>(node, L"DENOM_X", denominators[0]);
    ReadNumber<Coord>(node, L"DENOM_Y", denominators[1]);
    return Widen(denominators);
}

// One "TRANSFORM" child applied to a rectangle (the bounding rectangle of its transformed
// corners) or a quad (its corners mapped). Of two keys for one quantity the later in the
// order below wins; relative centres are the shape's relative points at the start of the step.
template <typename Shape>
void ApplyTransform(Shape& shape, const XML::Node& step)
{
    using Point = typename Shape::Point;
    using Coord = typename Point::value_type;

    Point scale(1, 1);
    Point translation(0, 0);
    // Float shapes turn about their centre; an integer rectangle's default is its left-top
    // corner, the relative point (0, 0) in integer relative coordinates.
    Point rotationCenter = std::is_floating_point_v<Coord> ? shape.GetRelPoint(Point(Coord(0.5), Coord(0.5)))
                                                           : shape.GetRelPoint(Point(0, 0));
    Coord angle = 0;
    Point relative;
    ReadPair<Coord>(step, L"SCALE", true, scale);
    ReadPair<Coord>(step, L"TRANS", true, translation);
    ReadPair<Coord>(step, L"ROTCENTER", true, rotationCenter);
    if (ReadPair<Coord>(step, L"ROTCENTER_REL", true, relative))
        rotationCenter = shape.GetRelPoint(relative);
    // Integer rectangles do not turn: with integer sine and cosine every non-zero angle
    // would collapse the rectangle onto its rotation centre, and whole degrees become 0
    // radians anyway.
    if constexpr (std::is_floating_point_v<Coord>) {
        Coord degrees = 0;
        if (ReadNumber<Coord>(step, L"ROTATION", degrees))
            angle = degrees * MyMath::kDegreesToRadians;
        if (ReadNumber<Coord>(step, L"ROTATION_DEG", degrees))
            angle = degrees * MyMath::kDegreesToRadians;
        ReadNumber<Coord>(step, L"ROTATION_RAD", angle);
    }

    Point scaleCenter;
    const Point* scaleCenterUsed = nullptr;
    if (ReadPair<Coord>(step, L"SCALE_CENTER", true, scaleCenter)) {
        scaleCenterUsed = &scaleCenter;
    } else if (ReadPair<Coord>(step, L"SCALE_CENTER_REL", true, relative)) {
        scaleCenter = shape.GetRelPoint(relative);
        scaleCenterUsed = &scaleCenter;
    }
    shape.Transform(&scale, scaleCenterUsed, &rotationCenter, angle, &translation);
}

// The readable "TRANSFORM" children, in document order.
template <typename Shape>
void ApplyTransforms(Shape& shape, const XML::Node& node)
{
    for (const XML::Node* step : node.GetChildren(kTransformNodeName))
        ApplyTransform(shape, *step);
}

} // namespace Engine::internal
