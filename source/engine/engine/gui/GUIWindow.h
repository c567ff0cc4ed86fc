#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/RWLock.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIFFD.h"
#include "engine/engine/gui/GUIOptions.h"
#include "engine/engine/gui/GUIText.h"
#include "engine/engine/gui/GUIWindowSearch.h"
#include "engine/engine/gui/GUIWindowState.h"
#include "engine/engine/gui/GUIWindowType.h"
#include "engine/engine/input/CursorAction.h"

namespace Engine {

class Cursor;
class GUIAnimGoal;
class GUICursorEventProcessed;
class GUIOptionsGoal;
class GUIShapeGoal;
class GUISystem;
class GUITexturesGoal;
class GUIToolTippParam;
class GUIWindowAnimator;
class LogOutput;
class TimeMeasure;
namespace XML {
class Node;
}

// A GUI window: everything on screen is one. A window has an actual look, a text, named goals
// to blend between, tool-tip parameters, a deformation, animators and an ordered tree of
// sub-windows that it owns. The widgets derive from it.
//
// Locks: the child lock guards the draw list, the input list and the name map; walks over the
// sub-windows take it shared, changes exclusive. A window never keeps its parent or its GUI
// system alive.
class GUIWindow : public NamedObject {
public:
    template <class Goal>
    using GoalMap = std::map<std::wstring, std::shared_ptr<Goal>, std::less<>>;
    using Ptr = std::shared_ptr<GUIWindow>;
    using WindowList = std::vector<Ptr>;
    using WindowMap = std::map<std::wstring, Ptr, std::less<>>;
    using ToolTipMap = std::map<std::wstring, std::shared_ptr<GUIToolTippParam>, std::less<>>;
    using CursorSignal = SigSlot::signal4<GUIWindow*, Cursor&, const CursorAction::Enumeration&,
                                          GUICursorEventProcessed&>;

    // The window's signals; the first argument of each is the window.
    SigSlot::signal2<GUIWindow*, const CursorAction::Enumeration&> sigClick;
    SigSlot::signal2<GUIWindow*, const CursorAction::Enumeration&> sigDoubleClick;
    SigSlot::signal1<GUIWindow*> sigQuadChanged;
    SigSlot::signal3<GUIWindow*, const GUIDrawStep::Enumeration&, bool&> sigDrawStep;
    SigSlot::signal2<GUIWindow*, const cml::vector2f&> sigMoved;
    SigSlot::signal1<GUIWindow*> sigResized;
    SigSlot::signal1<GUIWindow*> sigFocusGained;
    SigSlot::signal1<GUIWindow*> sigFocusLost;
    SigSlot::signal1<GUIWindow*> sigBecameInputWindow;
    SigSlot::signal1<GUIWindow*> sigStoppedInputWindow;
    // With the current goal name.
    SigSlot::signal2<GUIWindow*, const std::wstring&> sigGoalReached;
    CursorSignal sigCursorStartDBL;
    CursorSignal sigCursorStart;
    CursorSignal sigCursorStop;
    CursorSignal sigCursorHold;
    SigSlot::signal4<GUIWindow*, Cursor&, const cml::vector2f&, GUICursorEventProcessed&> sigCursorMove;
    // The look changed and the window must be drawn again.
    SigSlot::signal1<GUIWindow*> sigRedraw;

    // The goal-history entry that stands for the actual look, and the answer outside the history.
    static constexpr const wchar_t* kActualGoal = L"ACTUAL";

    // The system may be none: nothing is then marked changed.
    explicit GUIWindow(GUISystem* system = nullptr);
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;
    ~GUIWindow() override;

    // Every GUI window and widget writes to "Logs\GUIWindow.log" under the category "GUI".
    static LogOutput& LogFile();
    static const std::wstring& LogCategory();

    // The system and its pointer in the whole subtree.
    virtual void SetGUISystem(GUISystem* system);
    // The window takes the argument as its system; when it is a system, the window and its whole
    // subtree leave it (their pointers become null).
    virtual void DetachGUISystem(GUISystem* system);

    // Adds the window at the end of both lists, moving it from its old parent. Refused for an
    // empty window, one already here, this window itself and any of its ancestors (a cycle).
    virtual bool AddSubWindow(const Ptr& child);
    // Removes a sub-window of this window; it keeps its GUI system and cached look.
    virtual bool RemoveSubWindow(const Ptr& child);
    // RemoveSubWindow for each sub-window. A widget keeps its own parts when asked to; the plain
    // window has none and ignores the flag.
    virtual void RemoveAllSubWindows(bool keepOwnParts = false);

