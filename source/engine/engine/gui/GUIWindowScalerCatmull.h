/*
 * Replaces the straight leg behind a scaler by overriding the scale getter and the step.
 */
#pragma once

#include "engine/engine/gui/GUIWindowScalerLinear.h"

namespace Engine {

// A scaler on a Catmull-Rom curve through its drawn scales.
class GUIWindowScalerCatmull : public GUIWindowScalerLinear {
public:
    GUIWindowScalerCatmull();
    GUIWindowScalerCatmull(const GUIWindowScalerCatmull& other);

    std::unique_ptr<GUIWindowAnimator> Clone() const override;
    void Load(const XML::Node& node) override;

    const GUIAnimatorCurve<Scale>& GetCurve() const { return m_curve; }
    Scale GetScale() const override { return m_curve.Value(); }

protected:
    int Advance(const float& step) override;

private:
    void StartCurve();

    // Holds the shown scale by itself; the inherited leg lends its time factors but is not stepped
    // along with the curve.
    GUIAnimatorCurve<Scale> m_curve;
};

} // namespace Engine
