/*
 * Keeps a number within a range and shows it as the place of a knob window along a rail. The parts
 * are sub-windows found by name, so the names and the children must be there before ConnectParts
 * and PositionSlider have an effect. Knob drags, rail clicks, plus and minus clicks and held
 * cursor actions are turned into a number and end in SetValue, which clamps and snaps it, moves
 * the knob, emits the change signals and refreshes the label. PositionSlider maps value to knob
 * place, and onSliderMoved is its inverse.
 */
#include "engine/engine/gui/GUISlider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUIShape.h"
#include "engine/engine/gui/internal/GUIWidgetLoad.h"
#include "engine/engine/gui/internal/GUIWindowBuild.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"

namespace Engine {

namespace {

constexpr const wchar_t* kLoad = L"Engine::GUISlider::Load";
constexpr std::uint32_t kSlotPriority = 0x7FFFFFFFu;

using Vector = cml::vector2f;

float Length(const Vector& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1]); }

// The mean of the corners, which also holds for a rotated or skewed quad.
Vector Centre(const QUAD<float>& quad) { return (quad.c0 + quad.c1 + quad.c2 + quad.c3) * 0.25f; }

// Mean lengths of the top and bottom edges, and of the left and right edges.
float Width(const QUAD<float>& quad) { return (Length(quad.c1 - quad.c0) + Length(quad.c2 - quad.c3)) * 0.5f; }
float Height(const QUAD<float>& quad) { return (Length(quad.c3 - quad.c0) + Length(quad.c2 - quad.c1)) * 0.5f; }

// Within [0, 1]; what is no number counts as 0.
float Clamp01(float value)
{
    // A NaN fails both comparisons and falls through to the 0 at the end.
    if (value >= 1.0f)
        return 1.0f;
    if (value > 0.0f)
        return value;
    return 0.0f;
}

// The unit vector from a to b; an edge of no length points along the fallback.
Vector Unit(const Vector& a, const Vector& b, const Vector& fallback)
{
    const Vector d = b - a;
    const float length = Length(d);
    // The negated comparison catches a NaN length along with zero, and the second test catches a
    // length that overflowed to infinity; dividing by any of these would spoil the corner.
    if (!(length > 0.0f) || !std::isfinite(length))
        return fallback;
    return d / length;
}

} // namespace

GUISlider::GUISlider(GUISystem* system)
    : GUIWindow(system)
{
    SetType(GUIWindowType::SLIDER);
}

GUISlider::GUISlider(const GUISlider& source, bool withSubWindows)
    : GUIWindow(source.GetGUISystem())
{
    SetType(GUIWindowType::SLIDER);
    CopyFrom(source, withSubWindows);
}

GUISlider::~GUISlider()
{
    // The slots read the members: no part may reach them once destruction began.
    disconnect_all();
}

// Settings come first, then the window's own data and children, and the connections after that,
// because ConnectParts searches this slider's children and not the source's. The value is assigned
// directly, so copying emits no change signal.
void GUISlider::CopyFrom(const GUISlider& source, bool withSubWindows)
{
    if (&source == this)
        return;
    m_minusName = source.m_minusName;
    m_plusName = source.m_plusName;
    m_knobName = source.m_knobName;
    m_minimum = source.m_minimum;
    m_maximum = source.m_maximum;
    m_value = source.m_value;
    m_granularity = source.m_granularity;
    m_plusMinusStep = source.m_plusMinusStep;
    m_vertical = source.m_vertical;
    m_railName = source.m_railName;
    m_canChangeSize = source.m_canChangeSize;
    m_labelName = source.m_labelName;
    m_autoUpdateLabel = source.m_autoUpdateLabel;
    applyVlg(source, withSubWindows);
    ConnectParts();
    if (m_autoUpdateLabel)
        RefreshLabel();
    PositionSlider();
}

std::unique_ptr<Object> GUISlider::Clone() const
{
    return std::unique_ptr<Object>(new GUISlider(*this, false));
}

std::unique_ptr<GUIWindow> GUISlider::CloneWithSubWindows() const
{
    return std::unique_ptr<GUIWindow>(new GUISlider(*this, true));
}

