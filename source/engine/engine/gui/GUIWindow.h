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
#include "engine/engine/foundation/POLYGON.h"
#include "engine/engine/foundation/ReadableTypeName.h"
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
class DepthStencilState;
class GUIAnimGoal;
class GUICursorEventProcessed;
struct GUIInputCandidate;
class GUIOptionsGoal;
class GUIShapeGoal;
class GUISystem;
class GUITexturesGoal;
class GUIToolTippParam;
class GUIWindowAnimator;
class ISoundPlayAble;
class ISprite;
class LogOutput;
class TimeMeasure;
struct GUIDrawCache;
struct SpriteQuad;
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
    // For owners that lay out windows (a scrolling panel): the window asks to be placed again.
    // The engine's own code does not emit it.
    SigSlot::signal1<GUIWindow*> sigUpdateRequest;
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
    // -1 while awake. A positive countdown runs down with the window's update and stops at 0;
    // at 0 the window skips its update (a screen that has blended out sleeps). Set and read on
    // the update step.
    float GetSleepCountdown() const { return m_sleepCountdown; }
    void SetSleepCountdown(float seconds) { m_sleepCountdown = seconds; }
    // Seconds of step time a hidden window goes on updating, its sub-windows with it; negative:
    // for ever. A screen that blends out gets a time (the menus set it), so the screens not on
    // show cost nothing. Set and read on the update step.
    float GetHiddenUpdateTime() const { return m_state.hiddenUpdateTime; }
    void SetHiddenUpdateTime(float seconds) { m_state.hiddenUpdateTime = seconds; }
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

    // The actual ENABLED option through all ancestors, cached; a disabled window loses the focus
    // and the input-window state.
    bool IsEnabled() const;
    // VISIBLE, or VISIBLE_ON_MOVING while the deformation moves; with VISIBLE_ON_LANGUAGE_ONLY
    // only in the language VISIBLE_ON_LANGUAGE.
    bool IsVisible() const;
    // OVERRIDE_VISIBLE_FOR_USER decides when set; else visible with a positive colour alpha
    // times alpha.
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
    // one instead of being appended again. The history keeps the newest kGoalHistoryLength
    // entries, the oldest dropped first.
    static constexpr std::size_t kGoalHistoryLength = 32;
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

    // ---- Update and the cached look ----
    // The cached look (quad, colour, alpha, enabled) is computed on demand from the actual state
    // and the parent's look, and kept until SetDirty invalidates it. The getters take the look
    // lock shared and nest (GetQuad calls FitShapeToText, which calls GetQuad); a thread that
    // already holds a window's look lock does not take it again. They are const because they
    // only fill caches; their side effects (IsEnabled may take the focus away) are the
    // window's own business.

    // One frame of the window and its subtree; parentShown is the parent's shown flag (true for
    // a top-level window). Widgets that count time override it and call it.
    virtual void Update(const TimeMeasure& timer, const bool& parentShown);
    // Marks cached values stale here and, when anything new became stale, in the whole subtree.
    void SetDirty(bool quad, bool color, bool alpha, bool enabled, bool ffdReset = false);
    // Turns the changed flags of the actual state into one SetDirty; ffdReset makes the
    // deformation take the new quad at once.
    void ApplyActualChanges(bool ffdReset = false);
    const QUAD<float>& GetQuad() const;
    // The window's quad from its shape and its ancestors' shapes, no cache touched, no text
    // fitting, no deformation.
    static QUAD<float> CalcQuad(const GUIWindow& window, bool withAnimators);
    const cml::vector4f& GetColor() const;
    const float& GetAlpha() const;
    // GetQuad, GetColor, GetAlpha and IsEnabled.
    const GUIWindowState& UpdateCachedValues() const;
    // How far the marked look is faded in; not clamped.
    float GetMarkFactor() const;
    // Sets the absolute shape to what the text needs (plus 4 pixels right and bottom).
    void FitShapeToText();
    // The rectangle the window needs for its text area to hold its text.
    RECTANGLE<float> MeasureText() const;
    // Gives the docked sub-windows their parts of LAYOUT_AREA, in draw order.
    void LayoutDockedChildren();
    // Refreshes the cached look and rebuilds the stale draw caches now.
    void RebuildDrawData();
    // The draw cache of a slot (0 or 1) of a layer (GUIAnimKind) of the actual state. Skipped,
    // leaving the cache stale, while this thread reads the window's look.
    void BuildLayerCache(std::int32_t layer, std::size_t slot, float weight);
    // The draw cache of the enabled or the disabled text; skipped like BuildLayerCache.
    void BuildTextCache(bool enabled, float weight);
    // Tells the GUI system where a text laid out anew changed the picture.
    void NoteTextRebuilt(const RECTANGLE<float>* before, const std::vector<SpriteQuad>& quads) const;
    // The window itself or its nearest ancestor that draws through an active deformation.
    GUIWindow* GetFFDWindow() const;
    // Gains or loses the focus (the input-window state); returns the window whose state changed
    // (an ancestor with TO_PARENT), empty when refused.
    Ptr SetFocus(bool gain);
    Ptr SetInputWindow(bool gain);
    void SetFrozen(bool frozen) { m_frozen = frozen; }
    void AddAnimator(std::shared_ptr<GUIWindowAnimator> animator);
    // False when the window has no animation goal of that name.
    bool RemoveAnimGoal(const std::wstring& name);
    // The SOUND_ON_VISIBLE cue the window started last; empty when it was stopped.
    const std::wstring& GetVisibleCueName() const { return m_visibleCueName; }

    // ---- Drawing (GUIWindowDraw.cpp, GUIWindowStencil.cpp) ----
    // Drawing runs on the render thread under the GUI system's frame lock and is not
    // re-entrant per GUI system: the sprite batcher and the stencil buffer are shared.

    // The stencil pass over the subtree, the window drawn with the screen rectangle as its clip,
    // then the renderer's default depth/stencil state. The GUI system passes the screen's
    // bounding rectangle, worked out once a frame.
    void DrawToScreen();
    void DrawToScreen(const RECTANGLE<float>& screen);
    // The window and its subtree in the window's DRAW_STEPS. A window touching the clip only at
    // its edge is off screen: it skips its own steps but still walks its sub-windows.
    virtual void Draw(const RECTANGLE<float>& clip);
    // WINDOW step: the NORMAL layer, and the MARK layer while the window is marked.
    void DrawWindowLayers();
    // BACKGROUND step; it rebuilds its stale caches whatever "LAZY_UPDATES" says.
    void DrawBackgroundLayer();
    // TEXTS step, with DRAW_TEXT on.
    void DrawTexts();
    // SUBWINDOWS step: each sub-window in draw order, clipped to this window with
    // DRAW_IN_CLIENT_AREA_ONLY.
    void DrawSubWindows(const RECTANGLE<float>& clip);
    // The batcher's mode word (the deformation's where the window draws deformed) and the
    // window's extra colour for the batcher's pass.
    void PrepareSprite();
    void DrawLayerCache(ISprite& sprite, const GUIDrawCache& cache, unsigned subdivision) const;
    // Without allQuads the text cursor's quads (index -1) are left out.
    void DrawTextCache(ISprite& sprite, const GUIDrawCache& cache, bool allQuads) const;

    // Gives each window with DRAW_IN_CLIENT_AREA_ONLY the next stencil bit (1 to 7 of the 8-bit
    // buffer), written with its shape where its nearest clipping ancestor's bit is set. The top
    // call clears the buffer to 1 first. A window past the seventh bit gets none (logged once
    // per pass); its sub-windows keep the bit of the clipping ancestor.
    void CreateStencilBuffer(std::int32_t& nextBit, std::int32_t parentBit, const RECTANGLE<float>& clip, bool top);
    // The SHAPE layer, else the NORMAL layer, into the stencil buffer.
    void DrawStencilShape();
    // Only pixels inside this window's stencil bit pass from now on; the state bound before is
    // kept in saved the first time.
    void ApplyStencilTest(std::shared_ptr<DepthStencilState>& saved);
    void RestoreStencilState(std::shared_ptr<DepthStencilState>& saved);
    // Entering a window with its own stencil buffer builds that buffer; leaving it restores the
    // buffer of the nearest enclosing owner, else of the whole tree.
    void RebuildStencilBuffer(bool leaving);
    // The 8-bit stencil buffer's highest bit a pass gives out.
    static constexpr std::int32_t kMaxStencilBit = 7;

    // Places sprite quads into the window as its layers are placed: from the rectangle of the
    // draw quad (a relative quad of the window) into the window's possibly rotated quad, or with
    // relativeInput from positions 0..1 inside it (which become the texture coordinates); with
    // the deformation's parameters where the window draws deformed.
    void TransformSpriteQuads(std::vector<SpriteQuad>& quads, const QUAD<float>& drawQuad, bool relativeInput) const;

    // ---- Hit test ----
    // Passes every input filter of the GUI system.
    bool PassesInputFilters() const;
    // The frontmost, deepest window of this subtree under the screen point, clipped to the GUI
    // system's screen quad. Modes: 0 geometry only, 1 cursor routing (visibility and
    // FOCUS_FLAGS count), anything else visibility only.
    Ptr GetWindowAt(const cml::vector2i& point, const std::int32_t& mode);
    Ptr HitTest(const cml::vector2i& point, const std::int32_t& mode, const POLYGON<float>& clip);

    // ---- Focus, input window and cursor handling (GUIWindowInput.cpp) ----
    // The GUI system routes each cursor event to a window and then its ancestors with one list.
    // Each handler first asks the list: once an earlier window consumed the event, the window
    // only records itself (and a stop still ends its own press) and does nothing else.

    // False while the window is dragged or resized with the mouse: it keeps the focus while the
    // cursor runs ahead of it.
    bool CanLoseFocus() const;
    // Moves the child (when not null) to the end of both lists, unsorted, then climbs to the
    // root: each window moves in front of its siblings only when its CAN_BRING_TO_FRONT is on,
    // a top-level one through the GUI system.
    void BringToFront(GUIWindow* child);
    // A double-click start: always consumed, never drags, and its release is no click.
    virtual void onCursorStartDBL(Cursor& cursor, const CursorAction::Enumeration& action,
                                  GUICursorEventProcessed& processed);
    // Records the press, grabs a corner, an edge or the inside for ACTION1 and arms the click.
    virtual void onCursorStart(Cursor& cursor, const CursorAction::Enumeration& action,
                               GUICursorEventProcessed& processed);
    virtual void onCursorHold(Cursor& cursor, const CursorAction::Enumeration& action,
                              GUICursorEventProcessed& processed);
    // Ends the press; true when it was a click (short enough, armed, the window marked and the
    // cursor back over it: releasedOver).
    virtual bool onCursorStop(Cursor& cursor, const CursorAction::Enumeration& action,
                              GUICursorEventProcessed& processed, bool releasedOver);
    // Drags or resizes the window while ACTION1 holds a grab.
    virtual void onCursorMove(Cursor& cursor, const cml::vector2f& position, GUICursorEventProcessed& processed);
    // The handler on this window, then on each ancestor, with the same list.
    void CursorStartDBLToParents(Cursor& cursor, const CursorAction::Enumeration& action,
                                 GUICursorEventProcessed& processed);
    void CursorStartToParents(Cursor& cursor, const CursorAction::Enumeration& action,
                              GUICursorEventProcessed& processed);
    void CursorHoldToParents(Cursor& cursor, const CursorAction::Enumeration& action,
                             GUICursorEventProcessed& processed);
    void CursorMoveToParents(Cursor& cursor, const cml::vector2f& position, GUICursorEventProcessed& processed);
    // Returns this window's own result.
    bool CursorStopToParents(Cursor& cursor, const CursorAction::Enumeration& action,
                             GUICursorEventProcessed& processed, bool releasedOver);
    // Appends this window (unless INPUT_FLAGS ignores it) and its subtree in pre-order, front
    // first at every level; path leads here, clip is what the ancestors let show.
    void CollectInputCandidates(std::vector<GUIInputCandidate>& candidates, const std::vector<std::int32_t>& path,
                                const POLYGON<float>& clip);