    // Re-sorts the lists after a sub-window came or changed its layer: the draw list by EBENE,
    // the input list by EBENE_INPUT where it is 0 or more, else EBENE; stable.
    void SortSubWindows();
    // A direct sub-window of that name, else the first found depth first in draw order.
    Ptr FindSubWindow(const std::wstring& name) const;
    // Appends the matching sub-windows in pre-order (the whole subtree when the condition is
    // recursive); returns how many were appended. The window itself is not tested.
    std::size_t FindSubWindows(WindowList& result, const GUIWindowSearchParam& condition) const;
    bool MatchesSearchParam(const GUIWindowSearchParam& condition) const;

    // The lists as they stand (copies, taken under the child lock).
    WindowList GetSubWindows() const;
    WindowList GetInputOrder() const;
    GUIWindow* GetParent() const { return m_parent; }
    // A shared pointer to this window once one holds it; empty before.
    Ptr GetSharedThis() const { return m_self.lock(); }
    // Whoever wraps a new window in a shared pointer tells it here.
    void SetSharedThis(const Ptr& self);

    std::int32_t GetType() const { return m_type; }
    GUIWindowState& GetState() { return m_state; }
    const GUIWindowState& GetState() const { return m_state; }
    const std::shared_ptr<GUIToolTippParam>& GetDefaultToolTipParam() const { return m_defaultToolTip; }
    const ToolTipMap& GetToolTipParams() const { return m_toolTips; }
    bool IsBlending() const { return m_blending; }
    bool HasNoActualGoal() const { return m_noActualGoal; }
    const std::wstring& GetCurrentGoalName() const { return m_currentGoal; }
    float GetBlendProgress() const { return m_blendProgress; }
    std::int32_t GetStencilLevel() const { return m_stencilLevel; }
    bool IsShown() const { return m_shown; }
    bool IsFrozen() const { return m_frozen; }
    const std::vector<std::shared_ptr<GUIWindowAnimator>>& GetAnimators() const { return m_animators; }

    // Sets a goal at once (the request's effective speed is 0 or less), starts a blend or queues
    // the request while it has a DELAY; first removes the waiting requests its DELAY_DEL_TYPE
    // names and then sets that to NONE. With PROPAGATE_BLENDGOALS_TO_SUBS the same request goes
    // to every sub-window. False, changing nothing, when the goal (or the history entry DELTA
    // reaches) is none of the window's animation goals.
    bool BlendToAnimGoal(AnimGoalRequest& request);
    const AnimGoalRequest& GetActiveRequest() const { return m_activeRequest; }
    // Shows the look at t (raised to the exponent unless it is 1) between goals A and B without
    // blending: no goal-reached signal, the current goal name stays. False when A or B is none of
    // the window's animation goals.
    bool SetAnimBetweenGoals(const std::wstring& a, const std::wstring& b, const float& t, const float& exponent);
    // A new state at t between goals A and B (A's own look when B is missing, t is 0 or B is A);
    // empty when A is missing. The window does not change.
    std::shared_ptr<GUIAnim> CreateAnimBetweenGoals(const std::wstring& a, const std::wstring& b, float t) const;
    // A texture layer (GUIAnimKind; other values NORMAL): of the running blend's target when
    // asked for it, else, and when that goal is gone, of the actual state.
    const GUITextures& GetTextures(std::int32_t layer, bool ofBlendTarget) const;
    // The first tool-tip parameter in name order with that TOOLTIP_ID, else the default one.
    const GUIToolTippParam* FindToolTipParam(std::uint32_t id) const;
    // Under its name, replacing one of that name.
    void AddToolTipParam(const std::wstring& name, std::shared_ptr<GUIToolTippParam> param);
    const std::vector<AnimGoalRequest>& GetDelayedRequests() const { return m_delayed; }
    // Counts the waiting requests down by dt in queue order; each whose DELAY runs out leaves
    // the queue and goes to BlendToAnimGoal. The update's first step.
    void AdvanceDelayedRequests(float dt);

    // The window's step from the timer: that of the timer's child named by the option TIME when
    // there is one, else the timer's own (capped at its maximum step); the real step undoes the
    // time factor, and with a factor of 0 is the step as the measure took it in.
    void GetStepTime(const TimeMeasure& timer, double& dt, double& realDt) const;

