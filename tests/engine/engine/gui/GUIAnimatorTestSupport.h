#pragma once
// Shared by the animator tests: a window quad (100,100)-(200,200) in an 800 x 600 parent, a
// plain actual state, steps of a fixed time, and the animators' generator put back to its
// first-use state before every test.

#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "engine/engine/foundation/Cml.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIWindowAnimator.h"

namespace GUITest {

class AnimatorFixture : public ::testing::Test {
protected:
    void SetUp() override { Engine::GUIWindowAnimator::ResetRandomizer(); }

    static std::shared_ptr<Engine::GUIWindowAnimator> Make(std::wstring_view text)
    {
        return Engine::GUIWindowAnimator::CreateFromNode(Parse(text));
    }

    // Steps of `step` seconds until `seconds` have passed; the OR of the change bits.
    static int Run(Engine::GUIWindowAnimator& animator, float seconds, float step = 1.0f / 120.0f)
    {
        int bits = 0;
        for (float passed = 0.0f; passed + step * 0.5f < seconds; passed += step)
            bits |= animator.Update(step);
        return bits;
    }

    Engine::QUAD<float> Applied(Engine::GUIWindowAnimator& animator, float weight = 1.0f) const
    {
        Engine::QUAD<float> quad = window;
        animator.ApplyToQuad(quad, parent, state, weight);
        return quad;
    }

    const Engine::QUAD<float> window = Rect(100.0f, 100.0f, 200.0f, 200.0f);
    const Engine::QUAD<float> parent = Rect(0.0f, 0.0f, 800.0f, 600.0f);
    Engine::GUIAnim state;
};

inline void ExpectPoint(const Engine::QUAD<float>::Point& actual, float x, float y, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual[0], x, tolerance);
    EXPECT_NEAR(actual[1], y, tolerance);
}

} // namespace GUITest
