#pragma once

#include "engine/engine/gui/GUIWindowColorLinear.h"

namespace Engine {

// A colour animator on a Catmull-Rom curve through its drawn colours; "DIGITAL" jumps from the
// second point to the third half way through a segment.
class GUIWindowColorCatmull : public GUIWindowColorLinear {
public:
    GUIWindowColorCatmull();
    GUIWindowColorCatmull(const GUIWindowColorCatmull& other);

    std::unique_ptr<GUIWindowAnimator> Clone() const override;
    void Load(const XML::Node& node) override;

    const GUIAnimatorCurve<Color>& GetCurve() const { return m_curve; }
    Color GetFactor() const override;

protected:
    int Advance(const float& step) override;

private:
    void StartCurve();

    GUIAnimatorCurve<Color> m_curve;
};

} // namespace Engine