// The prefab is applied first and the node's own data over it. The base Load is then told to skip
// the prefab, which would otherwise be applied a second time.
void GUISlider::Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope)
{
    const GUIWindowBuild::LoadScope build;
    GUIWidgetLoad::LogLoading(*this, kLoad, true);
    if (const Ptr pattern = GUIWidgetLoad::FindPrefab(*this, node, skipPrefab, prefabScope)) {
        // A prefab that is a slider brings its range, names and connections too; one of another
        // window type gives just the general window data.
        if (const auto* slider = dynamic_cast<const GUISlider*>(pattern.get()))
            CopyFrom(*slider, true);
        else
            applyVlg(*pattern, true);
    }
    GUIWindow::Load(node, true, nullptr);
    // Comes after the base Load because LoadParams looks the parts up among the sub-windows.
    if (const XML::Node* params = node.GetChild(L"SLIDER_PARAMS"))
        LoadParams(*params);
    if (m_autoUpdateLabel)
        RefreshLabel();
    GUIWidgetLoad::LogLoading(*this, kLoad, false);
}

void GUISlider::LoadParams(const XML::Node& params)
{
    params.GetAttribute(m_minusName, L"MINUS");
    params.GetAttribute(m_plusName, L"PLUS");
    params.GetAttribute(m_knobName, L"SLIDER");
    params.GetAttribute(m_railName, L"SLIDER_RAIL");
    // Needs the four names above. The label sends no signal to the slider, so its name can be read
    // afterwards.
    ConnectParts();
    params.GetAttribute(m_labelName, L"LABEL");
    params.GetAttribute(m_autoUpdateLabel, L"AUTO_UPDATE_LABEL");
    params.GetAttribute(m_maximum, L"MAX_VALUE");
    params.GetAttribute(m_minimum, L"MIN_VALUE");
    params.GetAttribute(m_value, L"ACT_VALUE");
    params.GetAttribute(m_canChangeSize, L"CAN_CHANGE_SLIDER_SIZE");
    params.GetAttribute(m_plusMinusStep, L"PLUS_MINUS_CHANGE");
    params.GetAttribute(m_granularity, L"GRANULARITY");
    params.GetAttribute(m_vertical, L"VERTICAL");
    // Read after "VERTICAL", so it wins when both are given; a false "HORIZONTAL" makes the slider
    // vertical.
    if (bool horizontal = false; params.GetAttribute(horizontal, L"HORIZONTAL"))
        m_vertical = !horizontal;
    // The place depends on range, value and direction, so this waits until all of them are read.
    PositionSlider();
}

// Parts are searched again on each use and no pointer to them is kept, so callers must expect null
// for an unnamed or absent part.
GUIWindow::Ptr GUISlider::FindPart(const std::wstring& name) const
{
    if (name.empty())
        return nullptr;
    return FindSubWindow(name);
}

void GUISlider::ConnectParts()
{
    const Ptr minus = FindPart(m_minusName);
    const Ptr plus = FindPart(m_plusName);
    const Ptr knob = FindPart(m_knobName);
    const Ptr rail = FindPart(m_railName);
    // Loaded or copied again: each part keeps one connection per slot.
    for (const Ptr& part : {minus, plus, knob, rail}) {
        if (part) {
            part->sigClick.disconnect(this);
            part->sigMoved.disconnect(this);
        }
    }
    if (minus)
        minus->sigClick.connect(this, &GUISlider::onPlusMinusClick, kSlotPriority);
    // One window may serve as both minus and plus. Connecting it twice would run the slot twice
    // for one click.
    if (plus && plus != minus)
        plus->sigClick.connect(this, &GUISlider::onPlusMinusClick, kSlotPriority);
    if (knob)
        knob->sigMoved.connect(this, &GUISlider::onSliderMoved, kSlotPriority);
    if (rail)
        rail->sigClick.connect(this, &GUISlider::onRailClick, kSlotPriority);
}

// Rounds to a multiple of the granularity, counted from 0 and not from the minimum. With
// granularity 5, 12 gives trunc(2.9) * 5 = 10 and 13 gives trunc(3.1) * 5 = 15. A granularity of 0
// or less turns snapping off.
float GUISlider::Snap(float v) const
{
    if (m_granularity > 0.0f)
        return std::trunc(v / m_granularity + 0.5f) * m_granularity;
    return v;
}

