// Cursor routing: which window each cursor event goes to, and the focus, hot and input windows.
// Routing changes window shapes and states that the update and the drawing read on their own
// threads: it holds the frame lock those two take.
#include "engine/engine/gui/GUISystem.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUIToolTip.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/ProcessedList.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"GUISystem", L"GUI");

// Slots of the windows' lost signals run after everything else connected to them.
constexpr std::uint32_t kLastPriority = 2147483647u;

// A cursor position in whole pixels; positions far off any screen stay finite integers.
cml::vector2i Truncate(const cml::vector2f& position)
{
    const auto one = [](float value) {
        // NaN and infinity become 0, because converting them to an integer is undefined.
        if (!std::isfinite(value))
            return 0;
        // The clamp keeps the value inside the 32-bit range before the cast, which drops the
        // fraction towards zero: 12.7 gives 12, -3.9 gives -3, and 5e12 gives 1000000000.
        return static_cast<std::int32_t>(std::clamp(value, -1.0e9f, 1.0e9f));
    };
    return cml::vector2i(one(position[0]), one(position[1]));
}

// Asked before a Log is built, so that the window names and coordinates are put together only when
// the line will be written.
bool DebugLogged(std::int32_t detail) { return s_log.IsEnabled(LogSeverity::DBG, detail); }

// Runs its action when the scope ends, whichever way it ends.
template <class Action>
class OnScopeExit {
public:
    explicit OnScopeExit(Action action)
        : m_action(std::move(action))
    {
    }
    // The action must not throw: a destructor is noexcept by default, so an escaping exception
    // would end the program.
    ~OnScopeExit() { m_action(); }
    // A copy would run the action a second time when its own scope ends.
    OnScopeExit(const OnScopeExit&) = delete;
    OnScopeExit& operator=(const OnScopeExit&) = delete;

private:
    Action m_action;
};

} // namespace

// Asks the top-level windows from the back of the list to its front, the reverse of the order in
// which they are drawn, so the window drawn last gets the first chance. Returns null when none
// reports a hit.
GUISystem::WindowPtr GUISystem::WindowUnderPoint(const cml::vector2i& point) const
{
    // A snapshot: the hit test runs window code (a window disabled on the way loses the focus)
    // that must not meet the list lock held.
    thread_local std::vector<WindowPtr> t_walk;
    // A nested call on this thread appends above this mark and cuts back to its own, so each call
    // sees only its own part of the shared walk.
    const std::size_t begin = t_walk.size();
    {
        const RWLock::Hold held = m_windowsLock.LockShared();
        t_walk.insert(t_walk.end(), m_windows.rbegin(), m_windows.rend());
        m_windowsLock.Unlock(held);
    }
    const std::size_t end = t_walk.size();
    struct Cut {
        std::vector<WindowPtr>& walk;
        std::size_t begin;
        // Runs on the early return too. It drops the references the snapshot held; the returned
        // hit has its own.
        ~Cut() { walk.resize(begin); }
    } cut{t_walk, begin};
    for (std::size_t i = begin; i < end; ++i) {
        // Indexed anew each time, since a nested call may make the vector move its storage. The
        // window itself stays put, kept alive by its entry.
        GUIWindow* window = t_walk[i].get();
        if (WindowPtr hit = window->GetWindowAt(point, 1))
            return hit;
    }
    return nullptr;
}

// Takes the focus from the old window before offering it to the new one. What is stored is the
// window that SetFocus(true) hands back, which need not be the one passed in; when it hands back
// null, nobody has the focus.
void GUISystem::SetFocusWindow(const WindowPtr& window)
{
    // The frame lock comes before the focus lock, here and in OnFocusWindowLost; taking them the
    // other way round could deadlock two threads.
    const FrameLock routing(*this);
    const std::lock_guard lock(m_focusLock);
    if (window == m_focusWindow)
        return;
    // Declared after the lock, so it runs while the lock is still held and passes on whatever
    // focus the function ends with, null included. Only the return above, where nothing changes,
    // skips it.
    const OnScopeExit tellToolTips([this] { SetToolTipTargets(m_focusWindow); });
    if (const WindowPtr old = std::move(m_focusWindow)) {
        m_focusWindow.reset();
        // Disconnected before the window is told, so that its lost signal does not come back to
        // OnFocusWindowLost for a change already being made here.
        old->sigFocusLost.disconnect(this);
        old->SetFocus(false);
    }
    if (!window)
        return;
    WindowPtr taken = window->SetFocus(true);
    if (!taken)
        return;
    m_focusWindow = std::move(taken);
    m_focusWindow->sigFocusLost.connect(this, &GUISystem::OnFocusWindowLost, kLastPriority);
}

