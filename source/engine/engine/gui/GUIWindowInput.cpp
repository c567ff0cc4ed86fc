// The window's side of the cursor traffic: presses, clicks, drags and resizes, the walks up to
// the ancestors, bringing a window to the front and the candidates for input navigation.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine/foundation/GEOM.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUIInputCandidate.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/internal/GUIWindowInternal.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/rendering/FFD_Mover.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/ISoundCue.h"

namespace Engine {

namespace {

// The outline turns one way only, and every corner of the quad lies on its inner side of each
// edge (on an edge counts as inside).
bool LiesInsideConvex(const QUAD<float>& quad, const std::vector<cml::vector2f>& outline)
{
    // Fewer than three points enclose nothing, so an empty clip sends the caller to the general
    // clipping path.
    const std::size_t n = outline.size();
    if (n < 3)
        return false;
    const auto cross = [](const cml::vector2f& a, const cml::vector2f& b) { return a[0] * b[1] - a[1] * b[0]; };
    float turn = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const cml::vector2f edge = outline[(i + 1) % n] - outline[i];
        // The sign of this product is the direction of the turn. The square (0, 0), (10, 0), (10,
        // 10), (0, 10) gives 100 at each corner.
        const float c = cross(edge, outline[(i + 2) % n] - outline[(i + 1) % n]);
        // A straight or doubled point does not turn, so it says nothing about the direction.
        if (c == 0.0f)
            continue;
        // The first real turn fixes the direction; a later one the other way means a dent, where
        // the edge test below would not hold.
        if (turn == 0.0f)
            turn = c;
        else if ((c > 0.0f) != (turn > 0.0f))
            return false;
    }
    // Zero here means that the points lie on one line, without an inner side.
    if (turn == 0.0f || !std::isfinite(turn))
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const cml::vector2f& from = outline[i];
        const cml::vector2f edge = outline[(i + 1) % n] - from;
        for (const cml::vector2f* corner : {&quad.c0, &quad.c1, &quad.c2, &quad.c3}) {
            const float side = cross(edge, *corner - from);
            // For the edge (0, 0) to (10, 0) of that square, the corner (5, 5) gives 50 and is
            // inside, (5, -1) gives -10 and is outside. A value that is not finite counts as
            // outside, which costs the caller a clipping but never skips one.
            if (!std::isfinite(side) || (turn > 0.0f ? side < 0.0f : side > 0.0f))
                return false;
        }
    }
    return true;
}

bool Has(std::int32_t flags, std::int32_t flag) { return (flags & flag) != 0; }

// The click settings of the window's GUI system; a window without one uses the defaults.
struct ClickSettings {
    // A press must be shorter than this to count as a click, unless useClickTimer is off.
    float clickTimer = GUISystem::kDefaultClickTimer;
    bool useClickTimer = true;
};

ClickSettings ClickSettingsOf(const GUISystem* system)
{
    if (system == nullptr)
        return {};
    return {system->GetClickTimer(), system->GetUseClickTimer()};
}

// Started and not kept; an empty name or a missing sound back-end plays nothing.
std::weak_ptr<ISoundCue> PlaySound(const std::wstring& cue)
{
    if (cue.empty())
        return {};
    try {
        return MyEngine::Instance().GetSound()->PlayCue(cue, 0.0f, SoundVector{}, 0);
    } catch (const error&) {
        // The empty handle reads as expired, so a drag whose move sound failed tries again at its
        // next step.
        return {};
    }
}

bool IsClickAction(const CursorAction::Enumeration& action)
{
    return action == CursorAction::ACTION1 || action == CursorAction::ACTION2;
}

// Guards the per-action arrays of the window state: an action outside them still reaches the
// signals but leaves no press state.
bool IsStateAction(const CursorAction::Enumeration& action)
{
    return action >= 0 && static_cast<std::size_t>(action) < GUIWindowState::kActionCount;
}

} // namespace