protected:
    // A copy of the template: a new id, the template's GUI system, no parent; then applyVlg.
    GUIWindow(const GUIWindow& pattern, bool withSubWindows);

    // Widgets name their kind.
    void SetType(GUIWindowType::Enumeration type) { m_type = type; }
    // A log line's head: the method, " ID: ", the object id, " ", the name.
    std::wstring LogHead(const wchar_t* method) const;

private:
    class ChildLock;
    class LookLock;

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

    // ---- Update and the cached look ----
    // The getters fill caches; windows live in shared pointers and are never const objects.
    GUIWindow& Mutable() const { return const_cast<GUIWindow&>(*this); }
    // Calls f with each sub-window in draw order, from a snapshot: f may change the lists.
    template <class F>
    void ForEachSubWindow(F&& f) const;
    // Calls f with each sub-window in input order, front first, from a snapshot, until f returns
    // true; says whether it did.
    template <class F>
    bool ForEachSubWindowFrontFirst(F&& f) const;
    // Both walks: the input list back to front, or the draw list in order; stops when f says true.
    template <class F>
    bool WalkSubWindowSnapshot(bool inputOrder, F&& f) const;
    void AdvanceBlend(float dt);
    const GUIAnimGoal* CurrentGoalForUpdate();
    // Every change of the current goal's name goes through here, so Update sees it.
    void SetCurrentGoal(const std::wstring& name)
    {
        m_currentGoal = name;
        ++m_animGoalsChanges;
    }
    void StepTextures(float dt);
    bool StepSlot(const GUITextures& textures, std::size_t slot, float dt);
    void UpdateVisibleSound();
    void SetLayerCachesDirty(GUIAnimKind::Enumeration kind);
    // The parent's quad (laying out its docked children first when this window docks), else
    // the screen quad.
    QUAD<float> ParentQuad() const;
    // The text scale of TEXT_SCALE_MODE for an area of that size.
    cml::vector2f TextScale(float width, float height) const;
    bool PixelHit(const cml::vector2f& point);
    // A subtree deeper than kMaxNesting is neither updated nor drawn; said once per window and
    // walk (kDrawWalk, kUpdateWalk).
    static constexpr std::uint8_t kDrawWalk = 1;
    static constexpr std::uint8_t kUpdateWalk = 2;
    void ReportTooDeep(const wchar_t* method, std::uint8_t walk) const;
    // Both slots of a layer drawn with the weight, rebuilt first where allowed and stale.
    void DrawLayerSlots(ISprite& sprite, std::int32_t layer, float weight, bool rebuild, bool slot1OwnSubdivision);
    void RestoreExtraColor(ISprite& sprite);
    std::weak_ptr<ISoundPlayAble> m_visibleCue;
    // The last SOUND_ON_MOVE cue: a drag starts the next one only after it ended.
    std::weak_ptr<ISoundPlayAble> m_moveCue;
    bool m_fitting = false;

    bool m_restoreExtraColor = false;
    cml::vector4f m_savedExtraColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_ownStencilBuffer = false;
    std::int32_t m_type = GUIWindowType::WINDOW;
    GUIText m_text;
    WindowList m_drawList;
    // The size of m_drawList, written under the child lock: a walk passes a window without
    // sub-windows (most of them) without taking its lock. A walk that reads 0 while another
    // thread adds the first child sees the tree as it was just before the addition.
    std::atomic<std::uint32_t> m_subWindowCount{0};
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
    // Changes with every change to m_animGoals and to m_currentGoal.
    std::uint64_t m_animGoalsChanges = 0;
    // Update's lookup of the current goal, kept while neither its name nor the goals change:
    // every window looks it up every step, so a counter stands in for comparing the names.
    const GUIAnimGoal* m_updateGoal = nullptr;
    std::uint64_t m_updateGoalChanges = ~std::uint64_t(0);
    std::int32_t m_stencilLevel = -1;
    GUIWindow* m_parent = nullptr;
    std::vector<std::shared_ptr<GUIWindowAnimator>> m_animators;
    GUISystem* m_guiSystem;
    mutable RWLock m_lookLock;
    mutable RWLock m_childLock;
    std::weak_ptr<GUIWindow> m_self;
    std::vector<AnimGoalRequest> m_delayed;
    bool m_shown = true;
    float m_sleepCountdown = -1.0f;
    bool m_frozen = false;
    std::wstring m_visibleCueName;
    std::optional<double> m_lastMarkFactor;
    mutable std::atomic<bool> m_goalCycleReported{false};
    mutable std::atomic<std::uint8_t> m_tooDeepReported{0};
};

// Named in the messages of components that carry a window.
template <>
struct ReadableTypeName<GUIWindow> {
    static std::wstring Get() { return L"class Engine::GUIWindow"; }
};

} // namespace Engine