// Hands the input role from the old window to the new one under the locks, then emits the signals.
// The released signal goes out on each call that passes the early return, even with no old window;
// the set signal follows only if a window took the role.
void GUISystem::SetInputWindow(const WindowPtr& window)
{
    // Carries the accepted window out of the locked scope for the signal below.
    WindowPtr set;
    {
        const FrameLock routing(*this);
        const std::lock_guard lock(m_inputLock);
        // Without this option, setting the same window again releases it, sets it anew and emits
        // both signals.
        if (GetSendInputChangeOnChangeOnly() && window == m_inputWindow)
            return;
        if (const WindowPtr old = std::move(m_inputWindow)) {
            m_inputWindow.reset();
            old->sigStoppedInputWindow.disconnect(this);
            old->SetInputWindow(false);
        }
        if (window) {
            // As with the focus, the window may hand back another one to take the role, or null to
            // leave it empty.
            if (WindowPtr taken = window->SetInputWindow(true)) {
                m_inputWindow = taken;
                m_inputWindow->sigStoppedInputWindow.connect(this, &GUISystem::OnInputWindowLost, kLastPriority);
                set = std::move(taken);
            }
        }
    }
    // Emitted after this function's own locks are gone, so a slot can read or change the input
    // window without meeting m_inputLock held here. A caller such as CursorStart still holds the
    // frame lock.
    sigInputWindowReleased.emit();
    if (set)
        sigInputWindowSet.emit(set);
}

// Only stores the pointer: unlike the focus and input roles, the window is not told and no signal
// is connected.
void GUISystem::SetHotWindow(const WindowPtr& window)
{
    const std::lock_guard lock(m_hotLock);
    m_hotWindow = window;
}

// Returns a copy made under the lock, so the caller's window stays alive even if the focus moves
// on at once.
GUISystem::WindowPtr GUISystem::GetFocusWindow() const
{
    const std::lock_guard lock(m_focusLock);
    return m_focusWindow;
}

GUISystem::WindowPtr GUISystem::GetInputWindow() const
{
    const std::lock_guard lock(m_inputLock);
    return m_inputWindow;
}

GUISystem::WindowPtr GUISystem::GetHotWindow() const
{
    const std::lock_guard lock(m_hotLock);
    return m_hotWindow;
}

int GUISystem::OnFocusWindowLost(GUIWindow* window)
{
    const FrameLock routing(*this);
    const std::lock_guard lock(m_focusLock);
    // A late signal from a window that no longer has the focus must not take it from the present
    // one.
    if (window == nullptr || window != m_focusWindow.get())
        return 0;
    // The window has already let go: telling it again would fade its mark a second time.
    const WindowPtr old = std::move(m_focusWindow);
    m_focusWindow.reset();
    old->sigFocusLost.disconnect(this);
    // The tool tips follow the focus: none may keep a window that gave it up.
    SetToolTipTargets(m_focusWindow);
    return 0;
}

// The window gave up the role by itself, so it is not told again; only the released signal is
// passed on, after the lock is let go.
int GUISystem::OnInputWindowLost(GUIWindow* window)
{
    {
        const std::lock_guard lock(m_inputLock);
        if (window == nullptr || window != m_inputWindow.get())
            return 0;
        const WindowPtr old = std::move(m_inputWindow);
        m_inputWindow.reset();
        old->sigStoppedInputWindow.disconnect(this);
    }
    sigInputWindowReleased.emit();
    return 0;
}

// Moves the focus to the window under the last stored cursor position, but only if a check was
// asked for since the last one. Several requests before a call are thus served by a single hit
// test.
void GUISystem::focusCheck()
{
    const FrameLock routing(*this);
    if (!m_focusCheckPending.exchange(false, std::memory_order_acq_rel))
        return;
    const WindowPtr old = GetFocusWindow();
    // The request is already used up here: a window that keeps its focus is not asked again until
    // something sets the flag anew.
    if (old && !old->CanLoseFocus())
        return;
    const cml::vector2i at(m_lastCursorX.load(std::memory_order_relaxed), m_lastCursorY.load(std::memory_order_relaxed));
    SetFocusWindow(WindowUnderPoint(at));
    const WindowPtr focus = GetFocusWindow();
    // Compared with the focus actually reached, not with the window hit, since SetFocusWindow may
    // end with another window or none.
    if (focus == old || !DebugLogged(LogLevel::L2))
        return;
    if (focus)
        Log(s_log, LogSeverity::DBG, LogLevel::L2).Get() << L"Engine::GUISystem::focusCheck" << L" Focus: "
                                                         << focus->GetName();
    else
        Log(s_log, LogSeverity::DBG, LogLevel::L2).Get() << L"Engine::GUISystem::focusCheck"
                                                         << L" Nothing Under Cursor!";
}