// Refuses while ACTION1 holds a grab on a window that can be moved or sized, so that a drag in
// progress keeps its focus.
bool GUIWindow::CanLoseFocus() const
{
    const GUIOptions& options = m_actual.Options();
    const bool grabbed = m_state.pressed[CursorAction::ACTION1] && m_state.sizerHit != GUIWindowState::kOutside;
    return !(grabbed && (options.GetMouseMove(0) || options.GetMouseSize(0)));
}

// Moves the child to the end of both lists, then climbs to the root, where the GUI system takes
// over.
void GUIWindow::BringToFront(GUIWindow* child)
{
    if (child != nullptr) {
        bool moved = false;
        {
            // Held for the reordering alone; the change mark and the climb to the parent run after
            // it is released.
            const ChildLock lock(m_childLock, true);
            for (WindowList* list : {&m_drawList, &m_inputList}) {
                const auto found = std::find_if(list->begin(), list->end(),
                                                [child](const Ptr& entry) { return entry.get() == child; });
                if (found == list->end() || found + 1 == list->end())
                    continue;
                // The others keep their order: moving B in A, B, C, D gives A, C, D, B.
                std::rotate(found, found + 1, list->end());
                moved = true;
            }
        }
        if (moved)
            MarkGUIChanged();
    }
    const bool canBringToFront = m_actual.Options().GetCanBringToFront(0);
    if (m_parent != nullptr)
        m_parent->BringToFront(canBringToFront ? this : nullptr);
    else if (canBringToFront && m_guiSystem != nullptr)
        m_guiSystem->BringToFront(GetSharedThis());
}

void GUIWindow::onCursorStartDBL(Cursor& cursor, const CursorAction::Enumeration& action,
                                 GUICursorEventProcessed& processed)
{
    // The press was taken further down the walk; this window just records that it saw it and keeps
    // its state.
    if (processed.IsProcessed()) {
        processed.Add(GetSharedThis(), false);
        return;
    }
    // A double press is claimed before the signals go out, whether or not a slot reacts to it.
    processed.Add(GetSharedThis(), true);
    sigCursorStartDBL.emit(this, cursor, action, processed);
    if (IsClickAction(action)) {
        bool allowed = true;
        // The GUI system's slots are asked first and can veto the window's own signal through
        // allowed.
        if (m_guiSystem != nullptr)
            m_guiSystem->sigDoubleClick.emit(this, action, allowed);
        if (allowed)
            sigDoubleClick.emit(this, action);
    }
    if (IsStateAction(action)) {
        m_state.pressed[action] = true;
        m_state.pressTime[action] = 0.0f;
    }
    // Disarmed so that releasing the second press does not count as one more click.
    if (IsClickAction(action))
        m_state.clickArmed[action] = false;
    // Without a grab code onCursorMove does nothing, so a double press never starts a drag.
    m_state.sizerHit = GUIWindowState::kOutside;
}

