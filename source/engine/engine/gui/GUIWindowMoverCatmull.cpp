/*
 * Drives the inherited corner shift from a curve that is filled on construction, on copying and on
 * loading, while offsets, turns and time factors still come from the linear base.
 */
#include "engine/engine/gui/GUIWindowMoverCatmull.h"

namespace Engine {

GUIWindowMoverCatmull::GUIWindowMoverCatmull()
{
    StartCurve();
}

GUIWindowMoverCatmull::GUIWindowMoverCatmull(const GUIWindowMoverCatmull& other)
    : GUIWindowMoverLinear(other)
    , m_curve(other.m_curve)
{
    StartCurve();
}

std::unique_ptr<GUIWindowAnimator> GUIWindowMoverCatmull::Clone() const
{
    return std::make_unique<GUIWindowMoverCatmull>(*this);
}

void GUIWindowMoverCatmull::StartCurve()
{
    m_curve.Fill(m_initInMotion, Offset(0.0f, 0.0f, 0.0f, 0.0f), m_leg.timeFactor, [this] { return NextOffset(); },
                 [this] { Turn(); });
}

void GUIWindowMoverCatmull::Load(const XML::Node& node)
{
    GUIWindowMoverLinear::Load(node);
    // Filled again after the base has read its keys, because the points drawn at construction came
    // from the ranges held before.
    StartCurve();
}

int GUIWindowMoverCatmull::Advance(const float& step)
{
    m_curve.Step(step, m_leg.changeTimeFactor, m_leg.timeFactor, [this] { Turn(); }, [this] { return NextOffset(); });
    return kQuadChanged;
}

} // namespace Engine
