#include "engine/engine/gui/GUIWindowColorCatmull.h"

namespace Engine {

GUIWindowColorCatmull::GUIWindowColorCatmull()
{
    StartCurve();
}

GUIWindowColorCatmull::GUIWindowColorCatmull(const GUIWindowColorCatmull& other)
    : GUIWindowColorLinear(other)
    , m_curve(other.m_curve)
{
    StartCurve();
}

std::unique_ptr<GUIWindowAnimator> GUIWindowColorCatmull::Clone() const
{
    return std::make_unique<GUIWindowColorCatmull>(*this);
}

void GUIWindowColorCatmull::StartCurve()
{
    m_curve.Fill(m_initInMotion, Color(1.0f, 1.0f, 1.0f, 1.0f), m_leg.timeFactor, [this] { return NextColor(); },
                 [] {});
}

void GUIWindowColorCatmull::Load(const XML::Node& node)
{
    GUIWindowColorLinear::Load(node);
    StartCurve();
}

GUIWindowColorCatmull::Color GUIWindowColorCatmull::GetFactor() const
{
    if (m_digital)
        return m_curve.s < 0.5f ? m_curve.points[1] : m_curve.points[2];
    return m_curve.Value();
}

int GUIWindowColorCatmull::Advance(const float& step)
{
    m_curve.Step(step, m_leg.changeTimeFactor, m_leg.timeFactor, [] {}, [this] { return NextColor(); });
    return kColorChanged;
}

} // namespace Engine
