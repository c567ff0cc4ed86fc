// The window's cached look: invalidation, the getters that recompute it on demand, visibility,
// the mark factor, text fitting, docking, and losing or gaining the focus and the input-window
// state.
#include <algorithm>
#include <cmath>

#include "engine/engine/foundation/TriState.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowAnimator.h"
#include "engine/engine/gui/internal/GUIWindowInternal.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/FFD_Mover.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/LanguageManager.h"
#include "engine/engine/text/TextAlign.h"
#include "engine/engine/text/TextLayout.h"

namespace Engine {

namespace {

using Change = GUIOptions::Change;

// The windows whose look lock this thread holds, innermost last.
thread_local std::vector<const GUIWindow*> t_lookHolds;

bool Has(std::int32_t flags, std::int32_t flag) { return (flags & flag) != 0; }

// Mean lengths of the top and bottom edges, and of the left and right edges.
cml::vector2f MeanSize(const QUAD<float>& quad)
{
    // Averaging opposite edges gives a usable size for slanted quads too: a top edge of 100 and a
    // bottom edge of 80 give a width of 90. Text scaling and docking both take their sizes from
    // here.
    return cml::vector2f((quad.GetEdgeLength(0) + quad.GetEdgeLength(2)) * 0.5f,
                         (quad.GetEdgeLength(1) + quad.GetEdgeLength(3)) * 0.5f);
}

bool IsLazy(const GUISystem* system)
{
    // Without a GUI system this is false, so such a window does not rebuild its draw data from the
    // setters here.
    return system != nullptr && system->GetLazyUpdates() != GUIUpdateMode::ALLWAYS;
}

} // namespace

std::vector<GUIWindow::Ptr>& SubWindowWalkStack()
{
    // One stack for each thread, so walks on different threads do not mix. The reference to the
    // vector stays good for the life of the thread, but a reference to an element does not survive
    // a push by a nested walk.
    thread_local std::vector<GUIWindow::Ptr> t_stack;
    return t_stack;
}

GUIWindow::LookLock::LookLock(const GUIWindow& window, bool exclusive)
    : m_window(window)
{
    // Makes the lock re-entrant: GetQuad can come back to itself through the text fit, and
    // UpdateCachedValues holds the lock around getters that ask for it. The inner lock does
    // nothing and leaves the release to the outer one. The outer mode stays in force, so asking
    // for an exclusive lock under a shared hold does not upgrade it.
    if (HeldByThisThread(window))
        return;
    m_held = exclusive ? window.m_lookLock.LockExclusive() : window.m_lookLock.LockShared();
    t_lookHolds.push_back(&window);
    m_counted = true;
}

GUIWindow::LookLock::~LookLock()
{
    // A nested lock took nothing and must not release what the outer one still holds.
    if (!m_counted)
        return;
    // Searches from the back, where the innermost hold lies. The step with next and base turns the
    // reverse iterator into a forward one to the same element: in A, B, C a hit on B has C as its
    // base, and one step on the base is B.
    const auto found = std::find(t_lookHolds.rbegin(), t_lookHolds.rend(), &m_window);
    if (found != t_lookHolds.rend())
        t_lookHolds.erase(std::next(found).base());
    m_window.m_lookLock.Unlock(m_held);
}

bool GUIWindow::LookLock::HeldByThisThread(const GUIWindow& window)
{
    return std::find(t_lookHolds.begin(), t_lookHolds.end(), &window) != t_lookHolds.end();
}

void GUIWindow::SetLayerCachesDirty(GUIAnimKind::Enumeration kind)
{
    GUITextures& layer = m_actual.Layer(kind);
    layer.GetDrawCache(0).dirty = true;
    layer.GetDrawCache(1).dirty = true;
}

// The flags only add up here: a false argument leaves a value that is already dirty as it is, and
// the getters clear the flags when they recompute. The difference between old and new flags
// decides who else is told, so repeated calls before the next read stay cheap.
void GUIWindow::SetDirty(bool quad, bool color, bool alpha, bool enabled, bool ffdReset)
{
    GUIShape& shape = m_actual.Shape();
    GUIOptions& options = m_actual.Options();
    const bool oldQuad = shape.IsQuadDirty();
    const bool oldColor = options.IsDirty(Change::COLOR);
    const bool oldAlpha = options.IsDirty(Change::ALPHA);
    const bool oldEnabled = options.IsDirty(Change::ENABLED);
    const bool oldFFD = shape.IsFFDReset();
    const bool newQuad = oldQuad || quad;
    const bool newColor = oldColor || color;
    const bool newAlpha = oldAlpha || alpha;
    const bool newEnabled = oldEnabled || enabled;
    const bool newFFD = oldFFD || ffdReset;
    shape.SetQuadDirty(newQuad);
    options.SetDirty(Change::COLOR, newColor);
    options.SetDirty(Change::ALPHA, newAlpha);
    options.SetDirty(Change::ENABLED, newEnabled);
    shape.SetFFDReset(newFFD);

    // Position, color and alpha go into the drawn layers, so each of the three makes the draw
    // caches of four layers stale. If none of them is dirty, and neither the enabled state, the
    // FFD reset nor the layer gives a reason to go on, the call ends here.
    if (newQuad || newColor || newAlpha) {
        for (const auto kind : {GUIAnimKind::NORMAL, GUIAnimKind::MARK, GUIAnimKind::SHAPE, GUIAnimKind::BACKGROUND})
            SetLayerCachesDirty(kind);
    } else if (!newEnabled && newFFD == oldFFD && !options.IsChanged(Change::LAYER)) {
        return;
    }

    m_text.GetEnabledCache().dirty = true;
    m_text.GetDisabledCache().dirty = true;

    // Tells the system only on the step from clean to dirty. While the value stays dirty, the
    // system has already been told.
    if (m_guiSystem != nullptr && ((!oldQuad && newQuad) || (!oldEnabled && newEnabled))) {
        m_guiSystem->SetLayoutChanged(true);
        // A window that moved or changed its enabled state may now be under the cursor, or no
        // longer.
        m_guiSystem->SetFocusCheckPending();
    }

    // A layer concerns the order among siblings, so the notice goes one level up: to the parent's
    // options or, for a window without a parent, to the system's top-level order.
    if (options.IsChanged(Change::LAYER)) {
        if (m_parent != nullptr) {
            m_parent->m_actual.Options().SetDirty(Change::LAYER, true);
            options.SetChanged(Change::LAYER, false);
        } else if (m_guiSystem != nullptr) {
            m_guiSystem->SetTopLevelOrderChanged(true);
        }
    }

    // The changes have been turned into dirty flags by now. Left set, they would make the next
    // ApplyActualChanges invalidate again for the same change.
    shape.SetChanged(false);
    for (const auto change : {Change::COLOR, Change::ALPHA, Change::LAYER, Change::ENABLED, Change::TEXT_AREA})
        options.SetChanged(change, false);
    const bool anyChanged = newQuad != oldQuad || newColor != oldColor || newAlpha != oldAlpha ||
                            newEnabled != oldEnabled || newFFD != oldFFD;
    // Passed down only when something became dirty just now. If a window moves twice before it is
    // read, the second call finds the quad dirty already and ends here instead of walking the
    // subtree again. Children get the accumulated flags, but the FFD reset only as this call gave
    // it.
    if (anyChanged) {
        if (m_shown) {
            MarkGUIChanged();
            sigRedraw.emit(this);
        }
        ForEachSubWindow([=](GUIWindow& child) { child.SetDirty(newQuad, newColor, newAlpha, newEnabled, ffdReset); });
    }

    // GetQuad is what hands the new quad and the reset to the FFD mover, so a window with an
    // active FFD of its own computes it now and does not wait for a reader.
    if (GetFFDWindow() == this && options.GetUseFFD(0))
        GetQuad();
    if (IsLazy(m_guiSystem))
        RebuildDrawData();
}

void GUIWindow::ApplyActualChanges(bool ffdReset)
{
    const GUIOptions& options = m_actual.Options();
    // SetDirty has no argument for the text area. Without a share in the quad or color argument, a
    // change of the text area alone could leave SetDirty early, before the text caches are marked.
    // It therefore counts as a color change, and as a quad change too when the shape follows the
    // text.
    const bool textArea = options.IsChanged(Change::TEXT_AREA);
    bool quad = m_actual.Shape().IsChanged() || (options.GetFitShapeToText(0) && textArea);
    // In this mode the quad is treated as changed for as long as the SHAPE or the NORMAL layer
    // animates, even when the shape itself stays the same.
    if (!quad && options.GetCheckPixels(0)) {
        quad = m_actual.Layer(GUIAnimKind::SHAPE).IsAnimating(0) || m_actual.Layer(GUIAnimKind::NORMAL).IsAnimating(0);
    }
    SetDirty(quad, options.IsChanged(Change::COLOR) || textArea, options.IsChanged(Change::ALPHA),
             options.IsChanged(Change::ENABLED), ffdReset);
}

QUAD<float> GUIWindow::ParentQuad() const
{
    // Windows without a parent are laid out on the screen, or on a default quad when there is no
    // system either.
    if (m_parent == nullptr)
        return m_guiSystem != nullptr ? m_guiSystem->GetScreenQuad() : QUAD<float>();
    // A docked window gets its relative quad from the parent's layout, which must be up to date
    // before the window computes itself. A parent with a dirty quad needs no extra call, because
    // its GetQuad ends with that layout.
    if (m_actual.Options().GetDockType(0) != GUIDockType::NONE && !m_parent->m_actual.Shape().IsQuadDirty())
        m_parent->LayoutDockedChildren();
    return m_parent->GetQuad();
}

const QUAD<float>& GUIWindow::GetQuad() const
{
    GUIWindow& self = Mutable();
    const LookLock lock(*this, false);
    GUIShape& shape = self.m_actual.Shape();
    if (!shape.IsQuadDirty())
        return m_state.cachedQuad;
    GUIWindowState& state = self.m_state;
    // The parent comes first, since its docking layout can mark this window dirty once more. The
    // flag is then cleared before the work starts, so that the text fit and docked children asking
    // for this quad get the cached one and do not start the computation again.
    state.parentQuad = ParentQuad();
    shape.SetQuadDirty(false);
    const GUIOptions& options = m_actual.Options();

    // A fit that invalidates (lazy updates rebuild at once) reaches this again: one fit at a time,
    // or a text whose measure swings with the window's size would recurse without end.
    if (options.GetFitShapeToText(0) && !m_fitting) {
        // The fit compares its result with the cached quad, so a first version has to be there.
        // The shape is computed again afterwards because the fit may have rewritten it.
        shape.ComputeQuad(state.cachedQuad, state.parentQuad);
        state.boundingRect = state.cachedQuad.GetBoundingRect();
        self.FitShapeToText();
    }
    shape.ComputeQuad(state.cachedQuad, state.parentQuad);

    // Animators work on the finished shape, one after the other on the same quad. A blend of zero
    // skips them altogether.
    if (!m_animators.empty() && options.GetMoverBlendVerh(0) != 0.0f) {
        const GUIAnimatorOptions animatorOptions = GUIWindowAnimator::ReadOptions(m_actual);
        for (const auto& animator : m_animators)
            animator->ApplyToQuad(state.cachedQuad, state.parentQuad, animatorOptions, 1.0f);
    }

    // Follows the animators so that the mover is given the moved quad. In the HQ mode the corners
    // are then read back from the grid, in the order (0,0), (1,0), (1,1), (0,1), and the cached
    // quad follows the deformation. The reset flag is spent only after the mover has seen it.
    if (m_ffd.IsActive() && options.GetUseFFD(0)) {
        m_ffd.GetMover()->SetQuad(state.cachedQuad, shape.IsFFDReset());
        if (options.GetUseFFDHQ(0)) {
            const FFD& grid = *m_ffd.GetFFD();
            const auto at = [&grid](float u, float v) {
                return grid.Interpolate(cml::vector2f(u, v), FFDInterpolMode::DEFAULT);
            };
            state.cachedQuad = QUAD<float>(at(0.0f, 0.0f), at(1.0f, 0.0f), at(1.0f, 1.0f), at(0.0f, 1.0f));
        }
    }
    shape.SetFFDReset(false);

    state.boundingRect = state.cachedQuad.GetBoundingRect();
    // The quad is final and marked clean here, so docked children and the receivers of the signal
    // read the finished value.
    self.LayoutDockedChildren();
    self.sigQuadChanged.emit(&self);
    return m_state.cachedQuad;
}

QUAD<float> GUIWindow::CalcQuad(const GUIWindow& window, bool withAnimators)
{
    // Computes the whole chain of parents from their shapes, without reading or writing a cached
    // quad, and leaves out text fit, docking and FFD. MeasureText uses it without animators, so a
    // window in motion does not change the measure of its text.
    const QUAD<float> parent = window.m_parent != nullptr ? CalcQuad(*window.m_parent, withAnimators)
                               : window.m_guiSystem != nullptr ? window.m_guiSystem->GetScreenQuad()
                                                               : QUAD<float>();
    QUAD<float> quad;
    window.m_actual.Shape().ComputeQuad(quad, parent);
    if (withAnimators && !window.m_animators.empty() && window.m_actual.Options().GetMoverBlendVerh(0) != 0.0f) {
        const GUIAnimatorOptions animatorOptions = GUIWindowAnimator::ReadOptions(window.m_actual);
        for (const auto& animator : window.m_animators)
            animator->ApplyToQuad(quad, parent, animatorOptions, 1.0f);
    }
    return quad;
}

const cml::vector4f& GUIWindow::GetColor() const
{
    GUIWindow& self = Mutable();
    const LookLock lock(*this, false);
    GUIOptions& options = self.m_actual.Options();
    if (!options.IsDirty(Change::COLOR))
        return m_state.cachedColor;
    cml::vector4f color = options.GetColor(0);
    // Animators change the window's own color before the parent's is multiplied in, so the parent
    // tints the animated result.
    if (!m_animators.empty() && options.GetMoverBlendVerh(0) != 0.0f) {
        const GUIAnimatorOptions animatorOptions = GUIWindowAnimator::ReadOptions(m_actual);
        for (const auto& animator : m_animators)
            animator->ApplyToColor(color, animatorOptions, 1.0f);
    }
    // The parent's color already contains that of its own parents where they modulate. The product
    // is taken per component: 0.5 under a parent with 0.5 gives 0.25.
    if (m_parent != nullptr && options.GetModulateColorFromParent(0)) {
        const cml::vector4f& parent = m_parent->GetColor();
        for (int i = 0; i < 4; ++i)
            color[i] *= parent[i];
    }
    self.m_state.cachedColor = color;
    options.SetDirty(Change::COLOR, false);
    return m_state.cachedColor;
}

const float& GUIWindow::GetAlpha() const
{
    GUIWindow& self = Mutable();
    const LookLock lock(*this, false);
    GUIOptions& options = self.m_actual.Options();
    if (!options.IsDirty(Change::ALPHA))
        return m_state.cachedAlpha;
    // Animators have no part in alpha. With modulation the values multiply down the chain: 0.8
    // under a parent of 0.5 gives 0.4.
    float alpha = options.GetAlpha(0);
    if (m_parent != nullptr && options.GetModulateAlphaFromParent(0))
        alpha *= m_parent->GetAlpha();
    self.m_state.cachedAlpha = alpha;
    options.SetDirty(Change::ALPHA, false);
    return m_state.cachedAlpha;
}

bool GUIWindow::IsEnabled() const
{
    GUIWindow& self = Mutable();
    // This getter takes no look lock, and UpdateCachedValues calls it after its own hold has
    // ended, because a window found disabled can lose the focus here and emit signals.
    GUIOptions& options = self.m_actual.Options();
    if (!options.IsDirty(Change::ENABLED))
        return m_state.cachedEnabled;
    // A disabled parent disables its whole subtree, whatever the children's own options say. The
    // flag is cleared before the focus is dropped, so a handler that asks again gets the new
    // value.
    self.m_state.cachedEnabled = options.GetEnabled(0) && (m_parent == nullptr || m_parent->IsEnabled());
    options.SetDirty(Change::ENABLED, false);
    // Only when the value is new: a window cannot gain the focus while disabled, and with
    // TO_PARENT the loss goes to the parent, which must not hear of it on every read.
    if (!m_state.cachedEnabled) {
        if (m_state.focus)
            self.SetFocus(false);
        if (m_state.inputWindow)
            self.SetInputWindow(false);
    }
    return m_state.cachedEnabled;
}

const GUIWindowState& GUIWindow::UpdateCachedValues() const
{
    {
        // One hold for the three reads that would each take it (every window, every frame).
        const LookLock lock(*this, false);
        GetQuad();
        GetColor();
        GetAlpha();
    }
    IsEnabled();
    return m_state;
}

bool GUIWindow::IsVisible() const
{
    const GUIOptions& options = m_actual.Options();
    // Looks at this window's options only, not at its parents. A hidden window can still show
    // while its FFD mover is moving, and the language condition then narrows both cases.
    bool visible = options.GetVisible(0);
    if (!visible && options.GetVisibleOnMoving(0) && m_ffd.IsActive())
        visible = m_ffd.GetMover()->IsMoving();
    if (visible && options.GetVisibleOnLanguageOnly(0))
        visible = options.GetVisibleOnLanguage(0) == MyEngine::Instance().GetLanguageManager()->GetActiveLanguageName();
    return visible;
}

bool GUIWindow::IsVisibleForUser() const
{
    // The override decides first. Only T_NONE looks at the real state, where a product of zero
    // counts as invisible: a color alpha of 1 with a window alpha of 0 is not visible to the user.
    switch (m_actual.Options().GetOverrideVisibleForUser(0)) {
    case TriState::T_TRUE:
        return true;
    case TriState::T_NONE:
        return IsVisible() && GetColor()[3] * GetAlpha() > 0.0f;
    default:
        return false;
    }
}

float GUIWindow::GetMarkFactor() const
{
    const GUIOptions& options = m_actual.Options();
    // markTime is read on two scales: against the blend-in time while the window has the focus or
    // is the input window, otherwise against the blend-out time. With a blend-in time of 0.4 a
    // markTime of 0.1 gives 0.25. A time of zero means no blending, so the factor is 1 or 0 at
    // once.
    if (m_state.focus || m_state.inputWindow) {
        const float in = options.GetBlendInTime(0);
        return in > 0.0f ? m_state.markTime / in : 1.0f;
    }
    const float out = options.GetBlendOutTime(0);
    return out > 0.0f ? m_state.markTime / out : 0.0f;
}

void GUIWindow::FitShapeToText()
{
    if (m_fitting)
        return;
    m_fitting = true;
    // Resets the flag on every way out, an exception included. If it stayed set, the window would
    // never fit its text again.
    struct Done {
        bool& fitting;
        ~Done() { fitting = false; }
    } done{m_fitting};
    // Brings the cached quad and the parent quad up to date, as the comparison below relies on
    // both.
    GetQuad();
    const RECTANGLE<float> needed = MeasureText();
    const RECTANGLE<float> parent = ParentQuad().GetBoundingRect();
    GUIShape& shape = m_actual.Shape();
    // The measure is in the same coordinates as the parent, the absolute part counts from the
    // parent's corner. Text from 110 to 200 under a parent starting at 100 gives 10 to 104,
    // including the margin of 4 at the right and bottom. The relative part is set to zero so that
    // it adds nothing to the fitted size.
    shape.SetAbsolut(QUAD<float>(RECTANGLE<float>(needed.L - parent.L, needed.T - parent.T,
                                                  needed.R - parent.L + 4.0f, needed.B - parent.T + 4.0f)));
    shape.SetRelativ(QUAD<float>(cml::vector2f(0.0f, 0.0f), cml::vector2f(0.0f, 0.0f), cml::vector2f(0.0f, 0.0f),
                                 cml::vector2f(0.0f, 0.0f)));
    QUAD<float> fitted;
    shape.ComputeQuad(fitted, m_state.parentQuad);
    // Ends the cycle of fitting and invalidating: a result within 0.1 of the present quad counts
    // as settled. The changed flag is then dropped so that the next ApplyActualChanges does not
    // invalidate for it.
    if (!fitted.IsNear(m_state.cachedQuad, 0.1f))
        ApplyActualChanges();
    else
        shape.SetChanged(false);
}

cml::vector2f GUIWindow::TextScale(float width, float height) const
{
    const GUIOptions& options = m_actual.Options();
    const auto mode = options.GetTextScaleMode(0);
    // Relies on the order of the enumerators: a scaling mode has to lie between X and SEPARATE,
    // and values outside leave the text unscaled.
    if (mode < GUIScaleMode::X || mode > GUIScaleMode::SEPARATE)
        return cml::vector2f(1.0f, 1.0f);
    const cml::vector2f reference = options.GetTextScaleRefSize(0);
    // A zero reference side would divide by zero: that axis keeps its size.
    const float sx = reference[0] != 0.0f ? width / reference[0] : 1.0f;
    const float sy = reference[1] != 0.0f ? height / reference[1] : 1.0f;
    // An area of 200 by 50 with a reference of 100 by 100 gives 2 and 0.5: MINIMUM takes 0.5,
    // MAXIMUM 2, AVERAGE 1.25 on both axes. SEPARATE goes to the default and keeps 2 and 0.5.
    switch (mode) {
    case GUIScaleMode::X:
        return cml::vector2f(sx, sx);
    case GUIScaleMode::Y:
        return cml::vector2f(sy, sy);
    case GUIScaleMode::MINIMUM:
        return cml::vector2f(std::min(sx, sy), std::min(sx, sy));
    case GUIScaleMode::MAXIMUM:
        return cml::vector2f(std::max(sx, sy), std::max(sx, sy));
    case GUIScaleMode::AVERAGE:
        return cml::vector2f((sx + sy) * 0.5f, (sx + sy) * 0.5f);
    default:
        return cml::vector2f(sx, sy);
    }
}

RECTANGLE<float> GUIWindow::MeasureText() const
{
    // Measures on a copy, so the changed scale, rectangle and flags do not reach the layout used
    // for the text itself.
    TextLayout layout(m_text.GetLayout());
    layout.SetText(m_text.GetText());
    // The cursor is part of the measure so that the fitted window has room for it. A cursor
    // character of 0 stands for the bar.
    if (m_text.IsShowCursor()) {
        const wchar_t cursor = m_text.GetCursorChar() == 0 ? L'|' : m_text.GetCursorChar();
        layout.SetCursor(true, m_text.GetCursorPos(), static_cast<std::uint16_t>(cursor));
    }
    const QUAD<float>& areaRel = m_actual.Options().GetTextAreaRel(0);
    const QUAD<float> area = CalcQuad(*this, false).GetRelQuad(areaRel);
    const cml::vector2f size = MeanSize(area);
    const cml::vector2f scale = TextScale(size[0], size[1]);
    // The layout has one text scale; SEPARATE takes the smaller axis, so the text fits both.
    layout.SetTextScale(std::min(scale[0], scale[1]));
    layout.SetRect(RECTANGLE<float>(area.c0, size));
    // Alignment is switched off for the measure, so that the place of the text inside the area
    // does not enter the result.
    layout.SetFlags((layout.GetFlags() & ~static_cast<std::uint32_t>(TextAlign::RIGHT | TextAlign::BOTTOM |
                                                                      TextAlign::CENTER | TextAlign::BLOCK)) |
                    TextAlign::NO_PIXEL_ACC);
    layout.Update();
    RECTANGLE<float> result = layout.GetTextRect(true);
    // Turns the size the text needs into the size the window needs, as the text area is only a
    // share of the window: text 80 wide in an area of half the width asks for a window of 160. A
    // share of zero keeps the measured size and avoids the division.
    const cml::vector2f relSize = MeanSize(areaRel);
    if (relSize[0] > 0.0f)
        result.SetWidth(result.GetWidth() / relSize[0]);
    if (relSize[1] > 0.0f)
        result.SetHeight(result.GetHeight() / relSize[1]);
    return result;
}

void GUIWindow::LayoutDockedChildren()
{
    const GUIOptions& options = m_actual.Options();
    // The four values bound the space still free, in relative units. Each docked child cuts its
    // strip off one side, so the order of the sub-windows decides the result: with an area from 0
    // to 1, a LEFT child of 0.2 leaves 0.2 to 1 for a TOP child after it.
    const RECTANGLE<float>& layoutArea = options.GetLayoutArea(0);
    float left = layoutArea.L;
    float right = layoutArea.R;
    float top = layoutArea.T;
    float bottom = layoutArea.B;
    const bool clamp = options.GetLayoutMinMax(0);
    ForEachSubWindow([&](GUIWindow& child) {
        const auto dock = child.m_actual.Options().GetDockType(0);
        if (dock == GUIDockType::NONE)
            return;
        GUIShape& shape = child.m_actual.Shape();
        // Only the extent across the docked side is taken from the child. The other one is
        // replaced by the free space, so a LEFT child spans from top to bottom.
        const cml::vector2f size = MeanSize(shape.GetRelativ(0));
        RECTANGLE<float> taken(left, top, right, bottom);
        switch (dock) {
        case GUIDockType::LEFT:
            // Clamping keeps a strip from crossing the opposite side: with left at 0.9, right at 1
            // and a size of 0.2 it ends at 1 instead of 1.1.
            taken.R = clamp ? std::min(left + size[0], right) : left + size[0];
            left = taken.R;
            break;
        case GUIDockType::RIGHT:
            taken.L = clamp ? std::max(right - size[0], left) : right - size[0];
            right = taken.L;
            break;
        case GUIDockType::TOP:
            taken.B = clamp ? std::min(top + size[1], bottom) : top + size[1];
            top = taken.B;
            break;
        case GUIDockType::BOTTOM:
            taken.T = clamp ? std::max(bottom - size[1], top) : bottom - size[1];
            bottom = taken.T;
            break;
        // This child fills all that is left, as the rectangle was set up with the whole free
        // space. Both pairs of bounds then meet in the middle, so children that come later find no
        // free space.
        default: {
            const float x = (left + right) * 0.5f;
            const float y = (top + bottom) * 0.5f;
            left = right = x;
            top = bottom = y;
            break;
        }
        }
        const QUAD<float> relativ(taken);
        // Only a real difference is written. Children can trigger this layout from their own
        // GetQuad, and marking them each time would keep their quads from ever staying clean.
        if (!(relativ == shape.GetRelativ(0))) {
            shape.SetRelativ(relativ);
            child.SetDirty(true, false, false, false, false);
        }
    });
}

GUIWindow* GUIWindow::GetFFDWindow() const
{
    // Starts with the window itself and goes up, so the nearest active FFD wins over one further
    // out.
    for (const GUIWindow* at = this; at != nullptr; at = at->m_parent) {
        if (at->m_ffd.IsActive() && at->m_actual.Options().GetUseFFD(0))
            return const_cast<GUIWindow*>(at);
    }
    return nullptr;
}

GUIWindow::Ptr GUIWindow::SetFocus(bool gain)
{
    const GUIOptions& options = m_actual.Options();
    const std::int32_t flags = options.GetFocusFlags(0);
    // The parent takes the focus in this window's place, and the pointer returned names the window
    // that reacted. A window without a parent handles the call itself despite the flag.
    if (Has(flags, GUIEventPropagation::TO_PARENT) && m_parent != nullptr)
        return m_parent->SetFocus(gain);
    const float in = options.GetBlendInTime(0);
    const float out = options.GetBlendOutTime(0);
    GUIWindowState& state = m_state;
    if (gain) {
        // Refusal applies to gaining only. A loss is accepted in any case, as IsEnabled depends on
        // it to take the focus from a disabled window.
        if (Has(flags, GUIEventPropagation::IGNORE_THIS) || !IsEnabled())
            return nullptr;
        // Moves markTime from the blend-out scale to the blend-in scale, so that a half-faded mark
        // goes on without a jump: 0.2 of 0.8 is 0.25 shown, which is 0.1 on a blend-in time of
        // 0.4. For the input window the time is on the blend-in scale already.
        if (!state.inputWindow) {
            const float shown = out > 0.0f ? state.markTime / out : (state.focus ? 1.0f : 0.0f);
            state.markTime = in * shown;
        }
        SetLayerCachesDirty(GUIAnimKind::MARK);
        state.focus = true;
        state.focusTime = 0.0f;
        sigFocusGained.emit(this);
        if (IsLazy(m_guiSystem))
            RebuildDrawData();
        return GetSharedThis();
    }
    // The way back: a full mark, 0.4 of 0.4, becomes the full blend-out time and fades from there.
    // While the window is still the input window the mark stays on, so the time is left alone.
    if (!state.inputWindow)
        state.markTime = in > 0.0f ? state.markTime / in * out : (state.focus ? out : 0.0f);
    SetLayerCachesDirty(GUIAnimKind::MARK);
    state.focus = false;
    state.unfocusTime = 0.0f;
    // On a loss the draw data are rebuilt before the signal, on a gain after it.
    if (IsLazy(m_guiSystem))
        RebuildDrawData();
    sigFocusLost.emit(this);
    return GetSharedThis();
}

GUIWindow::Ptr GUIWindow::SetInputWindow(bool gain)
{
    const GUIOptions& options = m_actual.Options();
    const std::int32_t flags = options.GetInputFlags(0);
    // Follows the same pattern as SetFocus but with its own flags, so one window may pass the
    // focus to its parent and still become the input window itself.
    if (Has(flags, GUIEventPropagation::TO_PARENT) && m_parent != nullptr)
        return m_parent->SetInputWindow(gain);
    const float in = options.GetBlendInTime(0);
    const float out = options.GetBlendOutTime(0);
    GUIWindowState& state = m_state;
    if (gain) {
        if (Has(flags, GUIEventPropagation::IGNORE_THIS) || !IsEnabled())
            return nullptr;
        // Focus and input state share one mark and one markTime. The scale changes only when the
        // first of the two is gained and, below, when the last one is lost.
        if (!state.focus) {
            const float shown = out > 0.0f ? state.markTime / out : (state.inputWindow ? 1.0f : 0.0f);
            state.markTime = in * shown;
        }
        SetLayerCachesDirty(GUIAnimKind::MARK);
        state.inputWindow = true;
        state.inputTime = 0.0f;
        sigBecameInputWindow.emit(this);
        if (IsLazy(m_guiSystem))
            RebuildDrawData();
        return GetSharedThis();
    }
    // With the focus still on the window the mark remains shown, so its time must stay on the
    // blend-in scale that GetMarkFactor reads.
    if (!state.focus)
        state.markTime = in > 0.0f ? state.markTime / in * out : (state.inputWindow ? out : 0.0f);
    SetLayerCachesDirty(GUIAnimKind::MARK);
    state.inputWindow = false;
    state.notInputTime = 0.0f;
    if (IsLazy(m_guiSystem))
        RebuildDrawData();
    sigStoppedInputWindow.emit(this);
    return GetSharedThis();
}

} // namespace Engine