// Gathers the candidates of all top-level windows, each with a path whose first element is the
// window's rank from the front. The screen quad is the clip they start from.
std::vector<GUIInputCandidate> GUISystem::CollectInputCandidates() const
{
    std::vector<GUIInputCandidate> candidates;
    const POLYGON<float> clip(GetScreenQuad());
    std::vector<WindowPtr> windows = GetWindows();
    std::vector<std::int32_t> path{0};
    for (std::size_t i = windows.size(); i-- > 0;) {
        // The last window in the list gets 0: with three windows, index 2 gives 0 and index 0
        // gives 2. The path is shared between the passes, so a window has to leave its length as
        // it found it.
        path[0] = static_cast<std::int32_t>(windows.size() - 1 - i);
        windows[i]->CollectInputCandidates(candidates, path, clip);
    }
    return candidates;
}

// Starts a press: the window under the cursor gets the focus, becomes the hot window that later
// holds, moves and the stop go to, and may become the input window. The event then goes to it and
// its parents.
void GUISystem::CursorStart(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed)
{
    const FrameLock routing(*this);
    // A press while another runs (a second button during a drag) does nothing to the GUI.
    if (GetHotWindow())
        return;
    processed.MarkProcessed(L"GUISYSTEM");
    // CursorStop compares with this, so that only the action that began the press can end it.
    m_currentAction = action;
    const cml::vector2i at = Truncate(cursor.GetPosition());
    SetFocusWindow(WindowUnderPoint(at));
    const WindowPtr focus = GetFocusWindow();
    if (!focus) {
        if (DebugLogged(LogLevel::L2))
            Log(s_log, LogSeverity::DBG, LogLevel::L2).Get() << L"Engine::GUISystem::CursorStart"
                                                             << L" Nothing under Cursor!" << L" X: " << at[0]
                                                             << L" Y: " << at[1];
        // A press on nothing clears the input window. Under the double-click rule it does so only
        // if there is one, which spares a released signal with nothing to release.
        if (!GetSetInputWindowOnDblOnly() || GetInputWindow())
            SetInputWindow(nullptr);
        return;
    }
    if (DebugLogged(LogLevel::L2))
        Log(s_log, LogSeverity::DBG, LogLevel::L2).Get() << L"Engine::GUISystem::CursorStart" << L" Focus/Hot: "
                                                         << focus->GetName() << L" X: " << at[0] << L" Y: " << at[1];
    SetHotWindow(focus);
    // The window's own setting wins over the system's; T_NONE leaves the choice to the system.
    const TriState::Enumeration dblOnly = focus->GetActualState().Options().GetOverrideSetInputWindowOnDblOnly(0);
    // Where a double click is required, a single press keeps the role only for the window that
    // already has it; a press on another window clears it without passing it on.
    if (dblOnly == TriState::T_TRUE || (dblOnly == TriState::T_NONE && GetSetInputWindowOnDblOnly()))
        SetInputWindow(GetInputWindow() == focus ? focus : nullptr);
    else
        SetInputWindow(focus);
    focus->BringToFront(nullptr);
    GUICursorEventProcessed list;
    // "GUISYSTEM" was marked as soon as the press was accepted; "GUI" is added only if a window in
    // the chain reports the event processed.
    focus->CursorStartToParents(cursor, action, list);
    if (list.IsProcessed())
        processed.MarkProcessed(L"GUI");
}

