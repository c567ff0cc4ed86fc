/*
 * Keeps a window's place in the tree of sub-windows and moves its look between named goals. Adding
 * and removing keep the draw list, the input list, the name map and the parent pointer in step
 * under the child lock, while walks work on copies of the lists. A goal request waits in the
 * delayed queue, is applied at once, or becomes the active blend starting from the current look.
 * Goals left behind go into a history, from which later requests and the history getters take
 * earlier looks.
 */
#include "engine/engine/gui/GUIWindow.h"

#include <algorithm>
#include <cmath>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUIOptionsGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIToolTippParam.h"
#include "engine/engine/gui/GUIWindowAnimator.h"
#include "engine/engine/gui/GUIWindowCounters.h"
#include "engine/engine/gui/internal/GUIWindowInternal.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"GUIWindow", L"GUI");

// Null when the name is unknown. The goal stays owned by the map, so the pointer must not be kept
// across an Add of the same name.
template <class Goal>
const Goal* Find(const GUIWindow::GoalMap<Goal>& goals, const std::wstring& name)
{
    const auto found = goals.find(name);
    return found == goals.end() ? nullptr : found->second.get();
}

template <class Goal>
void Add(GUIWindow::GoalMap<Goal>& goals, std::shared_ptr<Goal> goal)
{
    if (!goal)
        return;
    const std::wstring name = goal->GetName();
    // Replaces a goal already held under this name.
    goals[name] = std::move(goal);
}

} // namespace

const LogSource& GUIWindowLogSource() { return s_log; }

namespace {

// A search test's value: 1 takes it as it is, other non-zero values negate it, 0 (untested)
// counts as the condition's "AND".
bool TestValue(std::int32_t test, bool value, bool untested)
{
    if (test == 0)
        return untested;
    return test == TriState::T_TRUE ? value : !value;
}

// MARK, SHAPE and BACKGROUND by value, anything else NORMAL.
GUIAnimKind::Enumeration LayerKind(std::int32_t layer)
{
    return layer >= GUIAnimKind::MARK && layer <= GUIAnimKind::BACKGROUND ? static_cast<GUIAnimKind::Enumeration>(layer)
                                                                         : GUIAnimKind::NORMAL;
}

// A negative input layer means that the draw layer counts for input too: input -1 on layer 5 gives
// 5, input 2 on layer 5 gives 2.
float InputKey(const GUIWindow& window)
{
    const GUIOptions& options = window.GetActualState().Options();
    const float input = options.GetEbeneInput(0);
    return input >= 0.0f ? input : options.GetEbene(0);
}

} // namespace

GUIWindow::GUIWindow(GUISystem* system)
    : NamedObject(L"UNNAMED_WINDOW")
    , m_text(this)
    , m_guiSystem(system)
{
    // Made with the window, so FindToolTipParam has a set to fall back to even when none was
    // added.
    m_defaultToolTip = std::make_shared<GUIToolTippParam>(this);
}

GUIWindow::~GUIWindow()
{
    // Sub-windows that others still hold must not point at a parent that is gone.
    for (const Ptr& child : m_drawList)
        child->m_parent = nullptr;
}

LogOutput& GUIWindow::LogFile() { return s_log.LogFile(); }

const std::wstring& GUIWindow::LogCategory()
{
    // Built once, so the returned reference stays valid for later callers.
    static const std::wstring s_category(s_log.Category());
    return s_category;
}

std::wstring GUIWindow::LogHead(const wchar_t* method) const
{
    return std::wstring(method) + L" ID: " + std::to_wstring(GetID()) + L" " + GetName();
}

// The walks down the tree go over snapshots of the sub-window lists: a thread then holds no
// child lock while it descends, however deep the tree is.
void GUIWindow::SetGUISystem(GUISystem* system)
{
    m_guiSystem = system;
    ForEachSubWindow([system](GUIWindow& child) { child.SetGUISystem(system); });
}

// Given a system, this window and everything below it end up without one. Given null, only this
// window's pointer is cleared and the walk down is left out.
void GUIWindow::DetachGUISystem(GUISystem* system)
{
    m_guiSystem = system;
    if (system == nullptr)
        return;
    m_guiSystem = nullptr;
    ForEachSubWindow([system](GUIWindow& child) { child.DetachGUISystem(system); });
}

