/*
 * Shows a tool tip for a target window after a wait, fills it from that window's parameter set and
 * places it by the cursor. SetTarget and onParamEnabled arm the countdown, Update runs it down and
 * then calls Place and SetShown, and OnCursorMoved can hide the tip or restart the wait. This
 * state is guarded by m_lock, while blends, signals and window work run on copied values after it
 * is released. Place uses two change counters to notice a target or cursor update that arrived
 * while it worked.
 */
#include "engine/engine/gui/GUIToolTip.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIToolTippParam.h"
#include "engine/engine/gui/internal/GUIWidgetLoad.h"

namespace Engine {

namespace {

constexpr const wchar_t* kLoad = L"Engine::GUIToolTip::Load";

// Two numbers; a single one serves both.
void ReadPair(const XML::Node& node, const wchar_t* key, cml::vector2f& pair)
{
    std::array<float, 2> values{};
    if (node.GetFloatValues(key, values, false))
        pair = cml::vector2f(values[0], values[1]);
}

AnimGoalRequest MakeRequest(const wchar_t* goal)
{
    return AnimGoalRequest(goal, 1.0f, 0.0f, DelayDelType::DEL_ALL, false);
}

} // namespace

GUIToolTip::GUIToolTip(GUISystem* system)
    : GUIWindow(system)
    , m_onRequest(MakeRequest(L"ANI_ON"))
    , m_offRequest(MakeRequest(L"ANI_OFF"))
{
    SetType(GUIWindowType::TOOLTIP);
    if (system != nullptr)
        system->AddToolTip(this);
}

GUIToolTip::GUIToolTip(const GUIToolTip& source)
    : GUIWindow(source.GetGUISystem())
    , SigSlot::has_slots()
{
    SetType(GUIWindowType::TOOLTIP);
    if (GUISystem* system = GetGUISystem())
        system->AddToolTip(this);
    CopyFrom(source, false);
}

GUIToolTip::~GUIToolTip()
{
    if (GUISystem* system = GetGUISystem())
        system->RemoveToolTip(this);
    // No slot of this tool tip may run from here on.
    disconnect_all();
}

std::unique_ptr<Object> GUIToolTip::Clone() const { return std::unique_ptr<Object>(new GUIToolTip(*this)); }

std::unique_ptr<GUIWindow> GUIToolTip::CloneWithSubWindows() const
{
    return std::unique_ptr<GUIWindow>(new GUIToolTip(*this));
}

void GUIToolTip::CopyFrom(const GUIToolTip& source, bool withSubWindows)
{
    // Copying onto itself would try to take the same mutex twice below.
    if (&source == this)
        return;
    applyVlg(source, withSubWindows);
    // Taking both locks in one step lets two tool tips copy from each other at once without
    // blocking for good. The target and its armed state are not copied.
    const std::scoped_lock lock(m_lock, source.m_lock);
    m_needsSetup = true;
    m_needsPlacement = true;
    // The counters are raised so that a Place running meanwhile does not clear the two flags just
    // set.
    ++m_targetChanges;
    ++m_cursorMoves;
    m_toolTipId = source.m_toolTipId;
    m_remaining = source.m_remaining;
    m_wait = source.m_wait;
    m_waitTimer = source.m_waitTimer;
    m_canFitText = source.m_canFitText;
    m_onRequest = source.m_onRequest;
    m_offRequest = source.m_offRequest;
    m_enabled = source.m_enabled;
    m_posOffset = source.m_posOffset;
    m_posOffsetFallback = source.m_posOffsetFallback;
    m_sizeOffset = source.m_sizeOffset;
    m_defaultSizeAbsolut = source.m_defaultSizeAbsolut;
    m_defaultSizeRelativ = source.m_defaultSizeRelativ;
    m_anchor = source.m_anchor;
    m_anchorFallback = source.m_anchorFallback;
    m_cursor = source.m_cursor;
    m_startPoint = source.m_startPoint;
    m_maxMoveDistance = source.m_maxMoveDistance;
    m_shown = source.m_shown;
    m_changePosAndSize = source.m_changePosAndSize;
}

void GUIToolTip::SetGUISystem(GUISystem* system)
{
    GUISystem* old = GetGUISystem();
    if (old != nullptr && old != system)
        old->RemoveToolTip(this);
    GUIWindow::SetGUISystem(system);
    if (system != nullptr)
        system->AddToolTip(this);
}

void GUIToolTip::DetachGUISystem(GUISystem* system)
{
    if (GUISystem* old = GetGUISystem())
        old->RemoveToolTip(this);
    GUIWindow::DetachGUISystem(system);
    // The base class decides whether a system remains; if one does, the tool tip goes back on its
    // list.
    if (GUISystem* now = GetGUISystem())
        now->AddToolTip(this);
}

void GUIToolTip::Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope)
{
    GUIWidgetLoad::LogLoading(*this, kLoad, true);
    if (const Ptr pattern = GUIWidgetLoad::FindPrefab(*this, node, skipPrefab, prefabScope)) {
        // A tool-tip prefab brings its wait time, anchors and requests too; another window type
        // can give only the general window part.
        if (const auto* tip = dynamic_cast<const GUIToolTip*>(pattern.get()))
            CopyFrom(*tip, true);
        else
            applyVlg(*pattern, true);
    }
    // The prefab is already applied, so the base class is told to skip it. Loading after it lets
    // the node's own values win.
    GUIWindow::Load(node, true, nullptr);

    if (const XML::Node* params = node.GetChild(L"TOOLTIP_PARAMS")) {
        const std::lock_guard lock(m_lock);
        params->GetAttribute(m_toolTipId, L"TOOLTIP_ID");
        params->GetAttribute(m_waitTimer, L"WAITTIMER");
        params->GetAttribute(m_maxMoveDistance, L"MAX_MOVE_DISTANCE");
        params->GetAttribute(m_changePosAndSize, L"CHANGE_POS_AND_SIZE");
        ReadPair(*params, L"SIZE_OFFSET_ABSOLUT", m_sizeOffset);
        params->GetAttribute(m_canFitText, L"CAN_FIT_TEXT");
        ReadPair(*params, L"POS_OFFSET_ABSOLUT", m_posOffset);
        // The fallback first follows the main offset and then its own key, so without that key
        // both are equal. A fallback that came from a prefab is replaced as well.
        m_posOffsetFallback = m_posOffset;
        ReadPair(*params, L"POS_OFFSET_ABSOLUT_AUSWEICH", m_posOffsetFallback);
        ReadPair(*params, L"ANCHOR_RELATIV", m_anchor);
        m_anchorFallback = m_anchor;
        ReadPair(*params, L"ANCHOR_RELATIV_AUSWEICH", m_anchorFallback);
        ReadPair(*params, L"DEFAULT_SIZE_RELATIV", m_defaultSizeRelativ);
        ReadPair(*params, L"DEFAULT_SIZE_ABSOLUT", m_defaultSizeAbsolut);
        params->GetAttribute(m_enabled, L"ENABLED");
        if (const XML::Node* on = params->GetChild(L"BLENDGOAL_ON"))
            m_onRequest = AnimGoalRequest(*on);
        if (const XML::Node* off = params->GetChild(L"BLENDGOAL_OFF"))
            m_offRequest = AnimGoalRequest(*off);
    }
    GUIWidgetLoad::LogLoading(*this, kLoad, false);
}