// Handles a double click as a complete press of its own. Unlike CursorStart, it marks the event
// processed only when a window took the focus.
void GUISystem::CursorStartDBL(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed)
{
    const FrameLock routing(*this);
    if (GetHotWindow())
        return;
    m_currentAction = action;
    const cml::vector2i at = Truncate(cursor.GetPosition());
    SetFocusWindow(WindowUnderPoint(at));
    const WindowPtr focus = GetFocusWindow();
    if (focus) {
        if (DebugLogged(LogLevel::L2))
            Log(s_log, LogSeverity::DBG, LogLevel::L2).Get() << L"Engine::GUISystem::CursorStartDBL"
                                                             << L" Focus/Hot: " << focus->GetName() << L" X: "
                                                             << at[0] << L" Y: " << at[1];
        processed.MarkProcessed(L"GUISYSTEM");
        // Hot only while the handlers run. As it is cleared at the end, a CursorStop that follows
        // finds no press and does nothing.
        SetHotWindow(focus);
        focus->BringToFront(nullptr);
        GUICursorEventProcessed list;
        focus->CursorStartDBLToParents(cursor, action, list);
        if (list.IsProcessed())
            processed.MarkProcessed(L"GUI");
    }
    // A double click sets the input window whatever the single-press rules say, and leaves no
    // press running.
    SetInputWindow(focus);
    SetHotWindow(nullptr);
}

template <class Call>
void GUISystem::RouteToPreferred(const wchar_t* method, bool withPosition, ProcessedList& processed, Call&& call)
{
    // The order of preference is hot, focus, input, so during a drag the pressed window keeps
    // getting events even when the focus has moved to another. These copies also keep the target
    // alive if a handler clears the role.
    const WindowPtr hot = GetHotWindow();
    const WindowPtr focus = hot ? nullptr : GetFocusWindow();
    const WindowPtr input = hot || focus ? nullptr : GetInputWindow();
    const WindowPtr& target = hot ? hot : focus ? focus : input;
    if (!target)
        return;
    if (DebugLogged(LogLevel::L4)) {
        const wchar_t* role = hot ? L" Hot: " : focus ? L" Focus: " : L" SendInputTo: ";
        Log line(s_log, LogSeverity::DBG, LogLevel::L4);
        std::wostream& out = line.Get();
        out << method << role << target->GetName();
        if (withPosition)
            out << L" X: " << m_lastCursorX.load(std::memory_order_relaxed) << L" Y: "
                << m_lastCursorY.load(std::memory_order_relaxed);
    }
    processed.MarkProcessed(L"GUISYSTEM");
    GUICursorEventProcessed list;
    call(*target, list);
    if (list.IsProcessed())
        processed.MarkProcessed(L"GUI");
}

// The action is not compared with the one that began the press: a hold of any action goes to the
// preferred window.
void GUISystem::CursorHold(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed)
{
    const FrameLock routing(*this);
    RouteToPreferred(L"Engine::GUISystem::CursorHold", false, processed,
                     [&](GUIWindow& target, GUICursorEventProcessed& list) {
                         target.CursorHoldToParents(cursor, action, list);
                     });
}

// Ends the press begun by CursorStart. Without a hot window, or with another action than the one
// that started it, the event is ignored and left unmarked.
void GUISystem::CursorStop(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed)
{
    const FrameLock routing(*this);
    const WindowPtr hot = GetHotWindow();
    if (!hot || action != m_currentAction)
        return;
    const cml::vector2i at = Truncate(cursor.GetPosition());
    if (DebugLogged(LogLevel::L2))
        Log(s_log, LogSeverity::DBG, LogLevel::L2).Get() << L"Engine::GUISystem::CursorStop" << L" Hot: "
                                                         << hot->GetName() << L" X: " << at[0] << L" Y: " << at[1];
    processed.MarkProcessed(L"GUISYSTEM");
    m_currentAction = action;
    // The focus follows the cursor: the press ends over its window while that still has it.
    const bool over = hot == GetFocusWindow();
    GUICursorEventProcessed list;
    hot->CursorStopToParents(cursor, action, list, over);
    if (list.IsProcessed())
        processed.MarkProcessed(L"GUI");
    // Cleared only after the handlers have run, so they still see the press as theirs. Until then
    // CursorStart would turn a new press away.
    SetHotWindow(nullptr);
    // Releasing this action also takes the input role away, whichever window the press had given
    // it to.
    if (action == CursorAction::ACTION2)
        SetInputWindow(nullptr);
}

