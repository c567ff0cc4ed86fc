/*
 * Scales quad corners about a centre by a pair of factors that moves from one target to the next.
 * Loading reads the keys, draws a pulsate phase if needed and starts a leg, which asks NextScale
 * for its values. NextScale flips the phase while pulsating, so the number of calls decides which
 * pole follows. AnimateQuad takes the factors from the virtual GetScale and blends them with the
 * weight.
 */
#include "engine/engine/gui/GUIWindowScalerLinear.h"

#include "engine/engine/foundation/Node.h"

namespace Engine {

namespace {

const std::wstring kX = L"X";
const std::wstring kY = L"Y";

using Point = QUAD<float>::Point;

// p scaled about h by sx and about v by sy, the two results averaged.
Point ScaleAlongEdges(const Point& p, const Point& h, const Point& v, const Point& scale)
{
    // Each axis adds half of its own shift. For p (0, 0), h (50, 0), v (0, 50) and scale (2, 2)
    // the halves are (0, -25) and (-25, 0), which gives (-25, -25); scale (1, 1) returns p.
    return (v - (v - p) * scale[1]) * 0.5f + (h - (h - p) * scale[0]) * 0.5f;
}

} // namespace

GUIWindowScalerLinear::GUIWindowScalerLinear()
    : m_leg(Scale(1.0f, 1.0f))
{
    if (m_pulsate)
        m_pulsatePhase = DrawPulsatePhase();
    StartLeg();
}

GUIWindowScalerLinear::GUIWindowScalerLinear(const GUIWindowScalerLinear& other)
    : GUIWindowAnimator(other)
    , m_leg(other.m_leg)
    , m_scale(other.m_scale)
    , m_centerAbs(other.m_centerAbs)
    , m_centerRel(other.m_centerRel)
    , m_uniform(other.m_uniform)
    , m_pulsate(other.m_pulsate)
    , m_pulsatePhase(other.m_pulsatePhase)
    , m_localAxis(other.m_localAxis)
{
    m_leg.interpolation.running = true;
    // StartLeg does not draw a phase, so the copy goes on from the source's phase.
    StartLeg();
}

std::unique_ptr<GUIWindowAnimator> GUIWindowScalerLinear::Clone() const
{
    return std::make_unique<GUIWindowScalerLinear>(*this);
}

void GUIWindowScalerLinear::StartLeg()
{
    m_leg.Restart(m_initInMotion, Scale(1.0f, 1.0f), [this] { return NextScale(); });
}

void GUIWindowScalerLinear::Load(const XML::Node& node)
{
    GUIWindowAnimator::Load(node);
    LoadTimeKeys(node, m_leg);
    node.GetAttribute(m_uniform, L"SCALE_UNIFORM");
    node.GetAttribute(m_pulsate, L"PULSATE");
    // Has to follow the reading of "PULSATE" and come before StartLeg, which uses the phase.
    if (m_pulsate)
        m_pulsatePhase = DrawPulsatePhase();
    node.GetAttribute(m_localAxis, L"SCALE_LOCAL_AXIS");
    node.GetFloatValues(L"SCALE_REL", m_scale, false);
    node.ReadVector2(L"SCALE_CENTER", m_centerAbs);
    node.ReadVector2(L"SCALE_CENTER_REL", m_centerRel);
    StartLeg();
}

GUIWindowScalerLinear::Scale GUIWindowScalerLinear::NextScale()
{
    Scale scale;
    if (RunProgram(m_pulsate ? &m_pulsatePhase : nullptr) && ReadOutputs({&kX, &kY}, scale.data()))
        return scale;
    if (m_pulsate) {
        // With "SCALE_REL" values 1 1 2 3, a false phase gives (1, 1) and the next call (2, 3).
        const bool old = m_pulsatePhase;
        m_pulsatePhase = !old;
        return old ? Scale(m_scale[2], m_scale[3]) : Scale(m_scale[0], m_scale[1]);
    }
    if (m_uniform) {
        // One k serves both axes, so the result stays on the line between the poles: (1, 1) and
        // (2, 3) at k 0.5 give (1.5, 2).
        const float k = Rand(0.0f, 1.0f);
        return {m_scale[0] * (1.0f - k) + m_scale[2] * k, m_scale[1] * (1.0f - k) + m_scale[3] * k};
    }
    // Separate draws let the axes differ, so the result can lie anywhere in the rectangle that the
    // poles span.
    const float y = Rand(m_scale[1], m_scale[3]);
    const float x = Rand(m_scale[0], m_scale[2]);
    return {x, y};
}

int GUIWindowScalerLinear::Advance(const float& step)
{
    m_leg.Step(step, [] {}, [this] { return NextScale(); });
    return kQuadChanged;
}

void GUIWindowScalerLinear::AnimateQuad(QUAD<float>& quad, const QUAD<float>&, float weight)
{
    const Scale value = GetScale();
    // Blends towards 1 and not towards 0: a factor of 3 at weight 0.5 becomes 2, and weight 0
    // leaves the corners in place.
    const Point scale(weight * value[0] + (1.0f - weight), weight * value[1] + (1.0f - weight));
    const Point center = quad.GetRelPoint(m_centerRel) + m_centerAbs;
    if (!m_localAxis) {
        ChangeCorners(quad, [&](Point& corner, int) {
            corner = Point(center[0] + (corner[0] - center[0]) * scale[0], center[1] + (corner[1] - center[1]) * scale[1]);
        });
        return;
    }
    // Each corner is scaled about its points on the horizontal and the vertical edge through
    // the centre, taken from the unchanged quad.
    const Point relative = quad.GetRelCoords(center);
    const Point top = quad.GetRelPoint(Point(relative[0], 0.0f));
    const Point bottom = quad.GetRelPoint(Point(relative[0], 1.0f));
    const Point left = quad.GetRelPoint(Point(0.0f, relative[1]));
    const Point right = quad.GetRelPoint(Point(1.0f, relative[1]));
    ChangeCorners(quad, [&](Point& corner, int index) {
        // Corners run from top left through top right and bottom right to bottom left, so 0 and 1
        // use the top point, 0 and 3 the left one.
        const Point& horizontal = index < 2 ? top : bottom;
        const Point& vertical = index == 0 || index == 3 ? left : right;
        corner = ScaleAlongEdges(corner, horizontal, vertical, scale);
    });
}

} // namespace Engine
