#pragma once

#include <array>

#include "engine/engine/gui/GUIWindowAnimator.h"

namespace Engine {

// Turns the animated corners about a centre (relative to the window quad, plus pixels) by an
// angle in degrees that swings between the ranges of "ROTATION": pulsating, between a draw from
// r0..r2 and one from r1..r3; otherwise a draw from r0..r1 every leg. A program gives the angle
// as "ROT" instead.
class GUIWindowRotatorLinear : public GUIWindowAnimator {
public:
    GUIWindowRotatorLinear();
    // Keeps the copied leg's position and end angle; only the start angle and speed are new.
    GUIWindowRotatorLinear(const GUIWindowRotatorLinear& other);

    std::unique_ptr<GUIWindowAnimator> Clone() const override;
    void Load(const XML::Node& node) override;

    float NextAngle();

    const LinearInterpolation<float, float>& GetInterpolation() const { return m_leg.interpolation; }
    const std::array<float, 4>& GetRotationValues() const { return m_rotation; }
    bool GetPulsatePhase() const { return m_pulsatePhase; }
    // The angle at weight 1.
    virtual float GetAngle() const { return m_leg.interpolation.current; }

protected:
    void AnimateQuad(QUAD<float>& quad, const QUAD<float>& parent, float weight) override;
    int Advance(const float& step) override;

    cml::vector2f m_centerRel{0.5f, 0.5f};
    cml::vector2f m_centerAbs{0.0f, 0.0f};
    std::array<float, 4> m_rotation{};
    GUIAnimatorLeg<float> m_leg;
    bool m_pulsate = true;
    bool m_pulsatePhase = false;

private:
    void StartLeg();
};

} // namespace Engine