// Stores the position first, then updates the focus, then routes, so a move without a press
// already reaches the window newly under the cursor. Tool tips hear of it last, with the
// untruncated position.
void GUISystem::CursorMove(Cursor& cursor, const cml::vector2f& position, ProcessedList& processed)
{
    const FrameLock routing(*this);
    const cml::vector2i at = Truncate(position);
    m_lastCursorX.store(at[0], std::memory_order_relaxed);
    m_lastCursorY.store(at[1], std::memory_order_relaxed);
    SetFocusCheckPending();
    // With the constant check on, the request stays pending for a later focusCheck call, and this
    // move is routed by the old focus.
    if (!GetConstantFocusCheck())
        focusCheck();
    RouteToPreferred(L"Engine::GUISystem::CursorMove", true, processed,
                     [&](GUIWindow& target, GUICursorEventProcessed& list) {
                         target.CursorMoveToParents(cursor, position, list);
                     });
    MoveToolTips(position);
}

// ---- Tool tips ----

void GUISystem::AddToolTip(GUIToolTip* toolTip)
{
    const std::lock_guard lock(m_toolTipLock);
    // Null and duplicates are ignored. The list holds bare pointers, so a tool tip must be removed
    // before it is destroyed.
    if (toolTip != nullptr && std::find(m_toolTips.begin(), m_toolTips.end(), toolTip) == m_toolTips.end())
        m_toolTips.push_back(toolTip);
}

void GUISystem::RemoveToolTip(GUIToolTip* toolTip)
{
    const std::lock_guard lock(m_toolTipLock);
    std::erase(m_toolTips, toolTip);
}

std::size_t GUISystem::GetToolTipCount() const
{
    const std::lock_guard lock(m_toolTipLock);
    return m_toolTips.size();
}

void GUISystem::SetToolTipTargets(const WindowPtr& window)
{
    // Index walk: a tool tip's slots may make or destroy tool tips of this system.
    const std::lock_guard lock(m_toolTipLock);
    // The size is read again at each step, and no iterator is kept that an added tool tip could
    // invalidate.
    for (std::size_t i = 0; i < m_toolTips.size(); ++i)
        m_toolTips[i]->SetTarget(window);
}

void GUISystem::MoveToolTips(const cml::vector2f& position)
{
    const std::lock_guard lock(m_toolTipLock);
    for (std::size_t i = 0; i < m_toolTips.size(); ++i)
        m_toolTips[i]->OnCursorMoved(position);
}

} // namespace Engine

namespace Engine {

namespace {

// Element by element as unsigned numbers; of two paths where one begins the other, the longer
// comes first, so sub-windows come before their parent.
bool PathBefore(const std::vector<std::int32_t>& left, const std::vector<std::int32_t>& right)
{
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        // As unsigned, a negative element sorts behind all others: -1 counts as 4294967295.
        const auto a = static_cast<std::uint32_t>(left[i]);
        const auto b = static_cast<std::uint32_t>(right[i]);
        if (a != b)
            return a < b;
    }
    // For {0} and {0, 2} the shared part is equal, so the longer {0, 2} comes first. Equal paths
    // give false both ways, as std::sort requires.
    return left.size() > right.size();
}

// Strictly greater: with a limit of 0 a fully hidden window fails, and with 0.5 one that is
// exactly half visible fails too.
bool Qualifies(const GUIInputCandidate& candidate, float limit) { return candidate.visibleFraction > limit; }

cml::vector2f CentreOf(const GUIWindow& window)
{
    // The cached values are brought up to date before the quad is read, so that the centre does
    // not come from an earlier layout.
    window.UpdateCachedValues();
    return window.GetQuad().GetRelPoint(cml::vector2f(0.5f, 0.5f));
}

} // namespace

void GUISystem::AddUserFocusFilter(const std::shared_ptr<GUIWindowSearch>& search)
{
    if (!search)
        return;
    AddInputFilter(*search);
    // focusCheck does nothing without a pending request, so it is set here to test the focus
    // against the new filters at once, without waiting for the cursor to move.
    SetFocusCheckPending();
    focusCheck();
}

void GUISystem::ClearUserFocusFilters()
{
    ClearInputFilters();
    SetFocusCheckPending();
    focusCheck();
}

void GUISystem::BringInputWindowForward()
{
    // Moved behind its parent's other children only when it may come to the front; the
    // ancestors then climb as they allow.
    if (const WindowPtr window = GetInputWindow())
        window->BringToFront(nullptr);
}