GUIToolTippParam* GUIToolTip::ServedParam(const GUIWindow& window, std::uint32_t id)
{
    // The window owns its parameter sets as changeable objects; the finder only hands them out
    // read-only.
    auto* param = const_cast<GUIToolTippParam*>(window.FindToolTipParam(id));
    return param != nullptr && param->GetToolTipId() == id ? param : nullptr;
}

// The snapshot is taken without m_lock, so Arm can decide under the lock without calling into the
// parameter set.
GUIToolTip::ParamState GUIToolTip::ReadParam(const GUIToolTippParam* param)
{
    if (param == nullptr)
        return {};
    return {true, param->IsEnabled(), param->GetWaitTime()};
}

// Needs m_lock held and m_target already current. A wait time of 0 or more from the set of an
// armed tip replaces the tool tip's own: with m_waitTimer at 1.0, a set's 0.5 gives 0.5, while -1
// gives 1.0. Restarting the countdown is left to the caller.
void GUIToolTip::Arm(const ParamState& param)
{
    m_armed = m_target && param.served && param.enabled && m_enabled;
    m_wait = m_armed && param.waitTime >= 0.0 ? param.waitTime : m_waitTimer;
}

// Needs m_lock held. Flips the state and hands out the matching request, which the caller blends
// to after unlocking; false means nothing changed and no blend is due.
bool GUIToolTip::TakeShown(bool show, AnimGoalRequest& request)
{
    if (show == m_shown)
        return false;
    m_shown = show;
    // The window clears the request's delete type: the stored one stays as loaded.
    request = show ? m_onRequest : m_offRequest;
    if (show)
        m_startPoint = m_cursor;
    return true;
}

