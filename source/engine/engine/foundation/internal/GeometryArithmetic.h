#pragma once

#include <cmath>
#include <cstdint>

#include "engine/engine/foundation/Cml.h"

// Shared arithmetic of the geometry code. Float coordinates compute in float. Integer
// coordinates compute in 64-bit signed arithmetic: differences of unsigned coordinates keep
// their sign and products of pixel coordinates cannot overflow; results convert back to the
// coordinate type (truncated) where they leave the geometry.
namespace Engine::internal {

template <typename T>
struct WideOf {
    using type = T;
};
template <>
struct WideOf<std::int32_t> {
    using type = std::int64_t;
};
template <>
struct WideOf<std::uint32_t> {
    using type = std::int64_t;
};

template <typename T>
using Wide = typename WideOf<T>::type;

template <typename T>
using Point2 = cml::vector<T, cml::fixed<2>>;

template <typename T>
constexpr Point2<Wide<T>> Widen(const Point2<T>& point)
{
    return {static_cast<Wide<T>>(point[0]), static_cast<Wide<T>>(point[1])};
}

template <typename T>
constexpr Point2<T> Narrow(const Point2<Wide<T>>& point)
{
    return {static_cast<T>(point[0]), static_cast<T>(point[1])};
}

// to - from, signed.
template <typename T>
constexpr Point2<Wide<T>> Difference(const Point2<T>& to, const Point2<T>& from)
{
    return Widen(to) - Widen(from);
}

// z of the cross product of two plane vectors taken as 3-vectors with z = 0.
template <typename W>
constexpr W CrossZ(const Point2<W>& left, const Point2<W>& right)
{
    return left[0] * right[1] - left[1] * right[0];
}

// The root is always taken in double precision.
template <typename W>
double LengthOf(const Point2<W>& vector)
{
    return std::sqrt(static_cast<double>(vector.length_squared()));
}

template <typename T>
T Distance(const Point2<T>& from, const Point2<T>& to)
{
    return static_cast<T>(LengthOf(Difference(to, from)));
}

} // namespace Engine::internal