void GUIWindow::SetSharedThis(const Ptr& self)
{
    if (self.get() == this)
        m_self = self;
}

// Follows the parent pointers to the root. AddSubWindow uses it to refuse a child that would close
// a loop, in which walks like this one would never end.
bool GUIWindow::IsSelfOrAncestor(const GUIWindow* window) const
{
    for (const GUIWindow* at = this; at != nullptr; at = at->m_parent) {
        if (at == window)
            return true;
    }
    return false;
}

bool GUIWindow::AddSubWindow(const Ptr& child)
{
    if (!child || child->m_parent == this || IsSelfOrAncestor(child.get()))
        return false;
    // Taken from its old parent before the own lock is acquired, so this method does not hold the
    // child locks of both parents at once. A refusal there leaves this window unchanged.
    if (child->m_parent != nullptr && !child->m_parent->RemoveSubWindow(child))
        return false;
    {
        const ChildLock lock(m_childLock, true);
        m_drawList.push_back(child);
        m_inputList.push_back(child);
        m_subWindowCount.store(static_cast<std::uint32_t>(m_drawList.size()), std::memory_order_release);
        // Among children of equal name the newest takes the entry.
        m_nameMap[child->GetName()] = child;
        child->m_self = child;
        child->m_parent = this;
        child->SetGUISystem(m_guiSystem);
        // Nothing is sorted here; the mark makes the next SortSubWindows do it.
        m_actual.Options().SetDirty(GUIOptions::Change::LAYER, true);
    }
    if (m_guiSystem != nullptr)
        m_guiSystem->CountAddedWindow();
    // The child's look now depends on this window's.
    child->SetDirty(true, true, true, true, false);
    MarkGUIChanged();
    sigRedraw.emit(this);
    return true;
}

bool GUIWindow::RemoveSubWindow(const Ptr& child)
{
    if (!child || child->m_parent != this)
        return false;
    {
        const ChildLock lock(m_childLock, true);
        for (WindowList* list : {&m_drawList, &m_inputList}) {
            const auto found = std::find(list->begin(), list->end(), child);
            if (found != list->end())
                list->erase(found);
        }
        m_subWindowCount.store(static_cast<std::uint32_t>(m_drawList.size()), std::memory_order_release);
        // A sibling of the same name added later may own the entry by now. It is erased only when
        // it leads to this very child, so the sibling can still be found.
        const auto named = m_nameMap.find(child->GetName());
        if (named != m_nameMap.end() && named->second == child)
            m_nameMap.erase(named);
        child->m_parent = nullptr;
    }
    // After the lock: a slot of the redraw signal may walk the sub-windows.
    MarkGUIChanged();
    sigRedraw.emit(this);
    return true;
}

void GUIWindow::RemoveAllSubWindows(bool /*keepOwnParts*/)
{
    // Goes over a copy, because each removal takes an entry out of the list itself. The copy also
    // keeps each child alive until its removal has finished.
    for (const Ptr& child : GetSubWindows())
        RemoveSubWindow(child);
}

void GUIWindow::SortSubWindows()
{
    GUIOptions& options = m_actual.Options();
    if (!options.IsDirty(GUIOptions::Change::LAYER))
        return;
    {
        const ChildLock lock(m_childLock, true);
        // The sort is stable: windows on the same layer keep the order they had, so they do not
        // swap places from one sort to the next.
        std::stable_sort(m_drawList.begin(), m_drawList.end(), [](const Ptr& a, const Ptr& b) {
            return a->m_actual.Options().GetEbene(0) < b->m_actual.Options().GetEbene(0);
        });
        // Starting from the sorted draw order makes it the tie-break for input. With draw layers 3
        // and 1 and input layer 0 for both, the window on layer 1 still comes first.
        m_inputList = m_drawList;
        std::stable_sort(m_inputList.begin(), m_inputList.end(),
                         [](const Ptr& a, const Ptr& b) { return InputKey(*a) < InputKey(*b); });
    }
    options.SetDirty(GUIOptions::Change::LAYER, false);
    // Docked windows take their areas in draw order.
    LayoutDockedChildren();
}

