#pragma once

#include <array>

#include "engine/engine/gui/GUIWindowAnimator.h"

namespace Engine {

// Scales the animated corners about a centre (relative to the window quad, plus pixels) by
// factors along x and y that move between the poles A = (r0, r1) and B = (r2, r3) of
// "SCALE_REL": pulsating, exactly from pole to pole; otherwise a uniform mix of the poles or
// each axis drawn on its own. With "SCALE_LOCAL_AXIS" the scaling follows the quad's own edges.
// A program gives the scale as "X" and "Y" instead.
class GUIWindowScalerLinear : public GUIWindowAnimator {
public:
    using Scale = cml::vector2f;

    GUIWindowScalerLinear();
    GUIWindowScalerLinear(const GUIWindowScalerLinear& other);

    std::unique_ptr<GUIWindowAnimator> Clone() const override;
    void Load(const XML::Node& node) override;

    Scale NextScale();

    const LinearInterpolation<Scale, float>& GetInterpolation() const { return m_leg.interpolation; }
    const std::array<float, 4>& GetScaleValues() const { return m_scale; }
    // The scale at weight 1.
    virtual Scale GetScale() const { return m_leg.interpolation.current; }

protected:
    void AnimateQuad(QUAD<float>& quad, const QUAD<float>& parent, float weight) override;
    int Advance(const float& step) override;

    GUIAnimatorLeg<Scale> m_leg;
    std::array<float, 4> m_scale{1.0f, 1.0f, 1.0f, 1.0f};
    cml::vector2f m_centerAbs{0.0f, 0.0f};
    cml::vector2f m_centerRel{0.5f, 0.5f};
    bool m_uniform = false;
    bool m_pulsate = true;
    bool m_pulsatePhase = false;
    bool m_localAxis = false;

private:
    void StartLeg();
};

} // namespace Engine