// Works in two locked parts: the first hides the tip and notes the old target, the second installs
// the new one. Between them, without the lock, the enable signal moves from the old parameter set
// to the new.
void GUIToolTip::SetTarget(const std::shared_ptr<GUIWindow>& window)
{
    std::shared_ptr<GUIWindow> old;
    std::uint32_t id = 0;
    AnimGoalRequest hide;
    bool hiding = false;
    {
        const std::lock_guard lock(m_lock);
        old = m_target;
        id = m_toolTipId;
        hiding = TakeShown(false, hide);
    }
    if (hiding)
        BlendToAnimGoal(hide);
    if (old) {
        if (auto* oldParam = const_cast<GUIToolTippParam*>(old->FindToolTipParam(id)))
            oldParam->SignalEnableChanged.disconnect(this);
    }
    GUIToolTippParam* param = window ? ServedParam(*window, id) : nullptr;
    if (param != nullptr)
        param->SignalEnableChanged.connect(this, &GUIToolTip::onParamEnabled, kPriority);
    const ParamState state = ReadParam(param);

    std::shared_ptr<GUIWindow> target;
    bool armed = false;
    {
        const std::lock_guard lock(m_lock);
        // A window without a set for this id is not kept as target. Arm reads m_target, so it has
        // to follow this step.
        if (param != nullptr)
            m_target = window;
        else
            m_target.reset();
        Arm(state);
        armed = m_armed;
        // An armed tip starts its full wait. Otherwise it is hidden once more, since another call
        // may have shown it between the two locked parts.
        if (armed)
            m_remaining = m_wait;
        else
            hiding = TakeShown(false, hide);
        m_startPoint = m_cursor;
        m_needsSetup = true;
        ++m_targetChanges;
        target = m_target;
    }
    if (armed)
        signalTarget.emit(this, target.get());
    else if (hiding)
        BlendToAnimGoal(hide);
}

void GUIToolTip::OnCursorMoved(const cml::vector2f& position)
{
    AnimGoalRequest hide;
    bool hiding = false;
    {
        const std::lock_guard lock(m_lock);
        m_cursor = position;
        // A negative distance switches the check off. With 10 allowed and a start at (100, 100),
        // the cursor at (106, 108) is exactly 10 away and passes; (107, 108) is about 10.6 away
        // and does not.
        if (m_maxMoveDistance >= 0.0f) {
            const cml::vector2f away = m_cursor - m_startPoint;
            if (std::hypot(away[0], away[1]) > m_maxMoveDistance) {
                // A visible tip hides. A hidden one restarts its wait on each move beyond the
                // distance, so it appears after a full wait without such a move; this also revives
                // a countdown that had run out.
                if (m_shown)
                    hiding = TakeShown(false, hide);
                else
                    m_remaining = m_wait;
            }
        }
        m_needsPlacement = true;
        ++m_cursorMoves;
    }
    if (hiding)
        BlendToAnimGoal(hide);
}

void GUIToolTip::Update(const TimeMeasure& timer, const bool& parentShown)
{
    Place();
    bool elapsed = false;
    {
        const std::lock_guard lock(m_lock);
        // Once below zero the countdown stops, so the tip is shown once per wait. A wait of 0.5
        // with steps of 0.2 runs 0.3, 0.1, -0.1 and shows in the third update.
        if (m_target && m_armed && m_remaining >= 0.0) {
            const double step = timer.GetDelta();
            // A NaN step would make the comparisons false, and the tip would not show until the
            // wait is restarted.
            if (std::isfinite(step))
                m_remaining -= step;
            elapsed = m_remaining < 0.0;
        }
    }
    if (elapsed) {
        // The Place above may have run while time was still left and so skipped the content; this
        // one fills and positions the tip before it blends on.
        Place();
        SetShown(true);
    }
    GUIWindow::Update(timer, parentShown);
}

void GUIToolTip::SetShown(const bool& show)
{
    AnimGoalRequest request;
    bool changed = false;
    {
        const std::lock_guard lock(m_lock);
        changed = TakeShown(show, request);
    }
    if (changed)
        BlendToAnimGoal(request);
}

