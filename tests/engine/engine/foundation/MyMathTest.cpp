#include "engine/engine/foundation/MyMath.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include <gtest/gtest.h>

namespace {

using cml::vector2f;
using cml::vector2i;
using Vector2u = cml::vector<std::uint32_t, cml::fixed<2>>;

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectNearVector(const vector2f& actual, const vector2f& expected)
{
    EXPECT_NEAR(actual[0], expected[0], 1e-5f);
    EXPECT_NEAR(actual[1], expected[1], 1e-5f);
}

TEST(MyMathTransform, FirstFormAppliesScaleRotationAndTranslationInOrder)
{
    struct Case {
        const char* name;
        std::optional<vector2f> scale;
        float angle;
        std::optional<vector2f> rotationCenter;
        std::optional<vector2f> translation;
        vector2f point;
        vector2f expected;
    };
    const Case cases[] = {
        {"scale, quarter turn, move", vector2f(2, 1), kPi / 2, {}, vector2f(10, 0), {1, 0}, {10, 2}},
        {"positive angle turns x towards y", {}, kPi / 2, {}, {}, {1, 0}, {0, 1}},
        {"centre without angle does nothing", {}, 0.0f, vector2f(5, 5), {}, {6, 5}, {6, 5}},
        {"half turn about a centre", {}, kPi, vector2f(5, 5), {}, {6, 5}, {4, 5}},
        {"scale then move", vector2f(3, 2), 0.0f, {}, vector2f(-1, 1), {1, 1}, {2, 3}},
        {"nothing given is the identity", {}, 0.0f, {}, {}, {7, -3}, {7, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto transform = Engine::MyMath::BuildTransform2D(c.scale ? &*c.scale : nullptr, c.angle,
                                                                c.rotationCenter ? &*c.rotationCenter : nullptr,
                                                                c.translation ? &*c.translation : nullptr);
        ExpectNearVector(Engine::MyMath::TransformPoint(transform, c.point), c.expected);
    }
}

TEST(MyMathTransform, SecondFormScalesAboutTheScaleCentre)
{
    struct Case {
        const char* name;
        std::optional<vector2f> scaleCenter;
        std::optional<vector2f> scale;
        vector2f point;
        vector2f expected;
    };
    const Case cases[] = {
        {"centre stays", vector2f(1, 1), vector2f(2, 2), {1, 1}, {1, 1}},
        {"point moves away from the centre", vector2f(1, 1), vector2f(2, 2), {2, 1}, {3, 1}},
        {"no centre scales about the origin", {}, vector2f(2, 2), {2, 1}, {4, 2}},
        {"centre without scale adds nothing", vector2f(1, 1), {}, {2, 1}, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto transform = Engine::MyMath::BuildTransform2D(
            c.scaleCenter ? &*c.scaleCenter : nullptr, c.scale ? &*c.scale : nullptr, nullptr, 0.0f, nullptr);
        ExpectNearVector(Engine::MyMath::TransformPoint(transform, c.point), c.expected);
    }

    // Scale about (1, 1), then a quarter turn about (0, 0), then a move.
    const vector2f scaleCenter(1, 1), scale(2, 2), translation(0, 10);
    const auto transform = Engine::MyMath::BuildTransform2D(&scaleCenter, &scale, nullptr, kPi / 2, &translation);
    ExpectNearVector(Engine::MyMath::TransformPoint(transform, vector2f(2, 1)), {-1, 13});
}

TEST(MyMathTransform, IntegerTransformScalesAndMoves)
{
    const vector2i scale(2, 3), center(1, 1), translation(5, -5);
    const auto transform = Engine::MyMath::BuildTransform2D(&center, &scale, nullptr, 0, &translation);
    EXPECT_EQ(Engine::MyMath::TransformPoint(transform, vector2i(2, 2)), vector2i(8, -1));
}

TEST(MyMathMatrix, ProductsAndInverse)
{
    cml::matrix22f a, b;
    a(0, 0) = 1, a(0, 1) = 2, a(1, 0) = 3, a(1, 1) = 4;
    b(0, 0) = 5, b(0, 1) = 6, b(1, 0) = 7, b(1, 1) = 8;
    const cml::matrix22f product = a * b;
    EXPECT_EQ(product(0, 0), 19);
    EXPECT_EQ(product(0, 1), 22);
    EXPECT_EQ(product(1, 0), 43);
    EXPECT_EQ(product(1, 1), 50);

    // Column convention: result[i] = m(i, 0) x + m(i, 1) y.
    EXPECT_EQ(a * vector2f(1, 1), vector2f(3, 7));

    cml::matrix22f m;
    m(0, 0) = 4, m(0, 1) = 7, m(1, 0) = 2, m(1, 1) = 6;
    const cml::matrix22f inverse = cml::inverse(m);
    EXPECT_NEAR(inverse(0, 0), 0.6f, 1e-6f);
    EXPECT_NEAR(inverse(0, 1), -0.7f, 1e-6f);
    EXPECT_NEAR(inverse(1, 0), -0.2f, 1e-6f);
    EXPECT_NEAR(inverse(1, 1), 0.4f, 1e-6f);
    const cml::matrix22f identity = m * inverse;
    EXPECT_NEAR(identity(0, 0), 1, 1e-6f);
    EXPECT_NEAR(identity(0, 1), 0, 1e-6f);

    cml::matrix22f singular;
    singular(0, 0) = 1, singular(0, 1) = 2, singular(1, 0) = 2, singular(1, 1) = 4;
    EXPECT_FALSE(std::isfinite(cml::inverse(singular)(0, 0)));

    // Integer inverses multiply by the integer quotient 1 / det.
    using Matrix22i = cml::matrix<int, cml::fixed<2, 2>>;
    Matrix22i unimodular, twice;
    unimodular(0, 0) = 2, unimodular(0, 1) = 1, unimodular(1, 0) = 1, unimodular(1, 1) = 1;
    twice(0, 0) = 2, twice(1, 1) = 1;
    const Matrix22i inverseUnimodular = cml::inverse(unimodular);
    EXPECT_EQ(inverseUnimodular(0, 0), 1);
    EXPECT_EQ(inverseUnimodular(0, 1), -1);
    EXPECT_EQ(inverseUnimodular(1, 0), -1);
    EXPECT_EQ(inverseUnimodular(1, 1), 2);
    EXPECT_EQ(cml::inverse(twice), Matrix22i());
}

TEST(MyMathVector, DotCrossAndLength)
{
    EXPECT_EQ(cml::dot(cml::vector3f(1, 2, 3), cml::vector3f(4, -5, 6)), 12);
    EXPECT_EQ(cml::cross(cml::vector3f(1, 0, 0), cml::vector3f(0, 1, 0)), cml::vector3f(0, 0, 1));
    EXPECT_EQ(cml::cross(cml::vector3f(2, 3, 4), cml::vector3f(5, 6, 7)), cml::vector3f(-3, 6, -3));
    EXPECT_FLOAT_EQ(cml::length(vector2f(3, 4)), 5);
    EXPECT_EQ(cml::length(vector2i(2, 2)), 2); // 2.83 truncated
    EXPECT_EQ(cml::length(Vector2u(6, 8)), 10u);
}

TEST(MyMathSameSide, PointsOnTheLineCountAsEitherSide)
{
    struct Case {
        vector2f p, q;
        bool expected;
    };
    // Line through (0, 2) and (10, 2).
    const Case cases[] = {
        {{1, 5}, {7, 3}, true},
        {{1, 5}, {1, 0}, false},
        {{4, 2}, {1, 0}, true},
        {{4, 2}, {1, 5}, true},
        {{-20, 1}, {30, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "p " << c.p[0] << "," << c.p[1] << " q " << c.q[0] << "," << c.q[1]);
        EXPECT_EQ(Engine::MyMath::SameSide(c.p, c.q, vector2f(0, 2), vector2f(10, 2)), c.expected);
        const vector2i pi(int(c.p[0]), int(c.p[1])), qi(int(c.q[0]), int(c.q[1]));
        EXPECT_EQ(Engine::MyMath::SameSide(pi, qi, vector2i(0, 2), vector2i(10, 2)), c.expected);
    }
    // Unsigned coordinates keep the sign of their differences.
    EXPECT_FALSE(Engine::MyMath::SameSide(Vector2u(1, 5), Vector2u(1, 0), Vector2u(0, 2), Vector2u(10, 2)));
    EXPECT_TRUE(Engine::MyMath::SameSide(Vector2u(1, 5), Vector2u(9, 3), Vector2u(0, 2), Vector2u(10, 2)));
    // Screen-sized integer coordinates must not overflow the comparison.
    EXPECT_FALSE(Engine::MyMath::SameSide(vector2i(0, 40000), vector2i(0, -40000), vector2i(-40000, 0),
                                          vector2i(40000, 0)));
}

TEST(MyMathDistancePointSegment, MeasuresToTheSegmentAndReportsT)
{
    struct Case {
        const char* name;
        vector2f p, a, b;
        bool clamp;
        float distance, t;
    };
    const float root2 = std::sqrt(2.0f);
    const Case cases[] = {
        {"above the start", {0, 1}, {0, 0}, {2, 0}, true, 1, 0},
        {"above the start, unclamped", {0, 1}, {0, 0}, {2, 0}, false, 1, 0},
        {"beyond the end", {3, 1}, {0, 0}, {2, 0}, true, root2, 1},
        {"beyond the end, unclamped", {3, 1}, {0, 0}, {2, 0}, false, root2, 1.5f},
        {"before the start, unclamped", {-1, 0}, {0, 0}, {2, 0}, false, 1, -0.5f},
        {"over the middle", {1, 2}, {0, 0}, {2, 0}, true, 2, 0.5f},
        {"zero-length segment", {4, 5}, {1, 1}, {1, 1}, true, 5, 0},
        {"zero-length segment, unclamped", {4, 5}, {1, 1}, {1, 1}, false, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float t = -99;
        EXPECT_NEAR(Engine::MyMath::DistancePointSegment(c.p, c.a, c.b, c.clamp, t), c.distance, 1e-6f);
        EXPECT_FLOAT_EQ(t, c.t);
    }
}

TEST(MyMathDistancePointSegment, IntegerInstancesTruncate)
{
    // t is an integer quotient: within the segment it is 0, so the distance is to a.
    int t = -1;
    EXPECT_EQ(Engine::MyMath::DistancePointSegment(vector2i(3, 4), vector2i(0, 0), vector2i(0, 10), true, t), 5);
    EXPECT_EQ(t, 0);

    // A point left of an unsigned segment's start measures to the start.
    std::uint32_t tu = 7;
    EXPECT_EQ(Engine::MyMath::DistancePointSegment(Vector2u(0, 3), Vector2u(5, 0), Vector2u(10, 0), true, tu), 5u);
    EXPECT_EQ(tu, 0u);
    EXPECT_EQ(Engine::MyMath::DistancePointSegment(Vector2u(13, 4), Vector2u(5, 0), Vector2u(10, 0), true, tu), 5u);
    EXPECT_EQ(tu, 1u);
}

TEST(MyMathBilinear, CornersMapToTheirRelativeCoordinates)
{
    const vector2f c0(0, 0), c1(4, 0), c2(5, 3), c3(-1, 2);
    ExpectNearVector(Engine::MyMath::BilinearPoint(c0, c1, c2, c3, 0.0f, 0.0f), c0);
    ExpectNearVector(Engine::MyMath::BilinearPoint(c0, c1, c2, c3, 1.0f, 0.0f), c1);
    ExpectNearVector(Engine::MyMath::BilinearPoint(c0, c1, c2, c3, 1.0f, 1.0f), c2);
    ExpectNearVector(Engine::MyMath::BilinearPoint(c0, c1, c2, c3, 0.0f, 1.0f), c3);
    ExpectNearVector(Engine::MyMath::BilinearPoint(c0, c1, c2, c3, 0.5f, 0.5f), {2, 1.25f});
    ExpectNearVector(Engine::MyMath::BilinearResidual(c0, c1, c2, c3, 0.5f, 0.5f, vector2f(1, 1)), {1, 0.25f});
}

} // namespace

TEST(MyMathTransform, ShearFormShearsOnXThenOnYBeforeEverythingElse)
{
    struct Case {
        const char* name;
        std::optional<vector2f> shear;
        std::optional<vector2f> scale;
        float angle;
        std::optional<vector2f> translation;
        vector2f point;
        vector2f expected;
    };
    const Case cases[] = {
        // x' = x + sy (sx x + y), y' = sx x + y: shear x is applied first.
        {"both shears", vector2f(1, 1), {}, 0.0f, {}, {1, 2}, {4, 3}},
        {"shear x only", vector2f(0.5f, 0), {}, 0.0f, {}, {2, 1}, {2, 2}},
        {"shear y only", vector2f(0, 2), {}, 0.0f, {}, {1, 1}, {3, 1}},
        {"shear, then scale, then move", vector2f(1, 0), vector2f(2, 3), 0.0f, vector2f(10, 0), {1, 1}, {12, 6}},
        {"shear, then quarter turn", vector2f(1, 0), {}, kPi / 2, {}, {1, 0}, {-1, 1}},
        {"no shear is the plain form", {}, vector2f(2, 1), kPi / 2, vector2f(10, 0), {1, 0}, {10, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto transform =
            Engine::MyMath::BuildTransform2D(c.scale ? &*c.scale : nullptr, c.angle, nullptr,
                                             c.translation ? &*c.translation : nullptr, c.shear ? &*c.shear : nullptr);
        ExpectNearVector(Engine::MyMath::TransformPoint(transform, c.point), c.expected);
    }
}