bool GUISlider::SetValue(const float& value)
{
    // The minimum is applied last, so it wins if the limits are crossed. A NaN fails the first
    // comparison and is replaced by the maximum.
    float v = value < m_maximum ? value : m_maximum;
    v = v > m_minimum ? v : m_minimum;
    v = Snap(v);
    // A change of at most 0.0001 counts as none: no signal, no knob movement. Callers whose knob
    // may already have been dragged therefore call PositionSlider themselves.
    if (!(std::fabs(v - m_value) > 1.0e-4f))
        return false;
    // Kept for the signal, since the member is replaced before listeners run. They see the new
    // value and the moved knob when they ask the slider.
    const float old = m_value;
    m_value = v;
    PositionSlider();
    signalChanged.emit(*this, v);
    signalChangedFromTo.emit(*this, v, old);
    if (m_autoUpdateLabel)
        RefreshLabel();
    return true;
}

void GUISlider::RefreshLabel()
{
    const Ptr label = GetLabelWindow();
    // A label whose options forbid text changes keeps its text.
    if (!label || !label->GetActualState().Options().GetCanChangeText(0))
        return;
    GUIText& text = label->GetText();
    const std::shared_ptr<LanguageText> format = MyEngine::Instance().GetTextManager()->GetText(text.GetTextId());
    text.SetText(format->Format(m_value), false);
}

void GUISlider::PositionSlider()
{
    const Ptr knob = FindPart(m_knobName);
    if (!knob)
        return;
    GUIShape& shape = knob->GetActualState().Shape();
    QUAD<float> quad = shape.GetRelativ(0);
    const Vector centre = Centre(quad);
    const float w = Width(quad);
    const float h = Height(quad);
    // Resets pixel offsets, such as those a drag can leave, so that the relative quad decides the
    // place.
    shape.SetAbsolut(QUAD<float>());
    // An empty range (or one beyond the floats) puts the knob at the start.
    float f = (m_value - m_minimum) / (m_maximum - m_minimum);
    if (!std::isfinite(f))
        f = 0.0f;
    // Starts from the present centre so that the coordinate across the slider's direction is
    // unchanged.
    Vector target = centre;
    if (m_vertical)
        target[1] = (1.0f - h) * f + h / 2.0f;
    else
        target[0] = (1.0f - w) * f + w / 2.0f;
    // A knob as large as its parent has no room to travel, so no place could stand for a value;
    // the middle of the range is taken, matching the 0.5 in onSliderMoved.
    if ((m_vertical ? h : w) >= 1.0f)
        m_value = (m_minimum + m_maximum) / 2.0f;
    // Shifting the four corners by one step keeps the knob's size, rotation and skew.
    const Vector step = target - centre;
    for (Vector* corner : {&quad.c0, &quad.c1, &quad.c2, &quad.c3})
        *corner += step;
    shape.SetRelativ(quad);
    SetDirty(true, false, false, false);
}

int GUISlider::onSliderMoved(GUIWindow* /*window*/, const cml::vector2f& /*movement*/)
{
    const Ptr knob = FindPart(m_knobName);
    const Ptr rail = FindPart(m_railName);
    if (!knob || !rail)
        return 0;
    const Vector at = rail->GetQuad().GetRelCoords(Centre(knob->GetQuad()));
    // This refers into the knob's own shape, which SetValue may rewrite through PositionSlider, so
    // both sizes are taken before that call.
    const QUAD<float>& relative = knob->GetActualState().Shape().GetRelativ(0);
    const float w = Width(relative);
    const float h = Height(relative);
    // Undoes the formula of PositionSlider: a centre at 0.3 with width 0.2 gives (0.3 - 0.1) / 0.8
    // = 0.25. Drags past an end are clamped to it.
    const float u = Clamp01(w >= 1.0f ? 0.5f : (at[0] - w / 2.0f) / (1.0f - w));
    const float v = Clamp01(h >= 1.0f ? 0.5f : (at[1] - h / 2.0f) / (1.0f - h));
    SetValue(Snap((m_maximum - m_minimum) * (m_vertical ? v : u) + m_minimum));
    // Needed even when SetValue reports no change: the drag has moved the knob, and this brings it
    // back to the snapped place.
    PositionSlider();
    return 0;
}