// Direct children are looked up by name first, so they win over deeper windows; then each child's
// subtree is searched in turn until one gives a result. The lock is let go before descending.
GUIWindow::Ptr GUIWindow::FindSubWindow(const std::wstring& name) const
{
    ++GUIWindowCounters::searchedWindows;
    {
        const ChildLock lock(m_childLock, false);
        if (const auto found = m_nameMap.find(name); found != m_nameMap.end())
            return found->second;
    }
    Ptr deeper;
    WalkSubWindowSnapshot(false, [&name, &deeper](GUIWindow& child) {
        deeper = child.FindSubWindow(name);
        return deeper != nullptr;
    });
    return deeper;
}

// Appends to the result without clearing it and returns only the number added by this call. The
// window itself is not tested. With a recursive condition the search goes below children that do
// not match as well.
std::size_t GUIWindow::FindSubWindows(WindowList& result, const GUIWindowSearchParam& condition) const
{
    std::size_t count = 0;
    WalkSubWindowSnapshot(false, [&result, &condition, &count](GUIWindow& child) {
        if (child.MatchesSearchParam(condition)) {
            result.push_back(child.GetSharedThis());
            ++count;
        }
        if (condition.recursive)
            count += child.FindSubWindows(result, condition);
        return false;
    });
    return count;
}

bool GUIWindow::MatchesSearchParam(const GUIWindowSearchParam& condition) const
{
    const bool all = condition.all;
    // The value is a callable so that untested conditions cost nothing; the walks up the tree for
    // visibility and input run only when asked for. An untested condition gives the neutral value,
    // true when all must hold and false when any may.
    const auto lazy = [all](std::int32_t test, auto value) { return test == 0 ? all : TestValue(test, value(), all); };
    // Mode 1 wants the name test to hold, other non-zero modes want it to fail.
    const auto named = [all](std::int32_t mode, bool holds) { return mode == 0 ? all : (mode == 1 ? holds : !holds); };
    const std::wstring name = GetName();
    const std::array<bool, 8> values{
        lazy(condition.visible, [this] { return IsVisibleInTree(true); }),
        lazy(condition.enabled, [this] { return IsEnabled(); }),
        lazy(condition.takesInput,
             [this] {
                 // Gives the same answer as TakesInput(true): the own flag decides for this
                 // window, the sub-window flags for its ancestors.
                 const bool own = (m_actual.Options().GetInputFlags(0) & GUIEventPropagation::IGNORE_THIS) == 0;
                 return own && (m_parent == nullptr || m_parent->TakesInput(false));
             }),
        lazy(condition.blending, [this] { return m_blending; }),
        lazy(condition.focus, [this] { return m_state.focus; }),
        lazy(condition.hasSubWindows, [this] { return !GetSubWindows().empty(); }),
        named(condition.namePartMode, name.find(condition.namePart) != std::wstring::npos),
        named(condition.nameMode, name == condition.name),
    };
    // With nothing tested, an "all" condition matches every window and an "any" condition none;
    // inverting swaps the two.
    const bool result = all ? std::all_of(values.begin(), values.end(), [](bool v) { return v; })
                            : std::any_of(values.begin(), values.end(), [](bool v) { return v; });
    return condition.invert ? !result : result;
}

// The copy lets the caller walk the children without the lock and keeps them alive, but it does
// not follow later additions, removals or sorting.
GUIWindow::WindowList GUIWindow::GetSubWindows() const
{
    const ChildLock lock(m_childLock, false);
    return m_drawList;
}

GUIWindow::WindowList GUIWindow::GetInputOrder() const
{
    const ChildLock lock(m_childLock, false);
    return m_inputList;
}