// Used when there is no starting point to move from: takes the focus window if it is a candidate,
// otherwise the first in the caller's order. The visibility limit is not applied. With no
// candidates it returns false and leaves the input window alone.
bool GUISystem::SetFallbackInputWindow(const std::vector<GUIInputCandidate>& candidates, bool bringToFront)
{
    if (candidates.empty())
        return false;
    const WindowPtr focus = GetFocusWindow();
    const GUIInputCandidate* chosen = &candidates.front();
    for (const GUIInputCandidate& candidate : candidates) {
        if (focus && candidate.window == focus) {
            chosen = &candidate;
            break;
        }
    }
    SetInputWindow(chosen->window);
    if (bringToFront)
        BringInputWindowForward();
    return true;
}

// Moves the input role to the next candidate in path order, or the previous one when order is
// false, wrapping at the ends and passing over those not visible enough. The frame lock is held
// throughout, so the windows cannot be updated between collecting and choosing.
bool GUISystem::StepInputWindow(bool order, bool bringToFront, float limit)
{
    const FrameLock routing(*this);
    std::vector<GUIInputCandidate> candidates = CollectInputCandidates();
    std::sort(candidates.begin(), candidates.end(),
              [](const GUIInputCandidate& left, const GUIInputCandidate& right) {
                  return PathBefore(left.path, right.path);
              });
    if (!order)
        std::reverse(candidates.begin(), candidates.end());
    const WindowPtr input = GetInputWindow();
    // With no input window nothing matches, which leads to the fallback just as an input window
    // that is not a candidate does.
    const auto current = std::find_if(candidates.begin(), candidates.end(),
                                      [&input](const GUIInputCandidate& candidate) {
                                          return input && candidate.window == input;
                                      });
    if (current == candidates.end())
        return SetFallbackInputWindow(candidates, bringToFront);
    const std::size_t start = static_cast<std::size_t>(current - candidates.begin());
    std::size_t next = start;
    do {
        // With four candidates, the step from index 3 gives (3 + 1) % 4 = 0. The loop ends at the
        // start at the latest, so if no other qualifies the present window is set again and the
        // result is still true.
        next = (next + 1) % candidates.size();
    } while (next != start && !Qualifies(candidates[next], limit));
    SetInputWindow(candidates[next].window);
    if (bringToFront)
        BringInputWindowForward();
    return true;
}

// Moves the input role to the window that lies best in the given direction, weighing angle against
// distance. Returns false, with the role unchanged, when there is no usable direction or nothing
// suitable lies that way.
bool GUISystem::MoveInputWindow(const cml::vector2f& direction, bool bringToFront, float limit)
{
    const FrameLock routing(*this);
    const std::vector<GUIInputCandidate> candidates = CollectInputCandidates();
    const WindowPtr input = GetInputWindow();
    // Two candidates leave no choice of direction.
    if (candidates.size() < 3 || !input)
        return SetFallbackInputWindow(candidates, bringToFront);
    const double dx = direction[0];
    const double dy = direction[1];
    // Only the direction counts: the score divides by this length, so (1, 0) and (50, 0) choose
    // the same window.
    const double length = std::sqrt(dx * dx + dy * dy);
    // No direction: nothing lies in it.
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    const cml::vector2f origin = CentreOf(*input);
    WindowPtr best = input;
    // A candidate must beat this small positive score, which rules out windows behind the input
    // window (negative) or exactly at right angles to it (0).
    double bestScore = 0.001;
    for (const GUIInputCandidate& candidate : candidates) {
        if (candidate.window == input || !Qualifies(candidate, limit))
            continue;
        const cml::vector2f centre = CentreOf(*candidate.window);
        const double vx = static_cast<double>(centre[0]) - origin[0];
        const double vy = static_cast<double>(centre[1]) - origin[1];
        const double distance = std::sqrt(vx * vx + vy * vy);
        // A window centred on the input window has no direction from it.
        if (!(distance > 0.0))
            continue;
        // The cosine of the angle over the distance in hundreds. For direction (1, 0), a window
        // 200 straight ahead scores 1 / 2 = 0.5 and one 300 ahead 0.33; one at (100, 100) has
        // cosine 0.707 and distance 141.4, so it also scores about 0.5.
        const double score = ((vx / distance) * (dx / length) + (vy / distance) * (dy / length)) / (distance / 100.0);
        if (score > bestScore) {
            bestScore = score;
            best = candidate.window;
        }
    }
    if (best == input)
        return false;
    SetInputWindow(best);
    if (bringToFront)
        BringInputWindowForward();
    return true;
}

} // namespace Engine
