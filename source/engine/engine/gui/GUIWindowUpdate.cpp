// One frame of a window: delayed requests, the goal blend, the marked shape, animators, texture
// animations, the deformation, the press, focus and mark times and the visible sound, then the
// invalidations and the sub-windows.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/AnimatedAnimations.h"
#include "engine/engine/animation/AnimatedMesh.h"
#include "engine/engine/animation/AnimationInstance.h"
#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowAnimator.h"
#include "engine/engine/gui/GUIWindowCounters.h"
#include "engine/engine/gui/internal/GUIWindowInternal.h"
#include "engine/engine/rendering/FFD_Mover.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/ISoundCue.h"

namespace Engine {

namespace {

// Overlap with some area on both axes: rectangles that only touch do not overlap.
bool Overlaps(const RECTANGLE<float>& a, const RECTANGLE<float>& b)
{
    const auto low = [](float x, float y) { return std::min(x, y); };
    const auto high = [](float x, float y) { return std::max(x, y); };
    return low(a.L, a.R) < high(b.L, b.R) && low(b.L, b.R) < high(a.L, a.R) && low(a.T, a.B) < high(b.T, b.B) &&
           low(b.T, b.B) < high(a.T, a.B);
}

// The level of the window being updated on this thread: 1 for the window the walk starts with.
thread_local std::uint32_t t_updateDepth = 0;

// The timer children that the windows of one walk asked for by name: a walk passes one timer to
// all its windows, and looking a child up takes the timer's lock and a map search, for every
// window every step. Emptied when the walk ends, so no child outlives its timer through here.
struct StepTimeChild {
    const TimeMeasure* timer;
    std::wstring name;
    std::shared_ptr<TimeMeasure> child;
};
thread_local std::vector<StepTimeChild> t_stepTimeChildren;

const TimeMeasure* StepTimeChildOf(const TimeMeasure& timer, const std::wstring& name)
{
    for (const StepTimeChild& known : t_stepTimeChildren) {
        if (known.timer == &timer && known.name == name)
            return known.child.get();
    }
    t_stepTimeChildren.push_back({&timer, name, timer.GetChild(name)});
    return t_stepTimeChildren.back().child.get();
}

} // namespace

void GUIWindow::GetStepTime(const TimeMeasure& timer, double& dt, double& realDt) const
{
    const TimeMeasure* measure = &timer;
    // Outside a walk the child found is held only for this call.
    std::shared_ptr<TimeMeasure> held;
    if (const std::wstring& name = m_actual.Options().GetTime(0); !name.empty()) {
        const TimeMeasure* child = nullptr;
        if (t_updateDepth == 0) {
            held = timer.GetChild(name);
            child = held.get();
        } else {
            child = StepTimeChildOf(timer, name);
        }
        if (child != nullptr)
            measure = child;
    }
    dt = measure->GetDelta();
    const double factor = measure->GetTimeFactor();
    // A time factor of 0 stops the window's time, not the real time (a click still counts).
    realDt = factor == 0.0 ? measure->GetDelta(true) : dt / factor;
}

void GUIWindow::Update(const TimeMeasure& timer, const bool& parentShown)
{
    ++t_updateDepth;
    struct Leave {
        ~Leave()
        {
            if (--t_updateDepth == 0)
                t_stepTimeChildren.clear();
        }
    } leave;
    GUIWindowCounters::updatedWindows.fetch_add(1, std::memory_order_relaxed);
    // A window asleep, or hidden with its updates run out, is passed without finding its step
    // time: the screens not on show are most of the windows.
    if (m_sleepCountdown == 0.0f)
        return;
    if (m_sleepCountdown < 0.0f && m_state.hiddenUpdateTime == 0.0f && !(parentShown && IsVisible())) {
        m_shown = false;
        return;
    }
    double step = 0.0;
    double realStep = 0.0;
    GetStepTime(timer, step, realStep);
    const auto dt = static_cast<float>(step);
    const auto dtReal = static_cast<float>(realStep);

    if (m_sleepCountdown > 0.0f)
        m_sleepCountdown = std::max(m_sleepCountdown - dt, 0.0f);
    if (m_sleepCountdown == 0.0f)
        return;

    m_shown = parentShown && IsVisible();
    if (!m_shown) {
        float& hidden = m_state.hiddenUpdateTime;
        if (hidden > 0.0f)
            hidden = std::max(hidden - dt, 0.0f);
        if (hidden == 0.0f)
            return;
    }

    // The marked shape follows the mark factor while no blend runs.
    if (!m_blending) {
        const GUIAnimGoal* goal = CurrentGoalForUpdate();
        if (goal != nullptr && goal->IsUseShapeMark()) {
            const float mark = GetMarkFactor();
            if (m_lastMarkFactor && *m_lastMarkFactor != mark) {
                const GUIShape* shape = goal->GetShape(0);
                const GUIShape* marked = goal->GetShapeMark(0);
                if (shape != nullptr && marked != nullptr) {
                    GUIShape between(m_actual.Shape());
                    between.Interpolate(*shape, *marked, mark);
                    m_actual.SetShape(between);
                    SetDirty(true, false, false, false, false);
                }
            }
            m_lastMarkFactor = mark;
        }
    }

    if (!m_frozen) {
        AdvanceDelayedRequests(dt);
        if (m_blending) {
            AdvanceBlend(dt);
            const GUIOptions& options = m_actual.Options();
            if (m_state.inputWindow && options.GetInputFlags(0) != GUIEventPropagation::NORMAL)
                SetInputWindow(false);
            if (m_state.focus && options.GetFocusFlags(0) != GUIEventPropagation::NORMAL)
                SetFocus(false);
        }
    }

    const GUIOptions& options = m_actual.Options();
    if (!m_animators.empty() && options.GetMoverBlendVerh(0) != 0.0f) {
        for (const auto& animator : m_animators) {
            const int changes = animator->Update(dt);
            if ((changes & GUIWindowAnimator::kQuadChanged) != 0)
                m_actual.Shape().SetChanged(true);
            if ((changes & GUIWindowAnimator::kColorChanged) != 0)
                m_actual.Options().SetChanged(GUIOptions::Change::COLOR, true);
        }
    }

    StepTextures(dt);

    if (m_ffd.IsActive() && options.GetUseFFD(0)) {
        FFD_Mover& mover = *m_ffd.GetMover();
        if (mover.IsMoving()) {
            if (m_shown) {
                MarkGUIChanged();
                sigRedraw.emit(this);
            }
            if (options.GetUseFFDHQ(0))
                m_actual.Shape().SetChanged(true);
        }
        mover.Update(step);
    }

    for (std::size_t action = 0; action < GUIWindowState::kActionCount; ++action) {
        if (m_state.pressed[action])
            m_state.pressTime[action] += dtReal;
        else
            m_state.releaseTime[action] += dtReal;
    }
    if (m_state.focus)
        m_state.focusTime += dt;
    else
        m_state.unfocusTime += dt;
    if (m_state.inputWindow)
        m_state.inputTime += dt;
    else
        m_state.notInputTime += dt;

    const bool marked = m_state.focus || m_state.inputWindow;
    const float blendIn = options.GetBlendInTime(0);
    bool markMoved = false;
    if (!marked && m_state.markTime > 0.0f) {
        m_state.markTime = std::max(m_state.markTime - dt, 0.0f);
        markMoved = true;
    } else if (marked && blendIn > m_state.markTime) {
        m_state.markTime = std::min(m_state.markTime + dt, blendIn);
        markMoved = true;
    }
    if (markMoved) {
        m_text.GetEnabledCache().dirty = true;
        SetLayerCachesDirty(GUIAnimKind::MARK);
        MarkGUIChanged();
        sigRedraw.emit(this);
    }

    UpdateVisibleSound();
    ApplyActualChanges();

    if (t_updateDepth >= kMaxNesting) {
        bool any = false;
        {
            const ChildLock lock(m_childLock, false);
            any = !m_drawList.empty();
        }
        if (any)
            ReportTooDeep(L"Engine::GUIWindow::Update", kUpdateWalk);
        return;
    }
    const bool shown = m_shown;
    ForEachSubWindow([&timer, shown](GUIWindow& child) { child.Update(timer, shown); });
}

const GUIAnimGoal* GUIWindow::CurrentGoalForUpdate()
{
    if (m_updateGoalChanges != m_animGoalsChanges) {
        m_updateGoal = FindAnimGoal(m_currentGoal);
        m_updateGoalChanges = m_animGoalsChanges;
    }
    return m_updateGoal;
}

void GUIWindow::AdvanceBlend(float dt)
{
    m_blendProgress += static_cast<float>(static_cast<double>(m_activeRequest.speed) * dt);
    const float stopAt = m_activeRequest.stopAtPercent;
    const bool ended = m_blendProgress >= stopAt;
    if (ended) {
        m_blending = false;
        m_blendProgress = stopAt;
    }
    const float t = m_activeRequest.blendPow == 1.0f ? m_blendProgress : std::pow(m_blendProgress, m_activeRequest.blendPow);
    const GUIAnim* target = m_activeRequest.target ? m_activeRequest.target.get() : FindAnimGoal(m_activeRequest.goal);
    if (target == nullptr) {
        // The goal was taken away during the blend: the look stays where it stands.
        m_blending = false;
        m_blendProgress = 0.0f;
        const LogSource& log = GUIWindowLogSource();
        if (log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
            Log(log, LogSeverity::WARN, LogLevel::L0).Get()
                << LogHead(L"Engine::GUIWindow::Update") << L" ANIMGOAL " << m_activeRequest.goal
                << L" was removed during its blend: the blend ends where it stands";
        return;
    }
    GUIAnim::Interpolate(m_actual, m_blendStart, t, *target, &m_text);
    if (!ended)
        return;
    m_blendProgress = 0.0f;
    SetCurrentGoal(m_activeRequest.goal);
    MarkGUIChanged();
    // The line reports where the goal put the window, not the quad of the step before.
    ApplyActualChanges();
    const LogSource& log = GUIWindowLogSource();
    if (log.IsEnabled(LogSeverity::DBG, LogLevel::L3))
        Log(log, LogSeverity::DBG, LogLevel::L3).Get()
            << LogHead(L"Engine::GUIWindow::Update") << L" ANIMGOAL_REACHED: " << m_currentGoal << L" "
            << GetQuad().GetBoundingRect().ToString();
    sigGoalReached.emit(this, m_currentGoal);
}

bool GUIWindow::StepSlot(const GUITextures& textures, std::size_t slot, float dt)
{
    const auto& animation = textures.GetAnimations(0)[slot];
    const auto& mesh = textures.GetMeshes(0)[slot];
    // Both slots often show the same objects (a layer that is not cross-fading): step them once.
    const bool sameAsSlot0 = slot == 1;
    const bool stepAnimation = animation && !(sameAsSlot0 && animation == textures.GetAnimations(0)[0]);
    const bool stepMesh = mesh && !(sameAsSlot0 && mesh == textures.GetMeshes(0)[0]);
    bool redraw = stepAnimation && animation->Update(dt);
    if (stepMesh) {
        mesh->Update(dt);
        const auto& effects = textures.GetAnimatedAnimations(0)[slot];
        bool active = effects && effects->IsRunning();
        for (const auto& instance : mesh->GetInstances())
            active = active || (instance && instance->playing);
        redraw = redraw || active;
    }
    if (redraw && m_shown) {
        MarkGUIChanged();
        sigRedraw.emit(this);
    }
    return redraw;
}

void GUIWindow::StepTextures(float dt)
{
    if (m_actual.Options().GetUpdateOnlyShownAnimations(0)) {
        for (const auto kind : {GUIAnimKind::NORMAL, GUIAnimKind::MARK, GUIAnimKind::SHAPE, GUIAnimKind::BACKGROUND}) {
            const GUITextures& layer = m_actual.Layer(kind);
            StepSlot(layer, 0, dt);
            StepSlot(layer, 1, dt);
        }
        return;
    }
    for (const auto& entry : m_textureGoals) {
        if (entry.second)
            StepSlot(*entry.second, 0, dt);
    }
}

void GUIWindow::UpdateVisibleSound()
{
    const std::wstring& cue = m_actual.Options().GetSound(GUIWindowFlag::VISIBLE, 0);
    // Nothing to start and nothing to stop: the screen quad is not even read.
    if (cue.empty() && m_visibleCueName.empty())
        return;
    const RECTANGLE<float> screen =
        (m_guiSystem != nullptr ? m_guiSystem->GetScreenQuad() : QUAD<float>()).GetBoundingRect();
    if (m_shown && Overlaps(GetQuad().GetBoundingRect(), screen)) {
        if (cue == m_visibleCueName)
            return;
        if (const auto playing = m_visibleCue.lock())
            playing->Stop();
        m_visibleCue.reset();
        m_visibleCueName = cue;
        if (cue.empty())
            return;
        try {
            m_visibleCue = MyEngine::Instance().GetSound()->PlayCue(cue, 0.0f, SoundVector{}, 0).lock();
        } catch (const error&) {
            // No sound back-end: the cue counts as played and ended, so it is not asked for again.
        }
        return;
    }
    if (const auto playing = m_visibleCue.lock()) {
        playing->Stop();
        m_visibleCue.reset();
        m_visibleCueName.clear();
    }
}

void GUIWindow::AddAnimator(std::shared_ptr<GUIWindowAnimator> animator)
{
    if (animator)
        m_animators.push_back(std::move(animator));
}

bool GUIWindow::RemoveAnimGoal(const std::wstring& name)
{
    ++m_animGoalsChanges;
    return m_animGoals.erase(name) > 0;
}

} // namespace Engine