// Finds the target look, clears waiting requests as asked, then queues, applies or starts the
// request and hands it to the sub-windows. False means that this window has no such goal or no
// history to step through; waiting requests and look are then untouched and the sub-windows are
// not asked. The caller's request is changed: its delete type is used up.
bool GUIWindow::BlendToAnimGoal(AnimGoalRequest& request)
{
    // Read before anything is applied, because setting a goal at once rewrites the options this
    // flag comes from.
    const bool propagate = m_actual.Options().GetPropagateBlendgoalsToSubs(0);
    const GUIAnim* target = nullptr;
    // Set at once, the deformation jumps to the new shape when the request or the goal asks so.
    bool fastFFD = request.fastOnSet;
    std::wstring name = request.goal;
    AnimGoalRequest install;
    float stopAt = request.stopAtPercent;
    // A request that brings its own target needs no lookup, and its speed is not multiplied by
    // that of a goal.
    if (request.target) {
        target = request.target.get();
        install = request;
        install.stopAtPercent = stopAt = std::isnan(request.stopAtPercent) ? 1.0f : request.stopAtPercent;
    } else {
        // Stepping through the history moves the index before the goal is known to exist; this
        // value puts it back when the lookup fails.
        const std::int32_t oldIndex = m_goalHistoryIndex;
        if (request.delta != 0) {
            if (m_goalHistory.empty())
                return false;
            const auto size = static_cast<std::int64_t>(m_goalHistory.size());
            // The start is held inside the history: with 4 entries, index 3 and a delta of -1 it
            // is 2, with a delta of -9 it is 0. From there names listed in the request's goals are
            // passed over in the same direction.
            std::int64_t index = std::max<std::int64_t>(std::min(std::int64_t{m_goalHistoryIndex} + request.delta, size - 1), 0);
            const std::int64_t step = request.delta > 0 ? 1 : -1;
            while (index >= 0 && index < size) {
                name = m_goalHistory[static_cast<std::size_t>(index)];
                if (std::find(request.goals.begin(), request.goals.end(), name) == request.goals.end())
                    break;
                index += step;
            }
            m_goalHistoryIndex = static_cast<std::int32_t>(index);
        }
        const GUIAnimGoal* goal = FindAnimGoal(name);
        if (goal == nullptr) {
            m_goalHistoryIndex = oldIndex;
            return false;
        }
        target = goal;
        fastFFD = fastFFD || goal->IsFastFFDOnSetGoal();
        // A STOP_AT_PERCENT that is no number keeps the whole way.
        stopAt = std::isnan(request.stopAtPercent) ? 1.0f : std::clamp(request.stopAtPercent, 0.0f, 1.0f);
        // The two speeds multiply: a request of 2.0 on a goal of 0.5 blends with 1.0. A zero in
        // either one sets the goal at once.
        install = AnimGoalRequest(name, request.speed * goal->GetSpeed(), 0.0f, DelayDelType::DEL_ALL, false);
        install.blendPow = request.blendPow;
        install.stopAtPercent = stopAt;
    }
    // A speed that is no number sets the goal at once; an exponent that is no number eases
    // nothing. Either would turn the whole look into NaN.
    if (std::isnan(install.speed))
        install.speed = 0.0f;
    if (std::isnan(install.blendPow))
        install.blendPow = 1.0f;

    const float delay = request.delay;
    // Runs before the new request is queued, which would otherwise delete itself. With waiting
    // delays of 0.5 and 2.0 and a new delay of 1.0, DEL_BEFORE drops the first and DEL_AFTER the
    // second.
    std::erase_if(m_delayed, [&request, delay](const AnimGoalRequest& waiting) {
        switch (request.delayDelType) {
        case DelayDelType::DEL_ALL:
            return true;
        case DelayDelType::DEL_BEFORE:
            return waiting.delay <= delay;
        case DelayDelType::DEL_AFTER:
            return waiting.delay > delay;
        default:
            return false;
        }
    });
    // The request may be queued below and come back here when due; with its delete type still set
    // it would then clear the queue a second time, taking requests added since.
    request.delayDelType = DelayDelType::NONE;
    // A hidden window whose updates have stopped would never start the request: it updates
    // again until a caller gives it a time anew.
    if (m_state.hiddenUpdateTime == 0.0f)
        m_state.hiddenUpdateTime = -1.0f;

    if (request.delay > 0.0f) {
        // The request itself is queued, not the prepared one, so the goal is looked up anew when
        // the delay has run out.
        m_delayed.push_back(request);
    } else {
        if (!request.target && name != m_activeRequest.goal && s_log.IsEnabled(LogSeverity::DBG, LogLevel::L4))
            Log(s_log, LogSeverity::DBG, LogLevel::L4).Get() << LogHead(L"Engine::GUIWindow::BlendToAnimGoal")
                                                               << L" ANIMGOAL: " << name;
        if (install.speed <= 0.0f) {
            // Goes only as far as the stop share: 1 takes over the target's look, 0.5 stops
            // halfway between the current look and the target.
            GUIAnim::Interpolate(m_actual, m_actual, stopAt, *target, &m_text);
            // The goal being left must be recorded before the active request is overwritten.
            PushGoalHistory(m_activeRequest.goal);
            SetCurrentGoal(name);
            m_activeRequest = install;
            m_activeRequest.target.reset();
            m_blendProgress = 0.0f;
            m_blending = false;
            m_noActualGoal = false;
            MarkGUIChanged();
            // The cached look is stale now, not only from the next update on.
            ApplyActualChanges(fastFFD);
            // Emitted after the state is complete, so a slot sees the new goal and may ask for
            // another one.
            sigGoalReached.emit(this, m_currentGoal);
        } else {
            // The start is a copy of the look reached so far, so a request that interrupts a
            // running blend continues from there without a jump.
            m_blendStart = m_actual;
            PushGoalHistory(m_activeRequest.goal);
            m_activeRequest = install;
            m_blendProgress = 0.0f;
            m_blending = true;
            m_noActualGoal = false;
        }
    }

    if (propagate) {
        // The results of the children are ignored: one without the goal keeps its look and does
        // not make this call fail. A history step is taken in each child's own history.
        for (const Ptr& child : GetSubWindows())
            child->BlendToAnimGoal(request);
    }
    return true;
}

