#include "engine/engine/sound/Interpol.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/engine/sound/InterpolType.h"
#include "engine/engine/sound/RecordingSound.h"
#include "engine/engine/sound/SoundControlOperation.h"
#include "engine/engine/sound/SoundControlTarget.h"

namespace {

using SoundTest::MakeNode;

struct PointText {
    const wchar_t* data; // null: no "DATA"
    const wchar_t* position;
    const wchar_t* type; // null: no "INTERPOL_TYPE"
};

Engine::Interpol<1, float> Curve(std::vector<PointText> points, const wchar_t* loop = L"0",
                                 const wchar_t* byPosition = L"1")
{
    Engine::XML::Node node = MakeNode(L"VARIABLES", {{L"LOOP", loop}, {L"CALC_LENGTH_BY_POSITION", byPosition}});
    for (const PointText& point : points) {
        Engine::XML::Node child = MakeNode(L"CONTROLPOINT", {{L"POSITION", point.position}});
        if (point.data)
            child.AddAttribute(Engine::XML::Attribute(L"DATA", std::wstring(point.data)));
        if (point.type)
            child.AddAttribute(Engine::XML::Attribute(L"INTERPOL_TYPE", std::wstring(point.type)));
        node.AddChild(child);
    }
    Engine::Interpol<1, float> curve;
    curve.Load(node);
    return curve;
}

struct Sample {
    float input;
    float value;
};

void ExpectSamples(const Engine::Interpol<1, float>& curve, std::initializer_list<Sample> samples)
{
    for (const Sample& sample : samples) {
        SCOPED_TRACE(testing::Message() << "input " << sample.input);
        const std::optional<float> value = curve.Evaluate(sample.input);
        ASSERT_TRUE(value.has_value());
        EXPECT_NEAR(*value, sample.value, 1e-5f);
    }
}

TEST(Interpol, LinearByPositionClampsOutsideTheCurve)
{
    const auto curve = Curve({{L"0", L"0", nullptr}, {L"1", L"100", nullptr}});
    EXPECT_EQ(curve.GetLength(), 100.0f);
    ExpectSamples(curve, {{25.0f, 0.25f}, {150.0f, 1.0f}, {-5.0f, 0.0f}, {100.0f, 1.0f}});
}

TEST(Interpol, LengthByValue)
{
    // Steps of 2 and 6 in value: the input walks the values, whatever the positions say.
    const auto curve = Curve({{L"0", L"0", nullptr}, {L"2", L"0", nullptr}, {L"-4", L"0", nullptr}}, L"0", L"0");
    EXPECT_EQ(curve.GetLength(), 8.0f);
    ExpectSamples(curve, {{1.0f, 1.0f}, {5.0f, -1.0f}});
}

TEST(Interpol, StepHoldsEachPointsValue)
{
    const auto curve = Curve({{L"1", L"0", L"NONE"}, {L"5", L"10", L"unknown"}, {L"9", L"20", L"NONE"}});
    ExpectSamples(curve, {{0.0f, 1.0f}, {9.9f, 1.0f}, {10.0f, 5.0f}, {19.0f, 5.0f}, {30.0f, 9.0f}});
}

TEST(Interpol, CatmullRomPassesThroughItsPoints)
{
    const auto curve = Curve({{L"0", L"0", L"CATMULL"}, {L"1", L"10", L"CATMULL_PLUS"}, {L"0", L"20", L"CATMULL"}});
    // Midway in the first segment the extension before the start (-1) bends the curve.
    ExpectSamples(curve, {{0.0f, 0.0f}, {10.0f, 1.0f}, {20.0f, 0.0f}, {5.0f, 0.625f}});
}

TEST(Interpol, LoopingWrapsBothWays)
{
    // Length 20: up from 0 to 10 and the closing segment back.
    const auto curve = Curve({{L"0", L"0", nullptr}, {L"10", L"10", nullptr}}, L"1");
    EXPECT_EQ(curve.GetLength(), 20.0f);
    ExpectSamples(curve, {{5.0f, 5.0f}, {15.0f, 5.0f}, {25.0f, 5.0f}, {-5.0f, 5.0f}, {-12.0f, 8.0f}, {40.0f, 0.0f}});
    ExpectSamples(curve, {{1e9f, 0.0f}});
}

TEST(Interpol, EdgeCurves)
{
    // No points: nothing to give.
    EXPECT_FALSE(Curve({}).Evaluate(3.0f).has_value());
    // One point: its value everywhere.
    ExpectSamples(Curve({{L"0.7", L"5", nullptr}}), {{-3.0f, 0.7f}, {0.0f, 0.7f}, {99.0f, 0.7f}});
    ExpectSamples(Curve({{L"0.7", L"5", nullptr}}, L"1"), {{42.0f, 0.7f}});
    // Looping with every point at one place: length 0, the first point's value, no endless wrap.
    const auto flat = Curve({{L"3", L"5", nullptr}, {L"8", L"5", nullptr}}, L"1");
    EXPECT_EQ(flat.GetLength(), 0.0f);
    ExpectSamples(flat, {{-7.0f, 3.0f}, {0.0f, 3.0f}, {12.0f, 3.0f}});
    // A point without "DATA" is 0; only the first number of "DATA" counts.
    ExpectSamples(Curve({{nullptr, L"0", nullptr}, {L"4 9", L"10", nullptr}}), {{0.0f, 0.0f}, {5.0f, 2.0f}, {10.0f, 4.0f}});
    ExpectSamples(Curve({{L"", L"0", nullptr}, {L"4", L"10", nullptr}}), {{0.0f, 0.0f}});
}

TEST(Interpol, ACloneKeepsTheCurve)
{
    const auto curve = Curve({{L"0", L"0", nullptr}, {L"1", L"100", nullptr}});
    const std::unique_ptr<Engine::Object> clone = curve.Clone();
    const auto* copy = dynamic_cast<const Engine::Interpol<1, float>*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ExpectSamples(*copy, {{25.0f, 0.25f}});
}

// A text that is no member name is read as a number; a number that is no member's value gives the
// member whose name sorts last. Text without digits reads as 0.
TEST(SoundEnumerations, UnknownTextsFallBack)
{
    struct {
        const wchar_t* text;
        std::int32_t interpolType, target, operation;
    } cases[] = {
        {L"CATMULL", Engine::InterpolType::CATMULL, Engine::SoundControlTarget::VOLUME,
         Engine::SoundControlOperation::DEFAULT},
        {L"PITCH", Engine::InterpolType::NONE, Engine::SoundControlTarget::PITCH, Engine::SoundControlOperation::DEFAULT},
        {L"MINIMIZE", Engine::InterpolType::NONE, Engine::SoundControlTarget::VOLUME,
         Engine::SoundControlOperation::MINIMIZE},
        {L"2", Engine::InterpolType::LINEAR_PLUS, Engine::SoundControlTarget::VOLUME,
         Engine::SoundControlOperation::MULTIPLY},
        {L"7", Engine::InterpolType::NONE, Engine::SoundControlTarget::VOLUME, Engine::SoundControlOperation::SET},
        {L"bogus", Engine::InterpolType::NONE, Engine::SoundControlTarget::VOLUME, Engine::SoundControlOperation::DEFAULT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text);
        EXPECT_EQ(Engine::InterpolType::FromString(c.text), c.interpolType);
        EXPECT_EQ(Engine::SoundControlTarget::FromString(c.text), c.target);
        EXPECT_EQ(Engine::SoundControlOperation::FromString(c.text), c.operation);
    }
}

} // namespace