int GUISlider::onRailClick(GUIWindow* window, const CursorAction::Enumeration& action)
{
    if (action != CursorAction::ACTION1 || window == nullptr || window->GetName() != m_railName)
        return 0;
    window->UpdateCachedValues();
    const Vector at = window->GetState().pressPosition;
    // The press position serves as a share of the range: 0.75 along a range of 0 to 200 gives 150.
    SetValue(Snap(m_minimum + (m_maximum - m_minimum) * (m_vertical ? at[1] : at[0])));
    PositionSlider();
    return 0;
}

int GUISlider::onPlusMinusClick(GUIWindow* window, const CursorAction::Enumeration& action)
{
    if (action != CursorAction::ACTION1 || window == nullptr)
        return 0;
    float step = m_plusMinusStep;
    // A step smaller than the granularity could be snapped back and do nothing: with granularity
    // 5, 10 + 1 returns to 10. Raising the step to 5 gives 15.
    if (m_granularity > 0.0f)
        step = std::max(step, m_granularity);
    if (window->GetName() == m_minusName)
        SetValue(m_value - step);
    else if (window->GetName() == m_plusName)
        SetValue(m_value + step);
    return 0;
}

void GUISlider::onCursorHold(Cursor& cursor, const CursorAction::Enumeration& action,
                             GUICursorEventProcessed& processed)
{
    GUIWindow::onCursorHold(cursor, action, processed);
    const bool lower = action == CursorAction::ACTIONUP || action == CursorAction::ACTIONLEFT;
    const bool raise = action == CursorAction::ACTIONDOWN || action == CursorAction::ACTIONRIGHT;
    if (!lower && !raise)
        return;
    // Added before the strength is tested, so a direction action without strength is marked here
    // as well.
    processed.Add(GetSharedThis(), true);
    const float a = std::fabs(cursor.GetTimeScaledActionValue(action));
    // A hold of no strength gives no direction either.
    if (!(a > 0.0f))
        return;
    const float c = lower ? a : -a;
    // With a granularity, c / a is 1 or -1, so one call moves a single step whatever the strength.
    // Without one, the strength is a share of the maximum: 0.01 with a maximum of 200 moves the
    // value by 2.
    const float d = m_granularity > 0.0f ? (c / a) * m_granularity : m_maximum * c;
    SetValue(m_value - d);
}

void GUISlider::SetSliderSize(const float& size)
{
    const Ptr knob = FindPart(m_knobName);
    if (!knob || !m_canChangeSize)
        return;
    // The lower bound keeps the edge from shrinking to nothing, which would lose its direction for
    // the next resize. A NaN fails both comparisons and also gives 0.001.
    const float s = size >= 1.0f ? 1.0f : (size > 0.001f ? size : 0.001f);
    GUIShape& shape = knob->GetActualState().Shape();
    QUAD<float> quad = shape.GetRelativ(0);
    if (m_vertical) {
        const Vector down(0.0f, 1.0f);
        // The corners c0 and c1 stay fixed while the opposite ones move along their edges. With c0
        // at (0, 0.2), c3 at (0, 0.6) and a size of 0.25, c3 moves to (0, 0.45).
        quad.c3 = quad.c0 + s * Unit(quad.c0, quad.c3, down);
        quad.c2 = quad.c1 + s * Unit(quad.c1, quad.c2, down);
    } else {
        const Vector right(1.0f, 0.0f);
        quad.c1 = quad.c0 + s * Unit(quad.c0, quad.c1, right);
        quad.c2 = quad.c3 + s * Unit(quad.c3, quad.c2, right);
    }
    shape.SetRelativ(quad);
    // The travel depends on the knob's size, so the same value now belongs to another place.
    PositionSlider();
}

GUIWindow::Ptr GUISlider::GetLabelWindow() const { return FindPart(m_labelName); }

void GUISlider::RemoveAllSubWindows(bool keepOwnParts)
{
    // The part names stay set after a full removal. New children with those names are found again
    // by lookups, but their signals arrive only once ConnectParts has run.
    if (!keepOwnParts) {
        GUIWindow::RemoveAllSubWindows(false);
        return;
    }
    for (const Ptr& child : GetSubWindows()) {
        const std::wstring& name = child->GetName();
        if (name != m_minusName && name != m_plusName && name != m_knobName && name != m_railName &&
            name != m_labelName)
            RemoveSubWindow(child);
    }
}

} // namespace Engine