void GUIWindow::AdvanceDelayedRequests(float dt)
{
    // A request handed on may queue others: the length is read anew each time.
    for (std::size_t i = 0; i < m_delayed.size();) {
        m_delayed[i].delay -= dt;
        if (m_delayed[i].delay > 0.0f) {
            ++i;
            continue;
        }
        // Copied and erased before the hand-over, because BlendToAnimGoal may change the queue.
        // The index stays, since the next request has moved into this place. With delays 0.3 and
        // 1.0 and a step of 0.5, the first is started and the second keeps 0.5.
        AnimGoalRequest due = m_delayed[i];
        m_delayed.erase(m_delayed.begin() + static_cast<std::ptrdiff_t>(i));
        BlendToAnimGoal(due);
    }
}

// Shows a fixed mix of two goals without blending over time. If either goal is missing, nothing
// changes. Delayed requests stay queued, and this method does not itself emit sigGoalReached.
bool GUIWindow::SetAnimBetweenGoals(const std::wstring& a, const std::wstring& b, const float& t,
                                    const float& exponent)
{
    const GUIAnimGoal* from = FindAnimGoal(a);
    const GUIAnimGoal* to = FindAnimGoal(b);
    if (from == nullptr || to == nullptr)
        return false;
    // The exponent bends the share: t 0.5 with exponent 2 gives 0.25 of the way from a to b.
    const float u = exponent == 1.0f ? t : std::pow(t, exponent);
    GUIAnim::Interpolate(m_actual, *from, u, *to, &m_text);
    PushGoalHistory(m_activeRequest.goal);
    // Both the former goal and a go into the history, while b becomes the active one; a step back
    // from here therefore leads to a.
    PushGoalHistory(a);
    m_blendStart.AssignResolved(*from);
    m_activeRequest = AnimGoalRequest(b, 0.0f, 0.0f, DelayDelType::DEL_ALL, false);
    m_blendProgress = 0.0f;
    m_blending = false;
    m_noActualGoal = false;
    MarkGUIChanged();
    ApplyActualChanges(from->IsFastFFDOnSetGoal());
    return true;
}

// Builds the mix as a separate object and leaves the window as it is. Only a missing first goal
// gives null; when the second is missing, the result is the first goal alone, unlike
// SetAnimBetweenGoals, which refuses.
std::shared_ptr<GUIAnim> GUIWindow::CreateAnimBetweenGoals(const std::wstring& a, const std::wstring& b, float t) const
{
    const GUIAnimGoal* from = FindAnimGoal(a);
    if (from == nullptr)
        return nullptr;
    auto result = std::make_shared<GUIAnim>();
    const GUIAnimGoal* to = FindAnimGoal(b);
    if (to == nullptr || t == 0.0f || b == a)
        GUIAnim::Interpolate(*result, *from, 0.0f, *from, nullptr);
    else
        GUIAnim::Interpolate(*result, *from, t, *to, nullptr);
    return result;
}

