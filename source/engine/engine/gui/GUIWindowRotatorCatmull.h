/*
 * Replaces the straight leg behind a rotator by overriding the angle getter and the step.
 */
#pragma once

#include "engine/engine/gui/GUIWindowRotatorLinear.h"

namespace Engine {

// A rotator on a Catmull-Rom curve through its drawn angles.
class GUIWindowRotatorCatmull : public GUIWindowRotatorLinear {
public:
    GUIWindowRotatorCatmull();
    GUIWindowRotatorCatmull(const GUIWindowRotatorCatmull& other);

    std::unique_ptr<GUIWindowAnimator> Clone() const override;
    void Load(const XML::Node& node) override;

    const GUIAnimatorCurve<float>& GetCurve() const { return m_curve; }
    float GetAngle() const override { return m_curve.Value(); }

protected:
    // Steps m_curve alone and takes just the time factors from m_leg, so the inherited
    // GetInterpolation does not follow the shown angle.
    int Advance(const float& step) override;

private:
    void StartCurve();

    GUIAnimatorCurve<float> m_curve;
};

} // namespace Engine
