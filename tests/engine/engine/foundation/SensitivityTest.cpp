#include "engine/engine/foundation/Sensitivity.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/FakeEnvironment.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ReadAble.h"

namespace {

using Curve = Engine::Sensitivity<float>;
using Engine::XML::Attribute;
using Engine::XML::Node;

struct Point {
    float param;
    float value;
    const wchar_t* type = nullptr; // null: no "INTERPOL_TYPE" attribute
};

Node PointNode(const Point& point)
{
    Node node(L"CONTROLPOINT");
    node.AddAttribute(Attribute(L"PARAM", point.param));
    node.AddAttribute(Attribute(L"VALUE", point.value));
    if (point.type != nullptr)
        node.AddAttribute(Attribute(L"INTERPOL_TYPE", point.type));
    return node;
}

Curve CurveOf(const std::vector<Point>& points)
{
    Node node(L"SENSITIVITY");
    for (const Point& point : points)
        node.AddChild(PointNode(point));
    Curve curve;
    curve.Load(node);
    return curve;
}

TEST(Sensitivity, ValuesAtAndBetweenControlPointsMirroredForNegativeInputs)
{
    const Curve rising = CurveOf({{0, 0}, {1, 1}});
    const Curve offset = CurveOf({{0.5f, 0}, {1, 1}});
    const Curve single = CurveOf({{0.3f, 0.7f}});
    const Curve empty = CurveOf({});
    const Curve hill = CurveOf({{0, 0, L"CATMULL"}, {1, 1}, {2, 0}});
    const Curve steps = CurveOf({{0, 0}, {1, 2}, {3, 4}});
    const Curve samePlace = CurveOf({{2, 0.25f}, {2, 0.75f}});
    struct {
        const char* name;
        const Curve& curve;
        float x;
        float expected;
    } cases[] = {
        {"rising", rising, 0.25f, 0.25f},
        {"rising", rising, -0.25f, -0.25f},
        {"rising", rising, 1, 1},
        {"rising", rising, 3, 1},
        {"rising", rising, -3, -1},
        // Measured from 0 along the distances: 0.25 lies halfway along the first segment.
        {"offset", offset, 0.25f, 0.5f},
        {"offset", offset, 0.75f, 1},
        {"offset", offset, 0, 0},
        {"single", single, 0, 0.7f},
        {"single", single, 5, 0.7f},
        {"single", single, -0.1f, -0.7f},
        {"empty", empty, 0.5f, 0},
        {"empty", empty, -0.5f, 0},
        {"hill", hill, 0, 0},
        {"hill", hill, 0.5f, 0.5625f},
        {"hill", hill, -0.5f, -0.5625f},
        {"hill", hill, 1, 1},
        {"hill", hill, 1.5f, 0.5f},
        {"hill", hill, 2, 0},
        {"steps", steps, 1, 2},
        {"steps", steps, 2, 3},
        {"steps", steps, 2.5f, 3.5f},
        {"steps", steps, 3, 4},
        {"samePlace", samePlace, 0, 0.25f},
        {"samePlace", samePlace, 1, 0.25f},
        {"samePlace", samePlace, -1, -0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.x);
        EXPECT_FLOAT_EQ(c.curve.Evaluate(c.x).value, c.expected);
    }
}

TEST(Sensitivity, EvaluationReportsTheInterpolatedParameterAndTheSegmentsInterpolation)
{
    const Curve curve = CurveOf({{0.5f, 0}, {1, 1, L"CATMULL"}, {2, 3}});
    const Curve::ControlPoint first = curve.Evaluate(-0.25f);
    EXPECT_FLOAT_EQ(first.param, 0.75f) << "the param is not mirrored";
    EXPECT_FLOAT_EQ(first.value, -0.5f);
    EXPECT_FALSE(first.IsCatmull());
    const Curve::ControlPoint second = curve.Evaluate(1);
    EXPECT_TRUE(second.IsCatmull());
    EXPECT_FLOAT_EQ(second.param, 1.46875f) << "Catmull-Rom blends the params too";
}

TEST(Sensitivity, ExtrapolatedPointsContinueTheEndStepsWithTheEndValues)
{
    const Curve curve = CurveOf({{1, 5, L"CATMULL"}, {2, 6}, {4, 7}});
    EXPECT_FLOAT_EQ(curve.GetTotalLength(), 3);
    struct {
        std::int32_t index;
        float param;
        float value;
    } cases[] = {
        {-5, -1, 5}, {-2, -1, 5}, {-1, 0, 5}, {0, 1, 5}, {2, 4, 7}, {3, 6, 7}, {4, 8, 7}, {9, 8, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const Curve::ControlPoint* point = curve.GetControlPoint(c.index);
        ASSERT_NE(point, nullptr);
        EXPECT_FLOAT_EQ(point->param, c.param);
        EXPECT_FLOAT_EQ(point->value, c.value);
    }
    EXPECT_TRUE(curve.GetControlPoint(-1)->IsCatmull()) << "copied from the first point";
    EXPECT_EQ(CurveOf({}).GetControlPoint(0), nullptr);
    EXPECT_FLOAT_EQ(CurveOf({{3, 9}}).GetControlPoint(-7)->value, 9);
}

TEST(Sensitivity, SegmentPositionWalksTheAccumulatedDistances)
{
    const Curve curve = CurveOf({{3, 0}, {1, 0}, {1, 0}, {2, 0}});
    struct {
        float param;
        float expected;
    } cases[] = {{-1, 0}, {0, 0}, {1, 0.5f}, {2, 1}, {2.5f, 2.5f}, {3, 3}, {10, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        EXPECT_FLOAT_EQ(curve.GetSegmentPos(c.param), c.expected);
    }
}

TEST(Sensitivity, LoadSaveRoundTripKeepsThePointsInOrder)
{
    Node node(L"SENSITIVITY");
    node.AddAttribute(Attribute(L"NAME", L"AXIS"));
    node.AddChild(PointNode({0.5f, 0.125f, L"CATMULL"}));
    node.AddChild(PointNode({1.5f, -2}));                     // no type: linear
    node.AddChild(PointNode({2.25f, 3, L"catmull"}));         // names are exact
    Node partial(L"CONTROLPOINT");
    partial.AddAttribute(Attribute(L"VALUE", 4));
    node.AddChild(partial);                                    // missing PARAM: 0

    Curve curve;
    EXPECT_TRUE(curve.Load(node));
    EXPECT_EQ(curve.GetName(), L"AXIS");

    Node saved(L"SENSITIVITY");
    curve.Save(saved);
    EXPECT_EQ(saved.FindAttribute(L"NAME")->GetText(), L"AXIS");
    const std::vector<const Node*> points = std::as_const(saved).GetChildren(L"");
    struct {
        const wchar_t* param;
        const wchar_t* value;
        const wchar_t* type;
    } expected[] = {
        {L"0.5", L"0.125", L"CATMULL"},
        {L"1.5", L"-2", L"LINEAR"},
        {L"2.25", L"3", L"LINEAR"},
        {L"0", L"4", L"LINEAR"},
    };
    ASSERT_EQ(points.size(), std::size(expected));
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i]->GetName(), L"CONTROLPOINT");
        EXPECT_EQ(points[i]->FindAttribute(L"PARAM")->GetText(), expected[i].param);
        EXPECT_EQ(points[i]->FindAttribute(L"VALUE")->GetText(), expected[i].value);
        EXPECT_EQ(points[i]->FindAttribute(L"INTERPOL_TYPE")->GetText(), expected[i].type);
    }

