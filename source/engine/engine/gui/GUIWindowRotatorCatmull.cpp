/*
 * Feeds the inherited corner rotation from a curve that is filled on construction, on copying and
 * on loading, using the base's angle draws and time factors.
 */
#include "engine/engine/gui/GUIWindowRotatorCatmull.h"

namespace Engine {

GUIWindowRotatorCatmull::GUIWindowRotatorCatmull()
{
    StartCurve();
}

GUIWindowRotatorCatmull::GUIWindowRotatorCatmull(const GUIWindowRotatorCatmull& other)
    : GUIWindowRotatorLinear(other)
    , m_curve(other.m_curve)
{
    StartCurve();
}

std::unique_ptr<GUIWindowAnimator> GUIWindowRotatorCatmull::Clone() const
{
    return std::make_unique<GUIWindowRotatorCatmull>(*this);
}

void GUIWindowRotatorCatmull::StartCurve()
{
    // While pulsating without a program's angle, every NextAngle call flips the phase, so
    // successive points come from the two ranges in turn.
    m_curve.Fill(m_initInMotion, 0.0f, m_leg.timeFactor, [this] { return NextAngle(); }, [] {});
}

void GUIWindowRotatorCatmull::Load(const XML::Node& node)
{
    GUIWindowRotatorLinear::Load(node);
    StartCurve();
}

int GUIWindowRotatorCatmull::Advance(const float& step)
{
    m_curve.Step(step, m_leg.changeTimeFactor, m_leg.timeFactor, [] {}, [this] { return NextAngle(); });
    return kQuadChanged;
}

} // namespace Engine
