/*
 * Computes where a window lies inside its parent's quad and lets that placement be moved, resized
 * and blended. ComputeQuad places a relative quad in the parent, adds absolute offsets, then
 * applies size limits and rotation; an aspect ratio, when set, is worked into the relative quad
 * beforehand. Move and Resize go the other way, turning a movement in the parent's space into
 * changes of the relative or the absolute part, as two flags choose. Interpolate fills the shape
 * from two others. Changes to the geometry raise m_changed, which nothing here lowers.
 */
#include "engine/engine/gui/GUIShape.h"

#include <cmath>

namespace Engine {

namespace {

using Vector = GUIShape::Vector;

float Mix(float from, float to, float t)
{
    // This form gives exactly the end values at t 0 and 1, where from + (to - from) * t may be off
    // by rounding. t is not clamped.
    return (1.0f - t) * from + t * to;
}

Vector Mix(const Vector& from, const Vector& to, float t)
{
    return {Mix(from[0], to[0], t), Mix(from[1], to[1], t)};
}

QUAD<float> Mix(const QUAD<float>& from, const QUAD<float>& to, float t)
{
    return {Mix(from.c0, to.c0, t), Mix(from.c1, to.c1, t), Mix(from.c2, to.c2, t), Mix(from.c3, to.c3, t)};
}

// Into [0, 360] by whole turns.
float WrapDegrees(float degrees)
{
    // Infinity has no remainder, so fmod would turn it into a NaN.
    if (!std::isfinite(degrees))
        return degrees;
    // Whole turns come off above 360 (360 itself stays) and go on below 0.
    if (degrees > 360.0f) {
        // 725 becomes 5, while 720 leaves 0 and is put back to 360, in line with 360 itself
        // staying.
        degrees = std::fmod(degrees, 360.0f);
        if (degrees == 0.0f)
            degrees = 360.0f;
    } else if (degrees < 0.0f) {
        // fmod keeps the sign: -390 gives -30, which becomes 330.
        degrees = std::fmod(degrees, 360.0f);
        if (degrees < 0.0f)
            degrees += 360.0f;
    }
    return degrees;
}

// The arc from a to b at t: of b, b + 360 and b - 360 the one strictly nearest to a, ties going
// to b - 360.
float TurnShortest(float a, float b, float t)
{
    a = WrapDegrees(a);
    b = WrapDegrees(b);
    // From 350 to 10 the distances are 340, 20 and 700, so the target is 370 and the turn goes 20
    // degrees forward instead of 340 back.
    const float d0 = std::fabs(b - a);
    const float d1 = std::fabs(b + 360.0f - a);
    const float d2 = std::fabs(b - 360.0f - a);
    float target = b - 360.0f;
    if (d0 < d1 && d0 < d2)
        target = b;
    else if (d1 < d0 && d1 < d2)
        target = b + 360.0f;
    // The result is not wrapped again and may leave the range: the example above ends at 370.
    return a + (target - a) * t;
}

// The relative quad and absolute offsets with the ratio rule applied inside the upright box of
// the parent's edge lengths. False when the rule has nothing to work on: a parent edge or a
// natural edge of length 0.
bool ApplyRatio(const Vector& ratio, const Vector& center, bool useMinimum, const QUAD<float>& parent,
                QUAD<float>& relative, QUAD<float>& absolute)
{
    // Edge lengths are used rather than coordinates, so the ratio holds along the edges of a
    // turned parent too. Written as a negated comparison, the test also catches a NaN.
    const float w = parent.GetEdgeLength(0);
    const float h = parent.GetEdgeLength(3);
    if (!(w > 0.0f) || !(h > 0.0f))
        return false;
    const QUAD<float> box(Vector(0.0f, 0.0f), Vector(w, 0.0f), Vector(w, h), Vector(0.0f, h));
    // The absolute offsets are part of the size the ratio is measured on, so they are added before
    // measuring.
    const QUAD<float> natural = box.GetRelQuad(relative) + absolute;
    const float naturalW = natural.GetEdgeLength(0);
    const float naturalH = natural.GetEdgeLength(1);
    if (!(naturalW > 0.0f) || !(naturalH > 0.0f))
        return false;
    const Vector across = (natural.c1 - natural.c0) * (1.0f / naturalW);
    const Vector down = natural.c3 - natural.c0;
    const float downLength = down.length();
    if (!(downLength > 0.0f))
        return false;
    const Vector downUnit = down * (1.0f / downLength);
    // Remembers where the ratio centre lies before fitting, to put it back there afterwards.
    const Vector fixedPoint = natural.GetRelPoint(center);

    bool widthChanges = false;
    bool heightChanges = false;
    // ratio[0] is width per height, ratio[1] height per width. With ratios 2 and 0.5 and a natural
    // size of 300 by 100, useMinimum shrinks the width to 200; without it the height grows to 150.
    if (ratio[0] != 0.0f && ratio[1] != 0.0f) {
        const bool wider = naturalW / naturalH > ratio[0];
        const bool taller = naturalH / naturalW > ratio[1];
        if (useMinimum) {
            heightChanges = !wider;
            widthChanges = !taller;
        } else {
            heightChanges = wider;
            widthChanges = taller;
        }
    } else if (ratio[0] != 0.0f) {
        // With a single ratio the other side leads: the width follows the height here, the height
        // follows the width below.
        widthChanges = true;
    } else {
        heightChanges = true;
    }
    const float newW = widthChanges ? ratio[0] * naturalH : naturalW;
    const float newH = heightChanges ? ratio[1] * naturalW : naturalH;

    const Vector& origin = natural.c0;
    // Rebuilt along the quad's own two directions, so a tilted quad keeps its tilt.
    QUAD<float> fitted(origin, origin + across * newW, origin + across * newW + downUnit * newH,
                       origin + downUnit * newH);
    // The ratio centre stays where it was, and the box's units become relative ones.
    const Vector shift = fixedPoint - fitted.GetRelPoint(center);
    for (Vector* corner : {&fitted.c0, &fitted.c1, &fitted.c2, &fitted.c3}) {
        *corner += shift;
        *corner = Vector((*corner)[0] / w, (*corner)[1] / h);
    }
    relative = fitted;
    // The offsets are already contained in the fitted quad; left in place they would be added
    // twice by ComputeQuad.
    absolute = QUAD<float>();
    return true;
}

// Stretches the quad about its left and top edges so that its extent in the parent keeps within
// the relative limits. An axis of no extent stays as it is: no factor makes it larger.
void ApplySizeLimits(const Vector& minimum, const Vector& maximum, const QUAD<float>& parent, QUAD<float>& out)
{
    float rw = 0.0f;
    float rh = 0.0f;
    // Exact comparison is enough here: a parent that misses it by rounding just takes the general
    // path below.
    const bool upright = parent.c0[1] == parent.c1[1] && parent.c1[0] == parent.c2[0] &&
                         parent.c2[1] == parent.c3[1] && parent.c3[0] == parent.c0[0];
    const float parentW = parent.c1[0] - parent.c0[0];
    const float parentH = parent.c3[1] - parent.c0[1];
    if (upright && parentW != 0.0f && parentH != 0.0f) {
        // An upright parent maps linearly: no need to search the relative coordinates.
        const RECTANGLE<float> bounds = out.GetBoundingRect();
        // The absolute value covers a mirrored parent, whose width or height is negative.
        rw = std::fabs((bounds.R - bounds.L) / parentW);
        rh = std::fabs((bounds.B - bounds.T) / parentH);
    } else {
        const RECTANGLE<float> relative = parent.ToRelQuad(out).GetBoundingRect();
        rw = relative.R - relative.L;
        rh = relative.B - relative.T;
    }
    float sx = 1.0f;
    float sy = 1.0f;
    // A width of 0.2 with a minimum of 0.5 gives the factor 2.5. The maximum is tested second, so
    // it wins if the two limits contradict each other.
    if (rw > 0.0f) {
        if (minimum[0] > rw)
            sx = minimum[0] / rw;
        if (rw > maximum[0])
            sx = maximum[0] / rw;
    }
    if (rh > 0.0f) {
        if (minimum[1] > rh)
            sy = minimum[1] / rh;
        if (rh > maximum[1])
            sy = maximum[1] / rh;
    }
    if (sx == 1.0f && sy == 1.0f)
        return;
    RECTANGLE<float> bounds = out.GetBoundingRect();
    // The left and top edges stay fixed and the right and bottom ones move: a box 100 wide with
    // factor 2.5 becomes 250 wide to the right.
    bounds.R = bounds.L + (bounds.R - bounds.L) * sx;
    bounds.B = bounds.T + (bounds.B - bounds.T) * sy;
    out.FitToRect(bounds);
}

} // namespace

GUIShape::GUIShape() = default;
GUIShape::GUIShape(const GUIShape& other) = default;
GUIShape& GUIShape::operator=(const GUIShape& other) = default;
GUIShape::~GUIShape() = default;

std::unique_ptr<Object> GUIShape::Clone() const
{
    return std::make_unique<GUIShape>(*this);
}

// The getters ignore their index argument, as the shape holds a single set of values. They return
// references to members, which follow later changes and end with the shape.
const QUAD<float>& GUIShape::GetRelativ(std::uint32_t) const { return m_relativ; }
const QUAD<float>& GUIShape::GetAbsolut(std::uint32_t) const { return m_absolut; }
const float& GUIShape::GetRotation(std::uint32_t) const { return m_rotation; }
const Vector& GUIShape::GetRotCenter(std::uint32_t) const { return m_rotCenter; }
const bool& GUIShape::GetMoveRelativ(std::uint32_t) const { return m_moveRelativ; }
const bool& GUIShape::GetSizeRelativ(std::uint32_t) const { return m_sizeRelativ; }
const Vector& GUIShape::GetVerhParam(std::uint32_t) const { return m_verhParam; }
const bool& GUIShape::GetVerhParamUseMin(std::uint32_t) const { return m_verhParamUseMin; }
const Vector& GUIShape::GetVerhParamCenter(std::uint32_t) const { return m_verhParamCenter; }
const Vector& GUIShape::GetMinSizeRelativ(std::uint32_t) const { return m_minSizeRelativ; }
const Vector& GUIShape::GetMaxSizeRelativ(std::uint32_t) const { return m_maxSizeRelativ; }
const bool& GUIShape::GetRotateMod360(std::uint32_t) const { return m_rotateMod360; }

void GUIShape::SetRelativ(const QUAD<float>& quad)
{
    // Setting marks a change even when the new quad equals the old one.
    m_relativ = quad;
    m_changed = true;
}

void GUIShape::SetAbsolut(const QUAD<float>& quad)
{
    m_absolut = quad;
    m_changed = true;
}

void GUIShape::SetRotation(const float& degrees)
{
    m_rotation = degrees;
    m_changed = true;
}

void GUIShape::SetRotCenter(const Vector& center)
{
    m_rotCenter = center;
    m_changed = true;
}

void GUIShape::SetMoveRelativ(const bool& relative) { m_moveRelativ = relative; }
void GUIShape::SetSizeRelativ(const bool& relative) { m_sizeRelativ = relative; }

void GUIShape::SetVerhParam(const Vector& ratio)
{
    m_verhParam = ratio;
    m_changed = true;
}

void GUIShape::SetVerhParamUseMin(const bool& useMinimum) { m_verhParamUseMin = useMinimum; }

void GUIShape::SetVerhParamCenter(const Vector& center)
{
    m_verhParamCenter = center;
    m_changed = true;
}

void GUIShape::SetMinSizeRelativ(const Vector& minimum) { m_minSizeRelativ = minimum; }
void GUIShape::SetMaxSizeRelativ(const Vector& maximum) { m_maxSizeRelativ = maximum; }
void GUIShape::SetRotateMod360(const bool& modulo) { m_rotateMod360 = modulo; }

// The parent is still read by the size limits after out has been written, so out must not be the
// parent's own quad.
QUAD<float>& GUIShape::ComputeQuad(QUAD<float>& out, const QUAD<float>& parent) const
{
    // Works on copies, because ApplyRatio rewrites both quads and the stored shape must stay as
    // set.
    QUAD<float> relative = m_relativ;
    QUAD<float> absolute = m_absolut;
    // The result of ApplyRatio can be ignored: when it returns false it has left both quads
    // untouched, and the plain placement is used.
    if ((m_verhParam[0] > 0.0f || m_verhParam[1] > 0.0f) && !parent.IsPoint())
        ApplyRatio(m_verhParam, m_verhParamCenter, m_verhParamUseMin, parent, relative, absolute);

    out = parent.GetRelQuad(relative) + absolute;

    // A maximum at or above kLimitThreshold counts as no limit, and a minimum of 0 or less as
    // none, so shapes without limits skip the measuring.
    if (m_minSizeRelativ[0] > 0.0f || m_minSizeRelativ[1] > 0.0f || m_maxSizeRelativ[0] < kLimitThreshold ||
        m_maxSizeRelativ[1] < kLimitThreshold)
        ApplySizeLimits(m_minSizeRelativ, m_maxSizeRelativ, parent, out);

    // Rotation comes last: the limits measure a bounding box, which turning would enlarge. The
    // centre is relative to the finished quad, so it follows ratio and limits.
    if (m_rotation != 0.0f) {
        const Vector center = out.GetRelPoint(m_rotCenter);
        out.Transform(nullptr, m_rotation * kRadiansPerDegree, &center, nullptr);
    }
    return out;
}

void GUIShape::Move(const QUAD<float>& parent, const Vector& delta)
{
    if (m_moveRelativ) {
        // The parent's centre has the relative coordinates (0.5, 0.5), so what the shifted centre
        // has beyond that is the movement in relative units. In a 200 by 100 parent, a delta of
        // (20, 10) gives (0.6, 0.6) and thus a step of (0.1, 0.1).
        const Vector center = (parent.c0 + parent.c1 + parent.c2 + parent.c3) * 0.25f;
        const Vector step = parent.GetRelCoords(center + delta) - Vector(0.5f, 0.5f);
        for (Vector* corner : {&m_relativ.c0, &m_relativ.c1, &m_relativ.c2, &m_relativ.c3})
            *corner += step;
    } else {
        for (Vector* corner : {&m_absolut.c0, &m_absolut.c1, &m_absolut.c2, &m_absolut.c3})
            *corner += delta;
    }
    m_changed = true;
}

// Codes 0 to 3 name a corner, 4 to 7 the edge that starts at corner code - 4. Other codes change
// no corner but still raise the changed flag.
void GUIShape::Resize(const QUAD<float>& parent, const Vector& delta, int code, bool keepRectangular)
{
    m_changed = true;
    if (code < 0 || code > 7)
        return;
    // A reference, so the corner changes below go straight into the stored quad. Sizing has its
    // own flag, separate from the one Move uses.
    QUAD<float>& quad = m_sizeRelativ ? m_relativ : m_absolut;
    Vector d = delta;
    if (m_sizeRelativ) {
        const Vector center = (parent.c0 + parent.c1 + parent.c2 + parent.c3) * 0.25f;
        d = parent.GetRelCoords(center + delta) - Vector(0.5f, 0.5f);
    }
    Vector* corners[4] = {&quad.c0, &quad.c1, &quad.c2, &quad.c3};
    const auto addX = [&](int corner) { (*corners[corner])[0] += d[0]; };
    const auto addY = [&](int corner) { (*corners[corner])[1] += d[1]; };
    const auto add = [&](int corner) { *corners[corner] += d; };
    if (code < 4) {
        // A corner; its neighbours along the edges share one of its coordinates each.
        add(code);
        // Dragging corner 0 moves the y of corner 1 and the x of corner 3 along, which keeps the
        // edges upright.
        if (keepRectangular) {
            const int next = (code + 1) % 4;
            const int previous = (code + 3) % 4;
            // Corners 0 and 2 share y with the next corner, 1 and 3 share x with it.
            if (code % 2 == 0) {
                addY(next);
                addX(previous);
            } else {
                addX(next);
                addY(previous);
            }
        }
        return;
    }
    const int first = code - 4;
    // The modulo closes the ring: code 7 is the edge from corner 3 back to corner 0.
    const int second = (first + 1) % 4;
    if (!keepRectangular) {
        add(first);
        add(second);
    } else if (first % 2 == 0) {
        // Top and bottom edges move up and down.
        addY(first);
        addY(second);
    } else {
        // The side edges move left and right: code 5 changes the x of corners 1 and 2.
        addX(first);
        addX(second);
    }
}

void GUIShape::Interpolate(const GUIShape& from, const GUIShape& to, float t)
{
    // The shape may itself be one of the two sources, because each value is read before it is
    // overwritten. Keep that order when adding fields.
    m_relativ = Mix(from.GetRelativ(0), to.GetRelativ(0), t);
    m_absolut = Mix(from.GetAbsolut(0), to.GetAbsolut(0), t);
    m_rotCenter = Mix(from.GetRotCenter(0), to.GetRotCenter(0), t);
    m_minSizeRelativ = Mix(from.GetMinSizeRelativ(0), to.GetMinSizeRelativ(0), t);
    m_maxSizeRelativ = Mix(from.GetMaxSizeRelativ(0), to.GetMaxSizeRelativ(0), t);

    // Flags and ratio settings cannot be mixed sensibly, so they switch as a group, at t 0.5
    // already to the second shape.
    const GUIShape& discrete = t < 0.5f ? from : to;
    m_moveRelativ = discrete.GetMoveRelativ(0);
    m_sizeRelativ = discrete.GetSizeRelativ(0);
    m_verhParam = discrete.GetVerhParam(0);
    m_verhParamUseMin = discrete.GetVerhParamUseMin(0);
    m_verhParamCenter = discrete.GetVerhParamCenter(0);

    if (&from != &to)
        m_changed = true;

    // During a blend one shape asking for the shortest turn is enough; at t 1 the second shape's
    // own flag counts, so a finished blend carries its setting.
    const bool modulo = t == 1.0f ? to.GetRotateMod360(0) : (from.GetRotateMod360(0) || to.GetRotateMod360(0));
    const float fromRotation = from.GetRotation(0);
    const float toRotation = to.GetRotation(0);
    m_rotateMod360 = modulo;
    // From 350 to 10 at t 0.5 the shortest turn gives 360, the plain blend 180.
    m_rotation = modulo ? TurnShortest(fromRotation, toRotation, t) : fromRotation + (toRotation - fromRotation) * t;

    // The name changes just past the middle; at exactly 0.5 it is still the first shape's. It is
    // set only when it differs.
    const GUIShape& named = t > 0.5f ? to : from;
    if (&named != this && named.GetName() != GetName())
        SetName(named.GetName());
}

} // namespace Engine
