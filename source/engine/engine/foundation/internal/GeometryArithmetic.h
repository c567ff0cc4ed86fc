#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "engine/engine/foundation/Cml.h"

// Shared arithmetic of the geometry code. Float coordinates compute in float. Integer
// coordinates compute in 64-bit signed arithmetic: differences of unsigned coordinates keep
// their sign and products of pixel coordinates cannot overflow; results convert back to the
// coordinate type where they leave the geometry, clamped to its range. Where content supplies
// the numbers (shape descriptions), even 64 bits can overflow, and the saturating operations
// below stand in.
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

// A value in the range of T: integers clamp to T's limits (NaN gives 0, fractions truncate);
// floats convert.
template <typename T, typename W>
constexpr T ClampTo(W value)
{
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(value);
    } else {
        if constexpr (std::is_floating_point_v<W>) {
            if (value != value)
                return T(0);
        }
        if (value <= static_cast<W>(std::numeric_limits<T>::min()))
            return std::numeric_limits<T>::min();
        if (value >= static_cast<W>(std::numeric_limits<T>::max()))
            return std::numeric_limits<T>::max();
        return static_cast<T>(value);
    }
}

template <typename T>
constexpr Point2<T> Narrow(const Point2<Wide<T>>& point)
{
    return {ClampTo<T>(point[0]), ClampTo<T>(point[1])};
}

// 64-bit sums and products that stop at the limits instead of overflowing.
inline std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

inline std::int64_t SaturatingMultiply(std::int64_t a, std::int64_t b)
{
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return product;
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