void GUIWindow::onCursorStart(Cursor& cursor, const CursorAction::Enumeration& action,
                              GUICursorEventProcessed& processed)
{
    if (processed.IsProcessed()) {
        processed.Add(GetSharedThis(), false);
        return;
    }
    if (IsStateAction(action)) {
        m_state.pressed[action] = true;
        m_state.pressTime[action] = 0.0f;
    }
    const GUIOptions& options = m_actual.Options();
    const cml::vector2f at = cursor.GetPosition();
    const QUAD<float> quad = GetQuad();
    // Kept relative to the quad, so onCursorMove can find the grabbed point again after the window
    // has moved or changed size. A press at (25, 10) in a 100 by 40 window at the origin is stored
    // as (0.25, 0.25).
    m_state.pressPosition = quad.GetRelCoords(at);
    const float margin = options.GetMaxSizerDistRel(0);
    std::int32_t code = QUAD<float>::ClassifyRelPoint(m_state.pressPosition, margin, margin);
    // A small relative margin on a large window still grabs the rim within MAX_SIZER_DIST
    // pixels, and a press just outside can grab an edge.
    if (code == kHitInside || code == kHitOutside) {
        const float distance = options.GetMaxSizerDist(0);
        code = quad.HitTest(at, distance, distance);
    }
    m_state.sizerHit = code;

    bool consumed = false;
    if (action == CursorAction::ACTION1) {
        // A movable window claims the press wherever it was grabbed; one that can just be sized
        // leaves a press on its inside to its ancestors.
        consumed = (options.GetMouseSize(0) && code != kHitInside) || options.GetMouseMove(0);
        if (consumed && m_ffd.IsActive() && options.GetUseFFD(0))
            m_ffd.GetMover()->GrabAt(at, options.GetFFDMassMultiplier(0));
        // onCursorStop reads this array by action, so places 0 and 1 must match the values of
        // ACTION1 and ACTION2.
        m_state.clickArmed[0] = true;
    } else if (action == CursorAction::ACTION2) {
        m_state.clickArmed[1] = true;
    }
    processed.Add(GetSharedThis(), consumed);
    sigCursorStart.emit(this, cursor, action, processed);
}

// Does not claim the hold itself; once another window or a slot has claimed it, the windows
// further up neither record nor signal it.
void GUIWindow::onCursorHold(Cursor& cursor, const CursorAction::Enumeration& action,
                             GUICursorEventProcessed& processed)
{
    if (processed.IsProcessed())
        return;
    processed.Add(GetSharedThis(), false);
    sigCursorHold.emit(this, cursor, action, processed);
}

// Ends the press and decides whether it was a click; the result is what CursorStopToParents hands
// back for the window it started from.
bool GUIWindow::onCursorStop(Cursor& cursor, const CursorAction::Enumeration& action,
                             GUICursorEventProcessed& processed, bool releasedOver)
{
    const GUIOptions& options = m_actual.Options();
    if (processed.IsProcessed()) {
        processed.Add(GetSharedThis(), false);
        // The press ends here too: a window below that took the release (a button on a
        // draggable panel) must not leave this window holding its grab, or it would follow the
        // cursor after the button is let go.
        if (IsStateAction(action)) {
            m_state.pressed[action] = false;
            m_state.releaseTime[action] = 0.0f;
        }
        m_state.sizerHit = GUIWindowState::kOutside;
        if (action == CursorAction::ACTION1 && m_ffd.IsActive())
            m_ffd.GetMover()->Release();
        return false;
    }

    bool consumed = false;
    if (action == CursorAction::ACTION1)
        consumed = (options.GetMouseSize(0) && m_state.sizerHit != kHitInside) || options.GetMouseMove(0);
    const ClickSettings settings = ClickSettingsOf(m_guiSystem);
    bool clicked = false;
    if (IsStateAction(action)) {
        m_state.pressed[action] = false;
        // With a timer of 0.5, a press held for 0.4 can be a click and one held for 0.5 cannot.
        const bool shortEnough = !settings.useClickTimer || m_state.pressTime[action] < settings.clickTimer;
        clicked = shortEnough && (m_state.focus || m_state.inputWindow) && releasedOver;
        m_state.releaseTime[action] = 0.0f;
    }
    m_state.sizerHit = GUIWindowState::kOutside;

    if (IsClickAction(action)) {
        if (action == CursorAction::ACTION1 && m_ffd.IsActive())
            m_ffd.GetMover()->Release();
        // A move or resize since the press has cleared the flag, so letting go after a drag is no
        // click.
        clicked = clicked && m_state.clickArmed[action];
        if (clicked) {
            consumed = true;
            PlaySound(options.GetSound(action == CursorAction::ACTION1 ? GUIWindowFlag::CLICK_ACTION1
                                                                       : GUIWindowFlag::CLICK_ACTION2,
                                       0));
            // A veto silences the window's own signal, but the sound has been started, and the
            // release still counts as consumed and as a click.
            bool allowed = true;
            if (m_guiSystem != nullptr)
                m_guiSystem->sigClick.emit(this, action, allowed);
            if (allowed)
                sigClick.emit(this, action);
        }
    }
    // Holds the window while the slots run and serves both entries in processed.
    const Ptr self = GetSharedThis();
    processed.Add(self, consumed);
    sigCursorStop.emit(this, cursor, action, processed);
    // A slot may have taken the entry out of a copy it was handed; this puts it back.
    processed.Add(self, consumed);
    return clicked;
}