    Curve reloaded;
    reloaded.Load(saved);
    for (float x : {0.f, 0.3f, 1.1f, 2.f, -0.7f}) {
        SCOPED_TRACE(x);
        EXPECT_FLOAT_EQ(reloaded.Evaluate(x).value, curve.Evaluate(x).value);
    }
}

TEST(Sensitivity, LoadingAgainReplacesThePointsAndSkipsUnreadableOnes)
{
    Fake::Environment environment;
    environment.variables[L"GAMEPAD"] = L"0";
    auto condition = std::make_shared<Engine::XML::ReadAble>();
    condition->key = L"GAMEPAD";
    condition->unset = false;

    Node node(L"SENSITIVITY");
    node.AddChild(PointNode({0, 0}));
    Node hidden = PointNode({0.5f, 10});
    hidden.SetCondition(condition);
    node.AddChild(hidden);
    node.AddChild(PointNode({1, 2}));

    Curve curve = CurveOf({{0, 0}, {5, 5}, {9, 1}});
    curve.Load(node);
    ASSERT_EQ(curve.GetControlPoints().size(), 2u);
    EXPECT_FLOAT_EQ(curve.GetTotalLength(), 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f).value, 1);

    curve.Load(Node(L"SENSITIVITY"));
    EXPECT_TRUE(curve.GetControlPoints().empty());
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f).value, 0);
}

TEST(Sensitivity, CopyIsAnIndependentCurveWithItsOwnId)
{
    Curve original = CurveOf({{0, 0}, {1, 4}});
    const Curve copy(original);
    original.Load(Node(L"SENSITIVITY"));
    EXPECT_NE(copy.GetID(), original.GetID());
    EXPECT_FLOAT_EQ(copy.Evaluate(0.5f).value, 2);
    EXPECT_FLOAT_EQ(copy.GetControlPoint(-1)->param, -1);
}

} // namespace
