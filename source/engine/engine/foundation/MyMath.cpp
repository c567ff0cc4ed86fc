#include "engine/engine/foundation/MyMath.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/engine/foundation/internal/GeometryArithmetic.h"

namespace Engine::MyMath {

template <typename T>
Matrix33<T> Translation2D(const Vector2<T>& offset)
{
    Matrix33<T> result = Matrix33<T>::identity();
    result(2, 0) = offset[0];
    result(2, 1) = offset[1];
    return result;
}

template <typename T>
Matrix33<T> Scaling2D(const Vector2<T>& factors)
{
    Matrix33<T> result = Matrix33<T>::identity();
    result(0, 0) = factors[0];
    result(1, 1) = factors[1];
    return result;
}

template <typename T>
Matrix33<T> Rotation2D(T angle)
{
    const T cosine = static_cast<T>(std::cos(static_cast<double>(angle)));
    const T sine = static_cast<T>(std::sin(static_cast<double>(angle)));
    Matrix33<T> result;
    result(0, 0) = cosine;
    result(0, 1) = sine;
    result(1, 0) = -sine;
    result(1, 1) = cosine;
    result(2, 2) = T(1);
    return result;
}

namespace {

template <typename T>
Matrix33<T> BuildTransform(const Vector2<T>* scaleCenter, const Vector2<T>* scale,
                           const Vector2<T>* rotationCenter, T angle, const Vector2<T>* translation)
{
    // Each step multiplies on the right, so a point passes the steps in this order.
    Matrix33<T> result = Matrix33<T>::identity();
    if (scale) {
        if (scaleCenter)
            result = result * Translation2D<T>(-*scaleCenter);
        result = result * Scaling2D(*scale);
        if (scaleCenter)
            result = result * Translation2D(*scaleCenter);
    }
    if (angle != T(0)) {
        if (rotationCenter)
            result = result * Translation2D<T>(-*rotationCenter);
        result = result * Rotation2D(angle);
        if (rotationCenter)
            result = result * Translation2D(*rotationCenter);
    }
    if (translation)
        result = result * Translation2D(*translation);
    return result;
}

using WideMatrix = Matrix33<std::int64_t>;

WideMatrix Widen(const Matrix33<int>& matrix)
{
    WideMatrix wide;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            wide(row, column) = matrix(row, column);
    }
    return wide;
}

WideMatrix Multiply(const WideMatrix& left, const WideMatrix& right)
{
    using internal::SaturatingAdd;
    using internal::SaturatingMultiply;
    WideMatrix product;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            std::int64_t sum = 0;
            for (int k = 0; k < 3; ++k)
                sum = SaturatingAdd(sum, SaturatingMultiply(left(row, k), right(k, column)));
            product(row, column) = sum;
        }
    }
    return product;
}

Vector2<int> MapPoint(const WideMatrix& transform, const Vector2<int>& point)
{
    using internal::SaturatingAdd;
    using internal::SaturatingMultiply;
    Vector2<int> image;
    for (int column = 0; column < 2; ++column) {
        const std::int64_t value = SaturatingAdd(SaturatingAdd(SaturatingMultiply(point[0], transform(0, column)),
                                                               SaturatingMultiply(point[1], transform(1, column))),
                                                 transform(2, column));
        image[column] = internal::ClampTo<int>(value);
    }
    return image;
}

// BuildTransform for int in 64 bits, saturating.
WideMatrix BuildWideTransform(const Vector2<int>* scaleCenter, const Vector2<int>* scale,
                              const Vector2<int>* rotationCenter, int angle, const Vector2<int>* translation)
{
    WideMatrix transform = WideMatrix::identity();
    const auto translate = [&transform](const Vector2<int>& offset, bool negate) {
        WideMatrix step = WideMatrix::identity();
        step(2, 0) = negate ? -std::int64_t(offset[0]) : offset[0];
        step(2, 1) = negate ? -std::int64_t(offset[1]) : offset[1];
        transform = Multiply(transform, step);
    };
    if (scale) {
        if (scaleCenter)
            translate(*scaleCenter, true);
        transform = Multiply(transform, Widen(Scaling2D(*scale)));
        if (scaleCenter)
            translate(*scaleCenter, false);
    }
    if (angle != 0) {
        if (rotationCenter)
            translate(*rotationCenter, true);
        transform = Multiply(transform, Widen(Rotation2D(angle)));
        if (rotationCenter)
            translate(*rotationCenter, false);
    }
    if (translation)
        translate(*translation, false);
    return transform;
}

cml::matrix33i Narrow(const WideMatrix& wide)
{
    cml::matrix33i matrix;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            matrix(row, column) = internal::ClampTo<int>(wide(row, column));
    }
    return matrix;
}

} // namespace

cml::matrix33f BuildTransform2D(const cml::vector2f* scale, float angle, const cml::vector2f* rotationCenter,
                                const cml::vector2f* translation)
{
    return BuildTransform<float>(nullptr, scale, rotationCenter, angle, translation);
}

cml::matrix33f BuildTransform2D(const cml::vector2f* scale, float angle, const cml::vector2f* rotationCenter,
                                const cml::vector2f* translation, const cml::vector2f* shear)
{
    cml::matrix33f sheared = cml::matrix33f::identity();
    if (shear && (*shear)[0] != 0.0f)
        sheared(0, 1) = (*shear)[0];
    if (shear && (*shear)[1] != 0.0f) {
        cml::matrix33f shearY = cml::matrix33f::identity();
        shearY(1, 0) = (*shear)[1];
        sheared = sheared * shearY;
    }
    return sheared * BuildTransform<float>(nullptr, scale, rotationCenter, angle, translation);
}