void GUIWindow::onCursorMove(Cursor& cursor, const cml::vector2f& position, GUICursorEventProcessed& processed)
{
    if (processed.IsProcessed()) {
        processed.Add(GetSharedThis(), false);
        return;
    }
    bool consumed = false;
    const GUIOptions& options = m_actual.Options();
    const std::int32_t code = m_state.sizerHit;
    // The grab code from the press decides: kOutside means that this window is not being dragged.
    if (m_state.pressed[CursorAction::ACTION1] && code != GUIWindowState::kOutside) {
        cml::vector2f delta;
        if (options.GetUseFFDHQ(0) && options.GetUseFFD(0) && m_ffd.IsActive()) {
            delta = cursor.GetDelta();
        } else {
            // The grabbed point follows the cursor exactly, whatever steps the cursor took.
            delta = position - GetQuad().GetRelPoint(m_state.pressPosition);
        }
        // A step that changes nothing neither claims the move nor disarms the click.
        if (delta[0] != 0.0f || delta[1] != 0.0f) {
            // Sizing comes first for a grab on the rim; if the window cannot be sized, the same
            // grab moves it.
            if (options.GetMouseSize(0) && code != kHitInside) {
                consumed = true;
                m_actual.Shape().Resize(ParentQuad(), delta, code, !options.GetFreeMouseSize(0));
                ApplyActualChanges();
                m_state.clickArmed = {false, false};
                sigResized.emit(this);
            } else if (options.GetMouseMove(0)) {
                consumed = true;
                m_actual.Shape().Move(ParentQuad(), delta);
                ApplyActualChanges();
                m_state.clickArmed = {false, false};
                // The sound is not started again while the last cue is alive, or each step of a
                // drag would start another.
                if (m_moveCue.expired())
                    m_moveCue = PlaySound(options.GetSound(GUIWindowFlag::MOVE, 0));
                const cml::vector2f movement = cursor.GetDelta();
                // Slots get the cursor's own step with its sign turned, not the delta applied
                // above: a step of (3, -2) arrives as (-3, 2).
                sigMoved.emit(this, cml::vector2f(-movement[0], -movement[1]));
            }
        }
    }
    processed.Add(GetSharedThis(), consumed);
    sigCursorMove.emit(this, cursor, position, processed);
}

// Each walk holds the window it calls: a handler's slot may take it out of the tree.
void GUIWindow::CursorStartDBLToParents(Cursor& cursor, const CursorAction::Enumeration& action,
                                        GUICursorEventProcessed& processed)
{
    // Runs from the inner window outwards with one shared record, so the innermost window has the
    // first chance to claim the press.
    for (GUIWindow* at = this; at != nullptr; at = at->m_parent) {
        const Ptr hold = at->GetSharedThis();
        at->onCursorStartDBL(cursor, action, processed);
    }
}

void GUIWindow::CursorStartToParents(Cursor& cursor, const CursorAction::Enumeration& action,
                                     GUICursorEventProcessed& processed)
{
    for (GUIWindow* at = this; at != nullptr; at = at->m_parent) {
        const Ptr hold = at->GetSharedThis();
        at->onCursorStart(cursor, action, processed);
    }
}

void GUIWindow::CursorHoldToParents(Cursor& cursor, const CursorAction::Enumeration& action,
                                    GUICursorEventProcessed& processed)
{
    for (GUIWindow* at = this; at != nullptr; at = at->m_parent) {
        const Ptr hold = at->GetSharedThis();
        at->onCursorHold(cursor, action, processed);
    }
}

