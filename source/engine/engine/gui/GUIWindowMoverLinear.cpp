/*
 * Adds one shared shift to the corners that ChangeCorners visits. Constructing, copying and
 * loading each draw a start direction and restart the leg; stepping then hands the leg Turn and
 * NextOffset, which work together on m_angle. AnimateQuad reads the result through the virtual
 * GetOffset, so a derived class can supply another path and keep the corner code.
 */
#include "engine/engine/gui/GUIWindowMoverLinear.h"

#include <cmath>

#include "engine/engine/foundation/Node.h"

namespace Engine {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

const std::wstring kXAbs = L"X_ABS";
const std::wstring kYAbs = L"Y_ABS";
const std::wstring kXRel = L"X_REL";
const std::wstring kYRel = L"Y_REL";

} // namespace

GUIWindowMoverLinear::GUIWindowMoverLinear()
    : m_leg(Offset(0.0f, 0.0f, 0.0f, 0.0f))
{
    StartMotion();
}

GUIWindowMoverLinear::GUIWindowMoverLinear(const GUIWindowMoverLinear& other)
    : GUIWindowAnimator(other)
    , m_leg(other.m_leg)
    , m_angle(other.m_angle)
    , m_distance(other.m_distance)
    , m_distanceRel(other.m_distanceRel)
    , m_angleStep(other.m_angleStep)
    , m_startAngle(other.m_startAngle)
{
    m_leg.interpolation.running = true;
    StartMotion();
}

std::unique_ptr<GUIWindowAnimator> GUIWindowMoverLinear::Clone() const
{
    return std::make_unique<GUIWindowMoverLinear>(*this);
}

void GUIWindowMoverLinear::StartMotion()
{
    // Drawn before the restart, which is handed NextOffset and so depends on m_angle.
    m_angle = Rand(m_startAngle[0], m_startAngle[1]);
    m_leg.Restart(m_initInMotion, Offset(0.0f, 0.0f, 0.0f, 0.0f), [this] { return NextOffset(); });
}

void GUIWindowMoverLinear::Load(const XML::Node& node)
{
    GUIWindowAnimator::Load(node);
    LoadTimeKeys(node, m_leg);
    node.GetFloatValues(L"WINKEL_START", m_startAngle, false);
    node.GetFloatValues(L"WINKEL_DELTA", m_angleStep, false);
    node.GetFloatValues(L"DISTANCE", m_distance, false);
    node.GetFloatValues(L"DISTANCE_REL", m_distanceRel, false);
    StartMotion();
}

GUIWindowMoverLinear::Offset GUIWindowMoverLinear::NextOffset()
{
    Offset offset;
    if (RunProgram(nullptr) && ReadOutputs({&kXAbs, &kYAbs, &kXRel, &kYRel}, offset.data()))
        return offset;
    // Reached when the program does not run or its outputs cannot be read. At 90 degrees a
    // distance of 10 and a relative length of 0.5 give about (-10, 0, -0.5, 0).
    const float distance = Rand(m_distance[0], m_distance[1]);
    const float relative = Rand(m_distanceRel[0], m_distanceRel[1]);
    const float angle = m_angle * kRadiansPerDegree;
    const float x = -std::sin(angle);
    const float y = std::cos(angle);
    return {x * distance, y * distance, x * relative, y * relative};
}

void GUIWindowMoverLinear::Turn()
{
    // The sum is not wrapped at 360, as sine and cosine are periodic. The default step is 180
    // degrees give or take 45, so a leg heads roughly back.
    m_angle += Rand(m_angleStep[0], m_angleStep[1]);
}

int GUIWindowMoverLinear::Advance(const float& step)
{
    m_leg.Step(step, [this] { Turn(); }, [this] { return NextOffset(); });
    return kQuadChanged;
}

void GUIWindowMoverLinear::AnimateQuad(QUAD<float>& quad, const QUAD<float>& parent, float weight)
{
    const Offset offset = GetOffset();
    // Opposite edges are averaged, so a skewed parent still has one width: edges of 100 and 200
    // count as 150. With offset[2] 0.5, offset[0] 10 and weight 0.5, x shifts by (75 + 10) * 0.5 =
    // 42.5.
    const float width = (parent.GetEdgeLength(2) + parent.GetEdgeLength(0)) * 0.5f;
    const float height = (parent.GetEdgeLength(3) + parent.GetEdgeLength(1)) * 0.5f;
    const QUAD<float>::Point shift((width * offset[2] + offset[0]) * weight, (height * offset[3] + offset[1]) * weight);
    ChangeCorners(quad, [&shift](QUAD<float>::Point& corner, int) { corner += shift; });
}

} // namespace Engine