// Enabling restarts the full wait rather than showing at once. Disabling disarms and hides but
// keeps the target, so a later enable can arm it again. A disabled tool tip takes the second way
// whatever the set reports.
int GUIToolTip::onParamEnabled(GUIWindow* /*window*/, const bool& enabled)
{
    std::shared_ptr<GUIWindow> target;
    std::uint32_t id = 0;
    bool tipEnabled = false;
    {
        const std::lock_guard lock(m_lock);
        target = m_target;
        id = m_toolTipId;
        tipEnabled = m_enabled;
    }
    if (enabled && tipEnabled) {
        const ParamState state = ReadParam(target ? ServedParam(*target, id) : nullptr);
        const std::lock_guard lock(m_lock);
        Arm(state);
        m_remaining = m_wait;
        return 0;
    }
    AnimGoalRequest hide;
    bool hiding = false;
    {
        const std::lock_guard lock(m_lock);
        m_armed = false;
        hiding = TakeShown(false, hide);
    }
    if (hiding)
        BlendToAnimGoal(hide);
    return 0;
}

QUAD<float> GUIToolTip::ParentQuadOf() const
{
    if (const GUIWindow* parent = GetParent())
        return CalcQuad(*parent, false);
    return GetGUISystem() != nullptr ? GetGUISystem()->GetScreenQuad() : QUAD<float>();
}

// Moves the box so that its anchor point lands on the cursor plus offset. A box from (0, 0) to
// (200, 100) with anchor (0.5, 1), cursor (300, 300) and offset (0, -10) has its point at (100,
// 100), so it shifts by (200, 190) and its bottom centre ends at (300, 290).
void GUIToolTip::PlaceAt(const cml::vector2f& cursor, const cml::vector2f& anchor, const cml::vector2f& offset)
{
    const RECTANGLE<float> box = CalcQuad(*this, false).GetBoundingRect();
    const cml::vector2f point(box.L + (box.R - box.L) * anchor[0], box.T + (box.B - box.T) * anchor[1]);
    const cml::vector2f shift = cursor - point + offset;
    // Offsets or anchors of no finite size from a file would carry the tool tip off every screen.
    if (!std::isfinite(shift[0]) || !std::isfinite(shift[1]))
        return;
    GetActualState().Shape().Move(ParentQuadOf(), shift);
    ApplyActualChanges();
}

void GUIToolTip::KeepInside(const Placement& placement, const cml::vector2f& shift)
{
    if ((shift[0] == 0.0f && shift[1] == 0.0f) || !std::isfinite(shift[0]) || !std::isfinite(shift[1]))
        return;
    // With a separate fallback the shift only tells which axes stick out, not how far to move: for
    // (-30, 0) the x axis takes the fallback anchor and offset and y keeps its own.
    if (placement.anchor != placement.anchorFallback || placement.posOffset != placement.posOffsetFallback) {
        // The fallback only on the axes that stick out; the other axis keeps its own anchor.
        const cml::vector2f anchor(shift[0] != 0.0f ? placement.anchorFallback[0] : placement.anchor[0],
                                   shift[1] != 0.0f ? placement.anchorFallback[1] : placement.anchor[1]);
        const cml::vector2f offset(shift[0] != 0.0f ? placement.posOffsetFallback[0] : placement.posOffset[0],
                                   shift[1] != 0.0f ? placement.posOffsetFallback[1] : placement.posOffset[1]);
        PlaceAt(placement.cursor, anchor, offset);
    } else {
        GetActualState().Shape().Move(ParentQuadOf(), shift);
        ApplyActualChanges();
    }
}