void GUIWindow::CursorMoveToParents(Cursor& cursor, const cml::vector2f& position, GUICursorEventProcessed& processed)
{
    for (GUIWindow* at = this; at != nullptr; at = at->m_parent) {
        const Ptr hold = at->GetSharedThis();
        at->onCursorMove(cursor, position, processed);
    }
}

bool GUIWindow::CursorStopToParents(Cursor& cursor, const CursorAction::Enumeration& action,
                                    GUICursorEventProcessed& processed, bool releasedOver)
{
    bool own = false;
    // The walk does not stop at a claimed release: the ancestors still have to drop their own
    // presses and grabs in onCursorStop.
    for (GUIWindow* at = this; at != nullptr; at = at->m_parent) {
        const Ptr hold = at->GetSharedThis();
        const bool clicked = at->onCursorStop(cursor, action, processed, releasedOver);
        // Clicks of the ancestors do not count in the result.
        if (at == this)
            own = clicked;
    }
    return own;
}

// Adds this window and then its sub-windows, front to back, each with its index path and the part
// of it that shows.
void GUIWindow::CollectInputCandidates(std::vector<GUIInputCandidate>& candidates,
                                       const std::vector<std::int32_t>& path, const POLYGON<float>& clip)
{
    const GUIOptions& options = m_actual.Options();
    const std::int32_t flags = options.GetInputFlags(0);
    // Any of these conditions drops the whole subtree, not just this window.
    if (Has(flags, GUIEventPropagation::TO_PARENT) || !IsEnabled() || !options.GetVisible(0))
        return;
    const QUAD<float> quad = GetQuad();
    POLYGON<float> visible(quad);
    // The share of the window that shows: a window cut in half by its parent is 0.5, one that
    // shows nothing (or has no area) 0.
    const float quadArea = quad.GetArea();
    float fraction = quadArea > 0.0f ? 1.0f : 0.0f;
    // Most windows lie wholly inside what their ancestors show: they are their own visible part,
    // with no clipping and no triangulation.
    if (!LiesInsideConvex(quad, clip.GetPoints())) {
        // The polygon starts out as the full quad and has to be emptied before it takes the
        // clipped outline.
        visible.ClearPoints();
        POLYGON<float>::Intersection(visible, clip, POLYGON<float>(quad));
        visible.GetTriangles();
        // A quad of area 4000 with 2000 showing gives 0.5; the clamp keeps rounding from pushing
        // the share past 1.
        fraction = quadArea > 0.0f ? std::clamp(visible.GetArea() / quadArea, 0.0f, 1.0f) : 0.0f;
    }

    // IGNORE_THIS leaves out the window alone, and its sub-windows are still collected. A window
    // with share 0 is added too.
    if (!Has(flags, GUIEventPropagation::IGNORE_THIS))
        candidates.push_back(GUIInputCandidate{GetSharedThis(), path, visible, fraction});
    if (Has(flags, GUIEventPropagation::IGNORE_SUBS))
        return;

    // Sub-windows not bound to the client area are cut by the ancestors' clip alone and may show
    // beyond this window.
    const POLYGON<float>& subClip = options.GetDrawInClientAreaOnly(0) ? visible : clip;
    std::vector<std::int32_t> subPath(path);
    // Starts at -1 because the walk counts up before use: below the path 2, the sub-windows get 2,
    // 0 and then 2, 1.
    subPath.push_back(-1);
    ForEachSubWindowFrontFirst([&](GUIWindow& child) {
        // Sub-windows that add no candidate are counted too, so the index is the place in the
        // front-to-back order.
        ++subPath.back();
        child.CollectInputCandidates(candidates, subPath, subClip);
        // Returning true would end the walk at this sub-window.
        return false;
    });
}

} // namespace Engine
