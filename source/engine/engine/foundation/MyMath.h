#pragma once

#include <cstddef>

#include "engine/engine/foundation/Cml.h"

// 2-D math of the engine. Points are row vectors: (x, y) is the row (x, y, 1) and its image
// under a 3 x 3 transform M is that row times M. Angles are radians; a positive angle turns
// the x axis towards the y axis.
namespace Engine::MyMath {

// Degrees are converted with this single-precision factor wherever the engine keeps them.
inline constexpr float kDegreesToRadians = 0.017453292f;

template <typename T>
using Vector2 = cml::vector<T, cml::fixed<2>>;
template <typename T>
using Vector3 = cml::vector<T, cml::fixed<3>>;
template <typename T>
using Matrix22 = cml::matrix<T, cml::fixed<2, 2>>;
template <typename T>
using Matrix33 = cml::matrix<T, cml::fixed<3, 3>>;

// Elementary transforms (float and int). The rotation takes sine and cosine in double
// precision and converts them to T, so an integer rotation holds only 0, 1 and -1.
template <typename T>
Matrix33<T> Translation2D(const Vector2<T>& offset);
template <typename T>
Matrix33<T> Scaling2D(const Vector2<T>& factors);
template <typename T>
Matrix33<T> Rotation2D(T angle);

// Scales, turns about the rotation centre, then translates; an absent (null) part is
// skipped, and an angle of exactly 0 skips the rotation together with its centre.
cml::matrix33f BuildTransform2D(const cml::vector2f* scale, float angle, const cml::vector2f* rotationCenter,
                                const cml::vector2f* translation);
cml::matrix33i BuildTransform2D(const cml::vector2i* scale, int angle, const cml::vector2i* rotationCenter,
                                const cml::vector2i* translation);

// As above, with the scaling done about the scale centre when both are given.
cml::matrix33f BuildTransform2D(const cml::vector2f* scaleCenter, const cml::vector2f* scale,
                                const cml::vector2f* rotationCenter, float angle, const cml::vector2f* translation);
cml::matrix33i BuildTransform2D(const cml::vector2i* scaleCenter, const cml::vector2i* scale,
                                const cml::vector2i* rotationCenter, int angle, const cml::vector2i* translation);

// Shears first, then as above: shear x (row 0 = (1, sx, 0)) when sx is not 0, shear y
// (row 1 = (sy, 1, 0)) when sy is not 0, scale, the turn about the rotation centre, translation.
cml::matrix33f BuildTransform2D(const cml::vector2f* scale, float angle, const cml::vector2f* rotationCenter,
                                const cml::vector2f* translation, const cml::vector2f* shear);

// x' = x m00 + y m10 + m20, y' = x m01 + y m11 + m21 (float and int; int computes in 64 bits
// and clamps the image to the int range).
template <typename T>
Vector2<T> TransformPoint(const Matrix33<T>& transform, const Vector2<T>& point);

// The integer BuildTransform2D with a scale centre, applied to points in 64-bit arithmetic:
// the matrix of int entries could not hold the offsets of large scales about a centre. Every
// step saturates, and each image is clamped to the int range.
void TransformPoints2D(cml::vector2i* points, std::size_t count, const cml::vector2i* scaleCenter,
                       const cml::vector2i* scale, const cml::vector2i* rotationCenter, int angle,
                       const cml::vector2i* translation);

// True when p and q lie on the same side of the line through a and b; a point on the line
// counts as being on either side. Float, int and std::uint32_t.
template <typename T>
bool SameSide(const Vector2<T>& p, const Vector2<T>& q, const Vector2<T>& a, const Vector2<T>& b);

// Distance from p to the segment a-b (float, int and std::uint32_t). t receives the
// projection parameter of p on the line, clamped to [0, 1] only when clamp is set; the
// distance is always measured to the segment. A segment of zero length measures to its end.
// Integer instances divide and take roots with truncation.
template <typename T>
T DistancePointSegment(const Vector2<T>& p, const Vector2<T>& a, const Vector2<T>& b, bool clamp, T& t);

// The bilinear map of a quadrilateral c0..c3: c0 at (0, 0), c1 at (1, 0), c2 at (1, 1) and
// c3 at (0, 1).
template <typename T>
constexpr Vector2<T> BilinearPoint(const Vector2<T>& c0, const Vector2<T>& c1, const Vector2<T>& c2,
                                   const Vector2<T>& c3, T u, T v)
{
    const T one = T(1);
    return c0 * ((one - u) * (one - v)) + c1 * (u * (one - v)) + c2 * (u * v) + c3 * ((one - u) * v);
}

// How far the bilinear point at (u, v) misses the target.
template <typename T>
constexpr Vector2<T> BilinearResidual(const Vector2<T>& c0, const Vector2<T>& c1, const Vector2<T>& c2,
                                      const Vector2<T>& c3, T u, T v, const Vector2<T>& target)
{
    return BilinearPoint(c0, c1, c2, c3, u, v) - target;
}

// The inverse by cofactors over the determinant. False, with the inverse left alone, when
// the determinant is 0.
bool Invert3x3(const cml::matrix33f& matrix, cml::matrix33f& inverse);

} // namespace Engine::MyMath
