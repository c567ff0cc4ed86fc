#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/engine/foundation/Cml.h"

namespace Engine::XML {
class Node;
}

namespace Engine {

// Axis-aligned rectangle for Coord = float, std::int32_t and std::uint32_t. Nothing keeps
// L <= R or T <= B; only Intersects and Intersection order each pair of edges first.
// Relative coordinates (u, v) name the point (L + (R - L) u, T + (B - T) v); they are
// integers for int rectangles and floats otherwise.
template <typename Coord>
class RECTANGLE {
public:
    using Point = cml::vector<Coord, cml::fixed<2>>;
    using RelCoord = std::conditional_t<std::is_same_v<Coord, std::int32_t>, std::int32_t, float>;
    using RelPoint = cml::vector<RelCoord, cml::fixed<2>>;

    RECTANGLE() = default;
    RECTANGLE(const RECTANGLE&) = default;
    RECTANGLE(Coord left, Coord top, Coord right, Coord bottom)
        : L(left)
        , R(right)
        , T(top)
        , B(bottom)
    {
    }
    RECTANGLE(const Point& position, const Point& size)
        : L(position[0])
        , R(position[0] + size[0])
        , T(position[1])
        , B(position[1] + size[1])
    {
    }
    RECTANGLE(const RECTANGLE<std::uint32_t>& pixels) requires std::floating_point<Coord>
        : L(static_cast<Coord>(pixels.L))
        , R(static_cast<Coord>(pixels.R))
        , T(static_cast<Coord>(pixels.T))
        , B(static_cast<Coord>(pixels.B))
    {
    }
    RECTANGLE& operator=(const RECTANGLE&) = default;
    virtual ~RECTANGLE() = default;

    virtual Coord GetArea() const;
    virtual Coord GetPerimeter() const;
    // The hit code of the quad (L, T), (R, T), (R, B), (L, B): corners left-top, right-top,
    // right-bottom, left-bottom; edges top, right, bottom, left.
    virtual int HitTest(const Point& point, Coord tolerance, Coord secondTolerance) const;
    // Edges included.
    virtual bool Contains(const Point& point) const;

    // For int, extents beyond the int range stop at its limits.
    Coord GetWidth() const { return Stretch(L, R); }
    Coord GetHeight() const { return Stretch(T, B); }
    Point GetSize() const { return {Stretch(L, R), Stretch(T, B)}; }
    void SetWidth(Coord width) { R = L + width; }
    void SetHeight(Coord height) { B = T + height; }
    // New size, keeping the point at the relative anchor where it is.
    void SetSizeAround(const Point& size, const Point& anchor) requires std::floating_point<Coord>;

    Point GetRelPoint(const RelPoint& relative) const;
    // A zero width or height divides by 1.
    RelPoint GetRelCoords(const Point& point) const;

    void Unite(const RECTANGLE& other);
    // Overlap with a positive area; rectangles that only touch do not intersect.
    bool Intersects(const RECTANGLE& other) const;
    // Touching rectangles intersect here, with a zero width or height. On false the output is
    // left unchanged.
    static bool Intersection(const RECTANGLE& a, const RECTANGLE& b, RECTANGLE& overlap);
    // Appends the parts of a that b does not cover, in the order bottom band, top band, right
    // piece, left piece. False, appending nothing, when they do not intersect.
    static bool Subtract(std::vector<RECTANGLE>& pieces, const RECTANGLE& a, const RECTANGLE& b);

    // Bounding rectangle of the transformed corners (see QUAD::Transform).
    void Transform(const Point* scale, Coord angle, const Point* rotationCenter, const Point* translation)
        requires(!std::unsigned_integral<Coord>);
    void Transform(const Point* scale, const Point* scaleCenter, const Point* rotationCenter, Coord angle,
                   const Point* translation)
        requires(!std::unsigned_integral<Coord>);

    RECTANGLE& operator+=(const Point& offset)
    {
        L += offset[0];
        R += offset[0];
        T += offset[1];
        B += offset[1];
        return *this;
    }
    RECTANGLE operator+(const Point& offset) const { return RECTANGLE(*this) += offset; }

    // "L: 1 T: 2 R: 3 B: 4"
    std::wstring ToString() const;

    // Refines the rectangle by a shape description: edges "L", "T", "R", "B", extents "W",
    // "H", up to two anchors ("LT" or "TL" ... "RB" or "BR"; one anchor keeps the incoming
    // size) or an anchor and "SIZE", denominators "DENOM", "DENOM_X", "DENOM_Y", which divide
    // every edge, and, when withTransforms is set, the "TRANSFORM" children in order. Keys the
    // node lacks keep what the rectangle had. Integer rectangles read integers, divide with
    // truncation toward zero and always apply the transforms, which never turn them.
    void Load(const XML::Node& node, bool withTransforms) requires(!std::unsigned_integral<Coord>);
    // Appends the attributes "L", "T", "R", "B", in this order.
    void Save(XML::Node& node) const requires std::same_as<Coord, std::int32_t>;

    Coord L{};
    Coord R{};
    Coord T{};
    Coord B{};

private:
    static Coord Stretch(Coord low, Coord high)
    {
        if constexpr (std::is_same_v<Coord, std::int32_t>) {
            const std::int64_t extent = std::int64_t(high) - low;
            return static_cast<Coord>(std::clamp<std::int64_t>(extent, std::numeric_limits<Coord>::min(),
                                                                std::numeric_limits<Coord>::max()));
        } else {
            return high - low;
        }
    }
};

extern template class RECTANGLE<float>;
extern template class RECTANGLE<std::int32_t>;
// RECTANGLE<std::uint32_t>: its members are instantiated one by one in RECTANGLE.cpp.

} // namespace Engine