    // The actual ENABLED option through all ancestors.
    bool IsEnabled() const;
    // The actual VISIBLE option.
    bool IsVisible() const;
    // OVERRIDE_VISIBLE_FOR_USER decides when set; else visible with a positive cached alpha.
    bool IsVisibleForUser() const;
    // IsVisibleForUser through every ancestor, each of which (and this window too unless
    // firstIsSelf) must draw its sub-windows.
    bool IsVisibleInTree(bool firstIsSelf) const;
    // This window (when firstIsSelf) must not ignore input; every ancestor (and this window too
    // unless firstIsSelf) must neither ignore its sub-windows' input nor hide them.
    bool TakesInput(bool firstIsSelf) const;

    GUISystem* GetGUISystem() const { return m_guiSystem; }
    // Sets the GUI system's GUI-changed flag; nothing without a GUI system.
    void MarkGUIChanged() const;

    GUIText& GetText() { return m_text; }
    const GUIText& GetText() const { return m_text; }
    GUIFFD& GetFFD() { return m_ffd; }
    const GUIFFD& GetFFD() const { return m_ffd; }

    GUIAnim& GetActualState() { return m_actual; }
    const GUIAnim& GetActualState() const { return m_actual; }

    // The names of the animation goals active before the present one, and the entry the window
    // stands at (-1 while the history is empty).
    const std::vector<std::wstring>& GetGoalHistory() const { return m_goalHistory; }
    std::int32_t GetGoalHistoryIndex() const { return m_goalHistoryIndex; }
    // The entry at the index plus the offset, "ACTUAL" outside the history. Goals look back with
    // negative offsets.
    const std::wstring& GetHistoryGoalName(std::int32_t offset) const;
    // The goal the window leaves: the index grows by one and the history is cut to (or grown with
    // empty names to) that many entries; a name equal to the last entry moves the index back by
    // one instead of being appended again.
    void PushGoalHistory(const std::wstring& name);
    // Pushes the goal name of the request.
    void PushGoalHistory(const AnimGoalRequest& request) { PushGoalHistory(request.goal); }
    // The goals of that name, else the actual state's shape or NORMAL layer.
    const GUIShape& GetShapeGoal(const std::wstring& name) const;
    const GUITextures& GetTexturesGoal(const std::wstring& name) const;
    // The history entry at the offset: its animation goal's blocks, or the actual state's for
    // "ACTUAL", an entry outside the history and a name of no animation goal.
    const GUIShape& GetShapeFromHistory(std::int32_t offset) const;
    const GUITextures& GetTexturesFromHistory(std::int32_t offset, std::int32_t layer) const;
    const GUIOptions& GetOptionsFromHistory(std::int32_t offset) const;
    const GUIAnim& GetAnimFromHistory(std::int32_t offset) const;
    // The look that history entry stands for: its animation goal, or the actual state for
    // "ACTUAL" and names of no animation goal. Null outside the history.
    const GUIAnim* GetHistoryState(std::int64_t index) const;

    // Goals by name; null when the window has none of that name.
    const GUIShapeGoal* FindShapeGoal(const std::wstring& name) const;
    const GUITexturesGoal* FindTextureGoal(const std::wstring& name) const;
    const GUIAnimGoal* FindAnimGoal(const std::wstring& name) const;
    const GUIOptionsGoal* FindOptionsGoal(const std::wstring& name) const;
    // A goal under its own name, replacing one of that name.
    void AddShapeGoal(std::shared_ptr<GUIShapeGoal> goal);
    void AddTextureGoal(std::shared_ptr<GUITexturesGoal> goal);
    void AddAnimGoal(std::shared_ptr<GUIAnimGoal> goal);
    void AddOptionsGoal(std::shared_ptr<GUIOptionsGoal> goal);
    const GoalMap<GUIShapeGoal>& GetShapeGoals() const { return m_shapeGoals; }
    const GoalMap<GUITexturesGoal>& GetTextureGoals() const { return m_textureGoals; }
    const GoalMap<GUIAnimGoal>& GetAnimGoals() const { return m_animGoals; }
    const GoalMap<GUIOptionsGoal>& GetOptionsGoals() const { return m_optionsGoals; }

    // Goals that take their fields from each other in a circle would resolve without end: the
    // resolution stops at a bound and the first time logs it here (once per window).
    void ReportGoalCycle(const wchar_t* method, std::uint32_t depth) const;

    // ---- Copies, templates and loading (GUIWindowCopy.cpp, GUIWindowLoad.cpp) ----