const GUITextures& GUIWindow::GetTextures(std::int32_t layer, bool ofBlendTarget) const
{
    const auto kind = LayerKind(layer);
    const GUIAnim* source = &m_actual;
    // The blend target is the request's own look if it has one, else its named goal. When that
    // goal is gone the current look serves.
    if (ofBlendTarget && m_blending) {
        if (m_activeRequest.target)
            source = m_activeRequest.target.get();
        else if (const GUIAnimGoal* goal = FindAnimGoal(m_activeRequest.goal))
            source = goal;
    }
    if (const GUITextures* textures = source->GetTextures(kind, 0))
        return *textures;
    // Dereferenced without a test, so the current look must hold textures for every kind that
    // LayerKind can return.
    return *m_actual.GetTextures(kind, 0);
}

const GUIToolTippParam* GUIWindow::FindToolTipParam(std::uint32_t id) const
{
    for (const auto& [name, param] : m_toolTips) {
        if (param && param->GetToolTipId() == id)
            return param.get();
    }
    // The default set is returned whatever its id is, so a caller that needs an exact match has to
    // compare the id itself.
    return m_defaultToolTip.get();
}

void GUIWindow::AddToolTipParam(const std::wstring& name, std::shared_ptr<GUIToolTippParam> param)
{
    if (param)
        m_toolTips[name] = std::move(param);
}

bool GUIWindow::IsVisibleInTree(bool firstIsSelf) const
{
    bool first = true;
    for (const GUIWindow* at = this; at != nullptr; at = at->m_parent) {
        if (!at->IsVisibleForUser())
            return false;
        // Whether a window draws its sub-windows matters only to those below it. It is therefore
        // skipped for the starting window when the question is about that window itself, and
        // tested when it is asked on behalf of a child.
        if ((!first || !firstIsSelf) && !at->m_actual.Options().GetDrawSubwindows(0))
            return false;
        first = false;
    }
    return true;
}

bool GUIWindow::TakesInput(bool firstIsSelf) const
{
    bool first = true;
    for (const GUIWindow* at = this; at != nullptr; at = at->m_parent) {
        const GUIOptions& options = at->m_actual.Options();
        const std::int32_t flags = options.GetInputFlags(0);
        // The starting window is judged by its own flag only; from its parent upwards, ignoring
        // sub-windows or not drawing them blocks the input.
        if (first && firstIsSelf) {
            if ((flags & GUIEventPropagation::IGNORE_THIS) != 0)
                return false;
        } else if ((flags & GUIEventPropagation::IGNORE_SUBS) != 0 || !options.GetDrawSubwindows(0)) {
            return false;
        }
        first = false;
    }
    return true;
}

void GUIWindow::MarkGUIChanged() const
{
    if (m_guiSystem != nullptr)
        m_guiSystem->SetGUIChanged(true);
}

const std::wstring& GUIWindow::GetHistoryGoalName(std::int32_t offset) const
{
    static const std::wstring s_actual = kActualGoal;
    // Added in 64 bits, so a large offset cannot overflow. Offset 0 is the entry at the index and
    // -1 the one before it; outside the history the name of the current look is returned. The
    // reference may go stale with the next PushGoalHistory.
    const std::int64_t index = std::int64_t{m_goalHistoryIndex} + offset;
    if (index < 0 || index >= static_cast<std::int64_t>(m_goalHistory.size()))
        return s_actual;
    return m_goalHistory[static_cast<std::size_t>(index)];
}

void GUIWindow::PushGoalHistory(const std::wstring& name)
{
    ++m_goalHistoryIndex;
    // Cuts off whatever lay after the current entry: in A, B, C with the index on A, pushing D
    // leaves A, D and the index on D.
    m_goalHistory.resize(static_cast<std::size_t>(m_goalHistoryIndex));
    // A goal equal to the current entry is not stored twice; the index goes back to it.
    if (!m_goalHistory.empty() && m_goalHistory.back() == name) {
        --m_goalHistoryIndex;
        return;
    }
    m_goalHistory.push_back(name);
    // A window shown between two goals every frame pushes two names a frame; only the newest
    // entries are ever looked back at.
    if (m_goalHistory.size() > kGoalHistoryLength) {
        const std::size_t dropped = m_goalHistory.size() - kGoalHistoryLength;
        m_goalHistory.erase(m_goalHistory.begin(), m_goalHistory.begin() + static_cast<std::ptrdiff_t>(dropped));
        // The index moves down with the entries, so it still points at the name just pushed.
        m_goalHistoryIndex -= static_cast<std::int32_t>(dropped);
    }
}