void GUIToolTip::Place()
{
    // The members this placement reads, copied under the lock; the window work runs without it.
    std::shared_ptr<GUIWindow> target;
    std::uint32_t id = 0;
    double remaining = 0.0;
    bool needsSetup = false;
    bool needsPlacement = false;
    bool changePosAndSize = false;
    bool canFitText = false;
    cml::vector2f defaultSizeRelativ;
    cml::vector2f defaultSizeAbsolut;
    cml::vector2f sizeOffset;
    Placement placement;
    std::uint32_t targetChanges = 0;
    std::uint32_t cursorMoves = 0;
    {
        const std::lock_guard lock(m_lock);
        target = m_target;
        id = m_toolTipId;
        remaining = m_remaining;
        needsSetup = m_needsSetup;
        needsPlacement = m_needsPlacement;
        changePosAndSize = m_changePosAndSize;
        canFitText = m_canFitText;
        defaultSizeRelativ = m_defaultSizeRelativ;
        defaultSizeAbsolut = m_defaultSizeAbsolut;
        sizeOffset = m_sizeOffset;
        placement = {m_cursor, m_anchor, m_anchorFallback, m_posOffset, m_posOffsetFallback};
        targetChanges = m_targetChanges;
        cursorMoves = m_cursorMoves;
    }

    bool setUp = false;
    GUIToolTippParam* served = target ? ServedParam(*target, id) : nullptr;
    // Content waits until the countdown has ended. The enabled state is asked again because it may
    // have changed since arming.
    if (served != nullptr && served->IsEnabled() && remaining <= 0.0) {
        const GUIToolTippParam& param = *served;
        GUIShape& shape = GetActualState().Shape();
        if (needsSetup && changePosAndSize) {
            const cml::vector2f& relativ = param.GetDefaultSizeRelativ();
            const cml::vector2f& absolut = param.GetDefaultSizeAbsolut();
            // A negative number in the set means the tool tip's own default, per axis: (-1, 0.2)
            // with a default of (0.1, 0.1) gives 0.1 by 0.2. The box starts at the origin, since
            // PlaceAt moves it afterwards.
            shape.SetRelativ(QUAD<float>(RECTANGLE<float>(0.0f, 0.0f,
                                                          relativ[0] >= 0.0f ? relativ[0] : defaultSizeRelativ[0],
                                                          relativ[1] >= 0.0f ? relativ[1] : defaultSizeRelativ[1])));
            shape.SetAbsolut(QUAD<float>(RECTANGLE<float>(0.0f, 0.0f,
                                                          absolut[0] >= 0.0f ? absolut[0] : defaultSizeAbsolut[0],
                                                          absolut[1] >= 0.0f ? absolut[1] : defaultSizeAbsolut[1])));
            ApplyActualChanges();
            needsPlacement = true;
        }
        if (needsSetup)
            GetActualState().Layer(GUIAnimKind::BACKGROUND).SetAnimation(param.GetAnimation());

        // Asked on each pass after the wait, not only at setup, so a text changed by the set or by
        // a signalText listener shows up while the tip is visible.
        std::wstring text = param.GetText();
        signalText.emit(this, target.get(), *served, text);
        // Compared before SetText stores the new one; refitting only on a difference spares the
        // resize in the other passes.
        const bool textChanged = text != GetText().GetText();
        GetText().SetText(text, false);
        if ((textChanged || needsSetup) && changePosAndSize && param.IsFitText() && canFitText) {
            FitShapeToText();
            shape.Resize(ParentQuadOf(), sizeOffset, 2, true);
            ApplyActualChanges();
            needsPlacement = true;
        }
        setUp = true;
    }

    const bool placing = needsPlacement && changePosAndSize;
    if (placing) {
        PlaceAt(placement.cursor, placement.anchor, placement.posOffset);
        const RECTANGLE<float> screen =
            (GetGUISystem() != nullptr ? GetGUISystem()->GetScreenQuad() : QUAD<float>()).GetBoundingRect();
        // Right and bottom come first: a right edge at 1950 on a screen ending at 1920 gives -30,
        // one at 1900 gives min(20, 0) = 0.
        const cml::vector2f bottomRight = CalcQuad(*this, false).GetRelPoint(cml::vector2f(1.0f, 1.0f));
        KeepInside(placement,
                   cml::vector2f(std::min(screen.R - bottomRight[0], 0.0f), std::min(screen.B - bottomRight[1], 0.0f)));
        // Measured anew because the first correction may have moved the tip. With plain shifts, a
        // tip larger than the screen therefore ends with its top left corner visible.
        const cml::vector2f topLeft = CalcQuad(*this, false).GetRelPoint(cml::vector2f(0.0f, 0.0f));
        KeepInside(placement,
                   cml::vector2f(-std::min(topLeft[0] - screen.L, 0.0f), -std::min(topLeft[1] - screen.T, 0.0f)));
    }

    const std::lock_guard lock(m_lock);
    // A new target or cursor position that came meanwhile is served by the next placement.
    if (setUp && m_targetChanges == targetChanges)
        m_needsSetup = false;
    // When position changes are switched off, a placement that was needed stays noted for a later
    // pass.
    if (m_cursorMoves == cursorMoves && m_targetChanges == targetChanges) {
        if (placing)
            m_needsPlacement = false;
        else if (needsPlacement)
            m_needsPlacement = true;
    }
}

} // namespace Engine
