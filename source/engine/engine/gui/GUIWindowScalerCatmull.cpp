/*
 * Feeds the inherited corner scaling from a curve that is filled on construction, on copying and
 * on loading, using the base's scale draws and time factors.
 */
#include "engine/engine/gui/GUIWindowScalerCatmull.h"

namespace Engine {

GUIWindowScalerCatmull::GUIWindowScalerCatmull()
{
    StartCurve();
}

GUIWindowScalerCatmull::GUIWindowScalerCatmull(const GUIWindowScalerCatmull& other)
    : GUIWindowScalerLinear(other)
    , m_curve(other.m_curve)
{
    StartCurve();
}

std::unique_ptr<GUIWindowAnimator> GUIWindowScalerCatmull::Clone() const
{
    return std::make_unique<GUIWindowScalerCatmull>(*this);
}

void GUIWindowScalerCatmull::StartCurve()
{
    // Scale (1, 1) is the neutral value, which leaves the quad as it is. While pulsating without a
    // program's scale, successive points alternate between the two poles.
    m_curve.Fill(m_initInMotion, Scale(1.0f, 1.0f), m_leg.timeFactor, [this] { return NextScale(); }, [] {});
}

void GUIWindowScalerCatmull::Load(const XML::Node& node)
{
    GUIWindowScalerLinear::Load(node);
    StartCurve();
}

int GUIWindowScalerCatmull::Advance(const float& step)
{
    m_curve.Step(step, m_leg.changeTimeFactor, m_leg.timeFactor, [] {}, [this] { return NextScale(); });
    return kQuadChanged;
}

} // namespace Engine