    // A window tree is built at most this many levels deep by loading and copying: deeper
    // "WINDOW" nodes and deeper sub-windows of a template are skipped with an error line.
    static constexpr std::uint32_t kMaxNesting = 64;

    // A copy without sub-windows (a GUIWindow, or the widget's own class).
    std::unique_ptr<Object> Clone() const override;
    // A copy with its whole subtree.
    virtual std::unique_ptr<GUIWindow> CloneWithSubWindows() const;
    // A copy held by a shared pointer that it knows as its own; empty for none.
    static Ptr CloneShared(const Ptr& window, bool withSubWindows);
    // Takes over the template's name, goals, tool-tip parameters and copies of its animators
    // (after its own), its look, state, goal history, requests, text and deformation, and with
    // withSubWindows copies of its sub-windows. Entries of other names stay; the window keeps
    // its parent and, unless it is of the template's class, its type. Nothing for the window
    // itself.
    void applyVlg(const GUIWindow& pattern, bool withSubWindows);

    // Reads a window node: "PREFAB" (unless skipPrefab; the GUI system's, else the scope's
    // sub-window of that name), "NAME", the lists and parameters of "WINDOW_PARAMS", the actual
    // goal and the "WINDOW" children, made by the GUI system's factory with this window as
    // their scope. Adds to what the window has.
    using NamedObject::Load;
    virtual void Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope);
    bool HasOwnStencilBuffer() const { return m_ownStencilBuffer; }
    bool IsRestoringExtraColor() const { return m_restoreExtraColor; }

protected:
    // A copy of the template: a new id, the template's GUI system, no parent; then applyVlg.
    GUIWindow(const GUIWindow& pattern, bool withSubWindows);

    // Widgets name their kind.
    void SetType(GUIWindowType::Enumeration type) { m_type = type; }
    // A log line's head: the method, " ID: ", the object id, " ", the name.
    std::wstring LogHead(const wchar_t* method) const;

private:
    class ChildLock;

    bool IsSelfOrAncestor(const GUIWindow* window) const;

    // ---- Copies, templates and loading ----
    // The text becomes a copy of the other (connected where it is) owned by this window.
    void AssignText(const GUIText& other);
    void CopySubWindowsOf(const GUIWindow& pattern);
    // What applying the template costs a load (GUIWindowBuild).
    static std::uint64_t CopyCost(const GUIWindow& pattern);
    // The actual state becomes the goal's resolved look, without a blend.
    void SetActualFromGoal(const GUIAnimGoal& goal, const std::wstring& name);
    void LoadAnimators(const XML::Node& list, const wchar_t* item);
    void LoadSubWindows(const XML::Node& node);
    // Marks every cached value of the subtree for recomputation after a load.
    void MarkLoaded();

    bool m_restoreExtraColor = false;
    cml::vector4f m_savedExtraColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_ownStencilBuffer = false;
    std::int32_t m_type = GUIWindowType::WINDOW;
    GUIText m_text;
    WindowList m_drawList;
    WindowList m_inputList;
    WindowMap m_nameMap;
    GUIWindowState m_state;
    GUIAnim m_actual;
    GUIAnim m_blendStart;
    std::wstring m_currentGoal;
    AnimGoalRequest m_activeRequest;
    float m_blendProgress = 0.0f;
    bool m_blending = false;
    bool m_noActualGoal = true;
    std::int32_t m_goalHistoryIndex = -1;
    std::vector<std::wstring> m_goalHistory;
    ToolTipMap m_toolTips;
    std::shared_ptr<GUIToolTippParam> m_defaultToolTip;
    GUIFFD m_ffd;
    GoalMap<GUIShapeGoal> m_shapeGoals;
    GoalMap<GUITexturesGoal> m_textureGoals;
    GoalMap<GUIOptionsGoal> m_optionsGoals;
    GoalMap<GUIAnimGoal> m_animGoals;
    std::int32_t m_stencilLevel = -1;
    GUIWindow* m_parent = nullptr;
    std::vector<std::shared_ptr<GUIWindowAnimator>> m_animators;
    GUISystem* m_guiSystem;
    mutable RWLock m_lookLock;
    mutable RWLock m_childLock;
    std::weak_ptr<GUIWindow> m_self;
    std::vector<AnimGoalRequest> m_delayed;
    bool m_shown = true;
    bool m_frozen = false;
    std::wstring m_visibleCueName;
    std::optional<double> m_lastMarkFactor;
    mutable std::atomic<bool> m_goalCycleReported{false};
};

} // namespace Engine