const GUIShape& GUIWindow::GetShapeGoal(const std::wstring& name) const
{
    if (const GUIShapeGoal* goal = FindShapeGoal(name))
        return *goal;
    return m_actual.Shape();
}

const GUITextures& GUIWindow::GetTexturesGoal(const std::wstring& name) const
{
    if (const GUITexturesGoal* goal = FindTextureGoal(name))
        return *goal;
    return m_actual.Layer(GUIAnimKind::NORMAL);
}

// A history entry is only a name, so the goal is looked up now: one replaced since gives its new
// look, one no longer found the current look.
const GUIAnim& GUIWindow::GetAnimFromHistory(std::int32_t offset) const
{
    const std::wstring& name = GetHistoryGoalName(offset);
    if (name != kActualGoal) {
        if (const GUIAnimGoal* goal = FindAnimGoal(name))
            return *goal;
    }
    return m_actual;
}

const GUIShape& GUIWindow::GetShapeFromHistory(std::int32_t offset) const
{
    const GUIShape* shape = GetAnimFromHistory(offset).GetShape(0);
    // A goal need not carry a shape of its own; the current one fills the gap.
    return shape != nullptr ? *shape : m_actual.Shape();
}

const GUITextures& GUIWindow::GetTexturesFromHistory(std::int32_t offset, std::int32_t layer) const
{
    const GUIAnim& state = GetAnimFromHistory(offset);
    // The address tells that the history gave the current look and not a goal; its textures then
    // come straight from GetTextures.
    if (&state == &m_actual)
        return GetTextures(layer, false);
    const auto kind = LayerKind(layer);
    const GUITextures* textures = state.GetTextures(kind, 0);
    return textures != nullptr ? *textures : GetTextures(layer, false);
}

const GUIOptions& GUIWindow::GetOptionsFromHistory(std::int32_t offset) const
{
    const GUIOptions* options = GetAnimFromHistory(offset).GetOptions(0);
    return options != nullptr ? *options : m_actual.Options();
}

// Takes an absolute position in the history, unlike the getters above, whose offset counts from
// the index. Only a position outside gives null; a name without a goal gives the current look.
const GUIAnim* GUIWindow::GetHistoryState(std::int64_t index) const
{
    if (index < 0 || index >= static_cast<std::int64_t>(m_goalHistory.size()))
        return nullptr;
    const std::wstring& name = m_goalHistory[static_cast<std::size_t>(index)];
    if (name != kActualGoal) {
        if (const GUIAnimGoal* goal = FindAnimGoal(name))
            return goal;
    }
    return &m_actual;
}

const GUIShapeGoal* GUIWindow::FindShapeGoal(const std::wstring& name) const { return Find(m_shapeGoals, name); }
const GUITexturesGoal* GUIWindow::FindTextureGoal(const std::wstring& name) const
{
    return Find(m_textureGoals, name);
}
const GUIAnimGoal* GUIWindow::FindAnimGoal(const std::wstring& name) const { return Find(m_animGoals, name); }
const GUIOptionsGoal* GUIWindow::FindOptionsGoal(const std::wstring& name) const
{
    return Find(m_optionsGoals, name);
}

void GUIWindow::AddShapeGoal(std::shared_ptr<GUIShapeGoal> goal) { Add(m_shapeGoals, std::move(goal)); }
void GUIWindow::AddTextureGoal(std::shared_ptr<GUITexturesGoal> goal) { Add(m_textureGoals, std::move(goal)); }
void GUIWindow::AddAnimGoal(std::shared_ptr<GUIAnimGoal> goal)
{
    // Counts every call, also one with a null goal that Add then ignores.
    ++m_animGoalsChanges;
    Add(m_animGoals, std::move(goal));
}
void GUIWindow::AddOptionsGoal(std::shared_ptr<GUIOptionsGoal> goal) { Add(m_optionsGoals, std::move(goal)); }

void GUIWindow::ReportGoalCycle(const wchar_t* method, std::uint32_t depth) const
{
    // The exchange lets only the first caller through, even with several threads, so a window
    // warns at most once. The flag is set before the log level is tested: a report made while
    // warnings are off is not repeated later.
    if (m_goalCycleReported.exchange(true) || !s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0))
        return;
    Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
        << LogHead(method)
        << L" goals take their values from each other in a circle: resolution stopped after " << depth
        << L" steps, the goal's own value is used";
}

} // namespace Engine