cml::matrix33i BuildTransform2D(const cml::vector2i* scale, int angle, const cml::vector2i* rotationCenter,
                                const cml::vector2i* translation)
{
    return BuildTransform2D(nullptr, scale, rotationCenter, angle, translation);
}

cml::matrix33f BuildTransform2D(const cml::vector2f* scaleCenter, const cml::vector2f* scale,
                                const cml::vector2f* rotationCenter, float angle, const cml::vector2f* translation)
{
    return BuildTransform<float>(scaleCenter, scale, rotationCenter, angle, translation);
}

bool Invert3x3(const cml::matrix33f& matrix, cml::matrix33f& inverse)
{
    const auto m = [&matrix](int row, int column) { return matrix(row, column); };
    const float c00 = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1);
    const float c01 = m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2);
    const float c02 = m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0);
    const float determinant = m(0, 0) * c00 + m(0, 1) * c01 + m(0, 2) * c02;
    if (determinant == 0.0f)
        return false;
    const float f = 1.0f / determinant;
    inverse(0, 0) = c00 * f;
    inverse(1, 0) = c01 * f;
    inverse(2, 0) = c02 * f;
    inverse(0, 1) = (m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2)) * f;
    inverse(1, 1) = (m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0)) * f;
    inverse(2, 1) = (m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1)) * f;
    inverse(0, 2) = (m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1)) * f;
    inverse(1, 2) = (m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2)) * f;
    inverse(2, 2) = (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)) * f;
    return true;
}

cml::matrix33i BuildTransform2D(const cml::vector2i* scaleCenter, const cml::vector2i* scale,
                                const cml::vector2i* rotationCenter, int angle, const cml::vector2i* translation)
{
    // Entries beyond the int range clamp; TransformPoints2D keeps them whole.
    return Narrow(BuildWideTransform(scaleCenter, scale, rotationCenter, angle, translation));
}

template <typename T>
Vector2<T> TransformPoint(const Matrix33<T>& transform, const Vector2<T>& point)
{
    if constexpr (std::is_same_v<T, int>) {
        return MapPoint(Widen(transform), point);
    } else {
        const Vector3<T> image = Vector3<T>(point[0], point[1], T(1)) * transform;
        return {image[0], image[1]};
    }
}

void TransformPoints2D(cml::vector2i* points, std::size_t count, const cml::vector2i* scaleCenter,
                       const cml::vector2i* scale, const cml::vector2i* rotationCenter, int angle,
                       const cml::vector2i* translation)
{
    const WideMatrix transform = BuildWideTransform(scaleCenter, scale, rotationCenter, angle, translation);
    for (std::size_t i = 0; i < count; ++i)
        points[i] = MapPoint(transform, points[i]);
}

template <typename T>
bool SameSide(const Vector2<T>& p, const Vector2<T>& q, const Vector2<T>& a, const Vector2<T>& b)
{
    using internal::CrossZ;
    using internal::Difference;
    const auto direction = Difference(b, a);
    const auto crossP = CrossZ(direction, Difference(p, a));
    const auto crossQ = CrossZ(direction, Difference(q, a));
    // Compare signs rather than multiplying: the product of two integer cross products
    // overflows for screen-sized coordinates.
    using W = internal::Wide<T>;
    return (crossP >= W(0) && crossQ >= W(0)) || (crossP <= W(0) && crossQ <= W(0));
}

template <typename T>
T DistancePointSegment(const Vector2<T>& p, const Vector2<T>& a, const Vector2<T>& b, bool clamp, T& t)
{
    using W = internal::Wide<T>;
    const auto direction = internal::Difference(b, a);
    const auto fromA = internal::Difference(p, a);
    const W along = cml::dot(fromA, direction);
    if (along <= W(0) && clamp) {
        t = T(0);
        return internal::Distance(p, a);
    }
    const W lengthSquared = cml::dot(direction, direction);
    if (clamp ? lengthSquared <= W(0) : lengthSquared == W(0)) {
        t = T(1);
        return internal::Distance(p, b);
    }
    W parameter = along / lengthSquared;
    if (parameter < W(0)) {
        if (clamp)
            parameter = W(0);
        t = static_cast<T>(parameter);
        return internal::Distance(p, a);
    }
    if (parameter > W(1)) {
        if (clamp)
            parameter = W(1);
        t = static_cast<T>(parameter);
        return internal::Distance(p, b);
    }
    t = static_cast<T>(parameter);
    const auto projection = internal::Widen(a) + direction * parameter;
    return static_cast<T>(internal::LengthOf(internal::Widen(p) - projection));
}

template Matrix33<float> Translation2D(const Vector2<float>&);
template Matrix33<int> Translation2D(const Vector2<int>&);
template Matrix33<float> Scaling2D(const Vector2<float>&);
template Matrix33<int> Scaling2D(const Vector2<int>&);
template Matrix33<float> Rotation2D(float);
template Matrix33<int> Rotation2D(int);
template Vector2<float> TransformPoint(const Matrix33<float>&, const Vector2<float>&);
template Vector2<int> TransformPoint(const Matrix33<int>&, const Vector2<int>&);

#define INSTANTIATE_FOR_ELEMENT(T)                                                                               \
    template bool SameSide(const Vector2<T>&, const Vector2<T>&, const Vector2<T>&, const Vector2<T>&);            \
    template T DistancePointSegment(const Vector2<T>&, const Vector2<T>&, const Vector2<T>&, bool, T&);
INSTANTIATE_FOR_ELEMENT(float)
INSTANTIATE_FOR_ELEMENT(std::int32_t)
INSTANTIATE_FOR_ELEMENT(std::uint32_t)
#undef INSTANTIATE_FOR_ELEMENT

} // namespace Engine::MyMath
