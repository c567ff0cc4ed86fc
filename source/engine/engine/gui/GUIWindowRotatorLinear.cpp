/*
 * Rotates quad corners about a centre by an angle that moves from one drawn value to the next.
 * Loading fills the ranges, centre and time keys and then starts a leg, which asks NextAngle for
 * its values. The pulsate phase is shared state: NextAngle reads and flips it, so an extra call
 * changes which range comes next. AnimateQuad takes the angle from the virtual GetAngle.
 */
#include "engine/engine/gui/GUIWindowRotatorLinear.h"

#include <cmath>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueList.h"

namespace Engine {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

const std::wstring kRot = L"ROT";

} // namespace

GUIWindowRotatorLinear::GUIWindowRotatorLinear()
    : m_leg(0.0f)
{
    StartLeg();
}

GUIWindowRotatorLinear::GUIWindowRotatorLinear(const GUIWindowRotatorLinear& other)
    : GUIWindowAnimator(other)
    , m_centerRel(other.m_centerRel)
    , m_centerAbs(other.m_centerAbs)
    , m_rotation(other.m_rotation)
    , m_leg(other.m_leg)
    , m_pulsate(other.m_pulsate)
    , m_pulsatePhase(other.m_pulsatePhase)
{
    m_leg.interpolation.running = true;
    m_leg.interpolation.speed = Rand(m_leg.timeFactor[0], m_leg.timeFactor[1]);
    // While pulsating without a program's angle, this draw also flips the phase copied from the
    // source.
    m_leg.interpolation.start = m_initInMotion ? NextAngle() : 0.0f;
}

std::unique_ptr<GUIWindowAnimator> GUIWindowRotatorLinear::Clone() const
{
    return std::make_unique<GUIWindowRotatorLinear>(*this);
}

void GUIWindowRotatorLinear::StartLeg()
{
    // Must precede the restart, whose NextAngle calls read the phase.
    if (m_pulsate)
        m_pulsatePhase = DrawPulsatePhase();
    m_leg.Restart(m_initInMotion, 0.0f, [this] { return NextAngle(); });
}

void GUIWindowRotatorLinear::Load(const XML::Node& node)
{
    GUIWindowAnimator::Load(node);
    if (const XML::Attribute* rotation = node.FindAttribute(L"ROTATION")) {
        const XML::ValueList values(rotation->GetText(), L' ');
        std::array<float, 4> read{};
        values.GetFloats(read, true);
        // Two values "10 20" become {10, 20, 10, 20}, so both pulsating ranges have zero width and
        // the angle swings between exactly 10 and 20. Three values "10 20 30" become {10, 20, 30,
        // 30}.
        if (values.Size() <= 2)
            m_rotation = {read[0], read[1], read[0], read[1]};
        else
            m_rotation = {read[0], read[1], read[2], values.Size() == 3 ? read[2] : read[3]};
    }
    node.ReadVector2(L"ROTATION_CENTER_REL", m_centerRel);
    node.ReadVector2(L"ROTATION_CENTER_ABS", m_centerAbs);
    LoadTimeKeys(node, m_leg);
    node.GetAttribute(m_pulsate, L"PULSATE");
    StartLeg();
}

float GUIWindowRotatorLinear::NextAngle()
{
    float angle = 0.0f;
    // A program's angle returns here, before the flip below; the program is given the phase by
    // address.
    if (RunProgram(m_pulsate ? &m_pulsatePhase : nullptr) && ReadOutputs({&kRot}, &angle))
        return angle;
    if (m_pulsate) {
        const bool old = m_pulsatePhase;
        m_pulsatePhase = !old;
        return old ? Rand(m_rotation[1], m_rotation[3]) : Rand(m_rotation[0], m_rotation[2]);
    }
    // Without pulsating, the last two rotation values play no part.
    return Rand(m_rotation[0], m_rotation[1]);
}

int GUIWindowRotatorLinear::Advance(const float& step)
{
    m_leg.Step(step, [] {}, [this] { return NextAngle(); });
    return kQuadChanged;
}

void GUIWindowRotatorLinear::AnimateQuad(QUAD<float>& quad, const QUAD<float>&, float weight)
{
    // Fixed before any corner changes, so that all corners turn about the same point.
    const QUAD<float>::Point center = quad.GetRelPoint(m_centerRel) + m_centerAbs;
    // The weight scales the angle and not the corner positions: 90 degrees at weight 0.5 is a true
    // turn by 45, which keeps the shape.
    const float angle = GetAngle() * weight * kRadiansPerDegree;
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    ChangeCorners(quad, [&](QUAD<float>::Point& corner, int) {
        const float x = corner[0] - center[0];
        const float y = corner[1] - center[1];
        corner = QUAD<float>::Point(center[0] + x * cosine - y * sine, center[1] + x * sine + y * cosine);
    });
}

} // namespace Engine
