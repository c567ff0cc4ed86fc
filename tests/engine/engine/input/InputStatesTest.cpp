#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/input/JoyState.h"
#include "engine/engine/input/KeyState.h"
#include "engine/engine/input/MouseState.h"
#include "engine/engine/input/NULLJoyState.h"
#include "engine/engine/input/NULLKeyState.h"
#include "engine/engine/input/NULLMouseState.h"

namespace {

using Engine::AxisMode;
using Engine::AxisName;
using Engine::AxisPair;
using Engine::MouseButton;

// A mouse state with the axis algorithms of the base and no buttons.
class ComputingState final : public Engine::MouseState {
public:
    bool IsButtonDown(MouseButton::Enumeration) const override { return false; }
    bool IsAnyButtonDown() const override { return false; }
    bool IsButtonUp(MouseButton::Enumeration) const override { return true; }
    bool AreAllButtonsUp() const override { return true; }
    bool WentDown(MouseButton::Enumeration) const override { return false; }
    bool AnyWentDown() const override { return false; }
    bool AreButtonsDown(Engine::MouseButtonList, const bool&) const override { return false; }
    bool AreButtonsDownOneWentDown(Engine::MouseButtonList, const bool&) const override { return false; }
    bool AreButtonsUp(Engine::MouseButtonList, const bool&) const override { return true; }
    bool GetAxisValues(Engine::AxisList axes, float* smallest, float* largest, float* smallestMagnitude,
                       float* largestMagnitude, float* position) const override
    {
        return ComputeAxisValues(axes, smallest, largest, smallestMagnitude, largestMagnitude, position);
    }
    bool IsAxisMoving(Engine::AxisList axes) const override { return ComputeAxisMoving(axes); }
};

struct AxisOutputs {
    float smallest = 10000.0f;
    float largest = 0.0f;
    float smallestMagnitude = 10000.0f;
    float largestMagnitude = -65535.0f;
    float position = 0.0f;
};

bool AxisValues(const Engine::MouseState& state, std::vector<AxisPair> axes, AxisOutputs& out)
{
    return state.GetAxisValues(axes, &out.smallest, &out.largest, &out.smallestMagnitude, &out.largestMagnitude,
                               &out.position);
}

TEST(MouseState, DeltasSumOverAPassAndClearWithIt)
{
    ComputingState state;
    state.AddDeltas({3, -2, 0});
    state.AddDeltas({0, 0, 120});
    EXPECT_EQ(state.GetLastDeltas(), (Engine::MouseState::Deltas{0, 0, 120}));
    EXPECT_EQ(state.GetPassSums(), (Engine::MouseState::Deltas{3, -2, 120}));
    state.ClearDeltas();
    EXPECT_EQ(state.GetLastDeltas(), (Engine::MouseState::Deltas{}));
    EXPECT_EQ(state.GetPassSums(), (Engine::MouseState::Deltas{}));
}

TEST(MouseState, IsAxisMovingMatchesTheLastDeltaByDirection)
{
    const struct {
        const char* name;
        Engine::MouseState::Deltas last;
        std::vector<AxisPair> axes;
        bool moving;
    } cases[] = {
        {"wheel either way", {0, 0, -120}, {{AxisName::WHEEL, AxisMode::PLUS_MINUS}}, true},
        {"wheel still", {5, 5, 0}, {{AxisName::WHEEL, AxisMode::PLUS_MINUS}}, false},
        {"x plus, moved left", {-4, 0, 0}, {{AxisName::X, AxisMode::PLUS}}, false},
        {"x minus, moved left", {-4, 0, 0}, {{AxisName::X, AxisMode::MINUS}}, true},
        {"y reversed plus", {0, 2, 0}, {{AxisName::Y, AxisMode::PLUS_R}}, true},
        {"an axis the mouse lacks", {9, 9, 9}, {{AxisName::W, AxisMode::PLUS_MINUS}}, false},
        {"second pair", {0, -1, 0}, {{AxisName::X, AxisMode::PLUS_MINUS}, {AxisName::Y, AxisMode::MINUS}}, true},
        {"empty list", {1, 1, 1}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComputingState state;
        state.AddDeltas(c.last);
        EXPECT_EQ(state.IsAxisMoving(c.axes), c.moving);
    }
}

TEST(MouseState, GetAxisValuesReportsMatchingPassSums)
{
    ComputingState state;
    state.SetRenderPosition(cml::vector2i(40, 30));
    state.AddDeltas({0, -6, 0});
    state.AddDeltas({2, -4, 0});

    // Upward with MINUS_R: the negated sum and the negated position.
    AxisOutputs up;
    EXPECT_TRUE(AxisValues(state, {{AxisName::Y, AxisMode::MINUS_R}}, up));
    EXPECT_FLOAT_EQ(up.smallest, 10.0f);
    EXPECT_FLOAT_EQ(up.largest, 10.0f);
    EXPECT_FLOAT_EQ(up.smallestMagnitude, 10.0f);
    EXPECT_FLOAT_EQ(up.largestMagnitude, 10.0f);
    EXPECT_FLOAT_EQ(up.position, -30.0f);

    // Two matching pairs: the smaller and the larger magnitude, the last pair's position.
    AxisOutputs both;
    EXPECT_TRUE(AxisValues(state, {{AxisName::Y, AxisMode::PLUS_MINUS}, {AxisName::X, AxisMode::PLUS}}, both));
    EXPECT_FLOAT_EQ(both.smallest, 2.0f);
    EXPECT_FLOAT_EQ(both.largest, -10.0f);
    EXPECT_FLOAT_EQ(both.smallestMagnitude, 2.0f);
    EXPECT_FLOAT_EQ(both.largestMagnitude, 10.0f);
    EXPECT_FLOAT_EQ(both.position, 40.0f);

    // No match leaves the outputs as seeded.
    AxisOutputs none;
    EXPECT_FALSE(AxisValues(state, {{AxisName::X, AxisMode::MINUS}, {AxisName::WHEEL, AxisMode::PLUS_MINUS}}, none));
    EXPECT_FLOAT_EQ(none.smallest, 10000.0f);
    EXPECT_FLOAT_EQ(none.largestMagnitude, -65535.0f);
}

TEST(NULLStates, AnswerAsTheTableSays)
{
    using Buttons = std::array<MouseButton::Enumeration, 2>;
    const Buttons buttons{MouseButton::LEFT, MouseButton::RIGHT};
    const bool exact = true;
    const std::vector<AxisPair> axes{{AxisName::X, AxisMode::PLUS_MINUS}};

    const Engine::NULLMouseState mouse;
    EXPECT_FALSE(mouse.IsButtonDown(MouseButton::LEFT));
    EXPECT_FALSE(mouse.IsAnyButtonDown());
    EXPECT_TRUE(mouse.IsButtonUp(MouseButton::END));
    EXPECT_TRUE(mouse.AreAllButtonsUp());
    EXPECT_FALSE(mouse.WentDown(MouseButton::LEFT));
    EXPECT_FALSE(mouse.AnyWentDown());
    EXPECT_FALSE(mouse.AreButtonsDown(buttons, exact));
    EXPECT_FALSE(mouse.AreButtonsDownOneWentDown(buttons, exact));
    EXPECT_TRUE(mouse.AreButtonsUp(buttons, exact));
    AxisOutputs untouched;
    EXPECT_FALSE(AxisValues(mouse, axes, untouched));
    EXPECT_FLOAT_EQ(untouched.smallest, 10000.0f);
    EXPECT_FALSE(mouse.IsAxisMoving(axes));

    using Engine::JoyButton;
    const std::array<JoyButton::Enumeration, 1> joyButtons{JoyButton::XBOX_A};
    Engine::NULLJoyState joy;
    EXPECT_FALSE(joy.IsButtonDown(JoyButton::JB_1));
    EXPECT_TRUE(joy.IsButtonUp(JoyButton::JB_1));
    EXPECT_TRUE(joy.AreAllButtonsUp());
    EXPECT_TRUE(joy.AreButtonsUp(joyButtons, exact));
    EXPECT_FALSE(joy.AreButtonsDown(joyButtons, exact));
    float a = 1.0f, b = 2.0f, c = 3.0f, d = 4.0f;
    EXPECT_FALSE(joy.GetAxisValues(axes, &a, &b, &c, &d));
    EXPECT_FLOAT_EQ(a + b + c + d, 10.0f);
    joy.SetAxisValue(AxisName::X, 5.0f);
    EXPECT_FLOAT_EQ(joy.GetAxisValue(AxisName::X), 0.0f);

    const std::array<Engine::VirtualKeyCode::Enumeration, 2> keys{Engine::VirtualKeyCode::VKC_A,
                                                                  Engine::VirtualKeyCode::VKC_B};
    const Engine::NULLKeyState key;
    EXPECT_EQ(key.DownTime(0x41), 0);
    EXPECT_FALSE(key.IsAnyKeyDown());
    EXPECT_FALSE(key.WasPressed(0x41));
    EXPECT_FALSE(key.AnyPressed());
    EXPECT_EQ(key.UpTime(0x41), 0);
    EXPECT_TRUE(key.AreAllKeysUp());
    EXPECT_FALSE(key.AreKeysDownOnePressed(keys, exact));
    EXPECT_FALSE(key.AreKeysDown(keys, exact));
    EXPECT_FALSE(key.AreKeysUp(keys, exact));
    EXPECT_EQ(key.CountPressed(keys), 0);
    EXPECT_EQ(key.CountDown(keys), 0);
    EXPECT_EQ(key.CountUp(keys), 0);
    EXPECT_EQ(key.GetLastTypedCharacter(), 0);
    EXPECT_EQ(key.GetLastKey(), 255u);
    EXPECT_FALSE(key.IsVirtualKeyboard());
}

} // namespace
