#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/RWLock.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUIInputCandidate.h"
#include "engine/engine/gui/GUISystemParams.h"
#include "engine/engine/gui/GUIUpdateMode.h"
#include "engine/engine/gui/GUIWindowSearch.h"
#include "engine/engine/input/ICursorReceiver.h"

namespace Engine {

class AnimationManager;
class CachedSprites;
class Display;
class DisplayModeFullscreen;
class GUIAnimGoal;
class GUIFFD;
class GUIOptionsGoal;
class GUIShapeGoal;
class GUIText;
class GUITexturesGoal;
class GUIToolTip;
class GUIToolTippParam;
class GUIWindow;
class GUIWindowAnimator;
class LogOutput;
class TextureManager;
class TimeMeasure;
class Texture2D;
class ISprite;
namespace AnimatedMesh2D {
class AnimatedMeshManager;
}
namespace XML {
class Node;
}

// Loads the GUI windows, routes the cursor to them, keeps the focus and draws them. The engine
// keeps a default one and makes more on request.
class GUISystem : public ICursorReceiver, public SigSlot::has_slots {
public:
    GUISystem();
    ~GUISystem() override;
    GUISystem(const GUISystem&) = delete;
    GUISystem& operator=(const GUISystem&) = delete;

    // Set when anything visible changed (a window's text or look); the drawing then treats the
    // GUI as changed. Windows on the update thread set it while the render thread reads it.
    bool IsGUIChanged() const { return m_guiChanged.load(std::memory_order_acquire); }
    void SetGUIChanged(bool changed)
    {
        if (!changed) {
            m_guiChanged.store(false, std::memory_order_release);
            return;
        }
        m_wholeChanged.store(true, std::memory_order_release);
        MarkTextChanged();
    }
    // A window's text changed and nothing else: the frame may be drawn only where texts it
    // lays out anew were and now are (GetDrawnArea).
    void MarkTextChanged()
    {
        m_guiChanged.store(true, std::memory_order_release);
        m_frameChanged.store(true, std::memory_order_release);
    }
    // After Draw, on the drawing thread: true when the frame it drew differs from the last one
    // only inside `area` (screen pixels; empty when nothing it drew changed), false when the
    // whole picture may have changed.
    bool GetDrawnArea(RECTANGLE<float>& area) const;
    // While Draw runs, from the windows it draws: what was drawn at `before` now lies at `after`.
    void AddDrawnArea(const RECTANGLE<float>* before, const RECTANGLE<float>* after);
    // While Draw runs: a change whose place is not known; the frame counts as changed whole.
    void NoteWholeDrawChange() { m_drawAreaOnly = false; }
    // Whether anything visible changed since the last call, whatever the caching mode: the loop
    // that shows frames takes it before it draws one, and draws none while nothing changed. A
    // change made while that frame is drawn is kept for the next one.
    bool TakeFrameChange() { return m_frameChanged.exchange(false, std::memory_order_acq_rel); }

    // The settings read from "GUISYSTEMPROPERTY".
    GUISystemParams& GetParams() { return m_params; }
    const GUISystemParams& GetParams() const { return m_params; }

    // The system's own managers when it has them, else the engine's (which throw when the engine
    // has none). A setter releases a manager the system made and had in use.
    AnimationManager* GetAnimationManager() const;
    AnimatedMesh2D::AnimatedMeshManager* GetAnimatedMeshManager() const;
    void SetTextureManager(std::shared_ptr<TextureManager> manager);
    void SetAnimationManager(std::shared_ptr<AnimationManager> manager);
    void SetAnimatedMeshManager(std::shared_ptr<AnimatedMesh2D::AnimatedMeshManager> manager);

    // The cursor's events (GUISystemInput.cpp), routed to the hot, focus or input window and its
    // ancestors; the list is marked "GUISYSTEM" when handled and "GUI" when a window consumed it.
    void CursorStartDBL(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) override;
    void CursorStart(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) override;
    void CursorHold(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) override;
    void CursorStop(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) override;
    void CursorMove(Cursor& cursor, const cml::vector2f& position, ProcessedList& processed) override;

    // ---- GUI files, templates, the window factory and the update (GUISystemLoad.cpp) ----

    using WindowPtr = std::shared_ptr<GUIWindow>;
    template <class T>
    using TemplateMap = std::map<std::wstring, std::shared_ptr<T>, std::less<>>;

    // "Logs\GUISystem.log", category "GUI".
    static LogOutput& LogFile();
    static const std::wstring& LogCategory();

    // Reads a GUI file's root node: "TEXTURE_FILE" and "TEXTURES_FILE" lists into the texture
    // manager, "ANIMATION_FILE" and "ANIMATIONS_FILE" lists into the animation manager, the
    // "TEMPORARY_PREFAB" and "PREFAB" template blocks (the temporary templates of the file
    // before are dropped first), then every root "WINDOW" onto the top-level list. Adds to what
    // the system has; errors of the files' readers pass through.
    void Load(const XML::Node& node);
    // A window of the node's "TYPE" for the system, held by a shared pointer that it knows,
    // loaded with the scope where a "PREFAB" missing from the system is looked for. Plain
    // windows for every type until the widgets come. Never empty.
    static WindowPtr CreateWindowFromNode(const XML::Node& node, GUISystem* system, GUIWindow* prefabScope);

    // Templates by name, the temporary ones first; empty when neither table holds the name.
    // They are shared, not copied: users copy what they take.
    WindowPtr GetPrefab(const std::wstring& name) const;
    std::shared_ptr<GUITexturesGoal> GetTextureGoalPrefab(const std::wstring& name) const;
    std::shared_ptr<GUIShapeGoal> GetShapeGoalPrefab(const std::wstring& name) const;
    std::shared_ptr<GUIOptionsGoal> GetOptionGoalPrefab(const std::wstring& name) const;
    std::shared_ptr<GUIAnimGoal> GetAnimGoalPrefab(const std::wstring& name) const;
    std::shared_ptr<GUIText> GetTextParamPrefab(const std::wstring& name) const;
    std::shared_ptr<GUIWindowAnimator> GetAnimatorPrefab(const std::wstring& name) const;
    std::shared_ptr<GUIFFD> GetFFDParamPrefab(const std::wstring& name) const;
    std::shared_ptr<GUIToolTippParam> GetToolTipParamPrefab(const std::wstring& name) const;

    // The top-level windows in drawing order (the last is in front), copied under the list lock.
    std::vector<WindowPtr> GetWindows() const;
    // Moves a top-level window to the end of the list and asks for a re-sort.
    void BringToFront(const WindowPtr& window);
    // When a re-sort was asked for: stably by EBENE, so a window brought to the front stays
    // behind the higher layers and in front of its own.
    void SortWindows();

    // The texture manager GUI files load into: the system's own, else the renderer's. Throws Engine::error "No
    // Texturemanager assigned" without a renderer, as the renderer does without a manager.
    TextureManager* GetTextureManager() const;

    // The frame's step: the text cursor's blink phase from the timer's step, then every
    // top-level window's update, then the re-sort.
    void Update(const TimeMeasure& timer);
    // On for the second half of every half second; the drawing shows text cursors while on.
    bool GetBlinkPhase() const { return m_blinkPhase.load(std::memory_order_acquire); }
    // The drawing's note that it drew a text with its cursor shown: only then does the blink
    // phase change the picture. Cleared at the start of every draw of the windows.
    void NoteBlinkingCursorDrawn() { m_blinkingCursorDrawn.store(true, std::memory_order_release); }

private:
    template <class T>
    struct TemplateTables {
        TemplateMap<T> temporary;
        TemplateMap<T> permanent;
        std::shared_ptr<T> Find(const std::wstring& name) const;
    };

    void ClearTemporaryTemplates();
    void LoadTemplateBlock(const XML::Node& block, bool temporary);

    // Declared before the windows and templates, so it goes after them: it releases the managers
    // their textures and animations live in.
    GUISystemParams m_params;
    TemplateTables<GUIWindow> m_windowTemplates;
    TemplateTables<GUITexturesGoal> m_textureGoalTemplates;
    TemplateTables<GUIShapeGoal> m_shapeGoalTemplates;
    TemplateTables<GUIOptionsGoal> m_optionGoalTemplates;
    TemplateTables<GUIAnimGoal> m_animGoalTemplates;
    TemplateTables<GUIText> m_textTemplates;
    TemplateTables<GUIFFD> m_ffdTemplates;
    TemplateTables<GUIToolTippParam> m_toolTipTemplates;
    TemplateTables<GUIWindowAnimator> m_animatorTemplates;
    std::vector<WindowPtr> m_windows;
    mutable RWLock m_windowsLock;
    bool m_resortRequested = false;
    // The update's walk, kept between frames so that it allocates only when the list grew.
    std::vector<WindowPtr> m_updateWalk;
    double m_blinkClock = 0.0;
    std::atomic<bool> m_blinkPhase{false};
    std::atomic<bool> m_blinkingCursorDrawn{false};

public:
    // ---- What the windows read and mark: screen quad, layout and order flags, update mode,
    // input filters and the sprite batcher that lays out their draw caches.

    // The parent quad of every top-level window: the one set, else the GUI area mapped into the
    // render resolution of the engine's display (the all-zero quad while the engine has none).
    QUAD<float> GetScreenQuad() const;
    void SetScreenQuad(const QUAD<float>& quad);
    // A window's quad or enabled state went stale, or a top-level window's layer changed.
    bool IsLayoutChanged() const { return m_layoutChanged.load(std::memory_order_acquire); }
    void SetLayoutChanged(bool changed) { m_layoutChanged.store(changed, std::memory_order_release); }
    bool IsTopLevelOrderChanged() const { return m_topLevelOrderChanged.load(std::memory_order_acquire); }
    // Counts the windows added to the GUI, at the top or below a window: a search by name that
    // found nothing finds nothing again while the count stands still (renames aside).
    std::uint64_t GetAddedWindows() const { return m_addedWindows.load(std::memory_order_acquire); }
    void CountAddedWindow() { m_addedWindows.fetch_add(1, std::memory_order_acq_rel); }
    void SetTopLevelOrderChanged(bool changed) { m_topLevelOrderChanged.store(changed, std::memory_order_release); }
    // "LAZY_UPDATES".
    GUIUpdateMode::Enumeration GetLazyUpdates() const { return m_params.GetLazyUpdates(); }
    void SetLazyUpdates(GUIUpdateMode::Enumeration mode) { m_params.SetLazyUpdates(mode); }
    // A window takes the cursor only when it passes every filter. The list is replaced, never
    // changed in place, so a hit test on another thread keeps the one it took (never empty).
    std::shared_ptr<const std::vector<GUIWindowSearch>> GetInputFilters() const;
    void AddInputFilter(const GUIWindowSearch& filter);
    void ClearInputFilters();
    // Null while none is set: frame animations then lay out no sprites.
    ISprite* GetSprite() const { return m_sprite.load(std::memory_order_acquire); }
    void SetSprite(ISprite* sprite) { m_sprite.store(sprite, std::memory_order_release); }

private:
    // Guards the screen quad and the filter list.
    mutable std::mutex m_lookLock;
    std::optional<QUAD<float>> m_screenQuad;
    std::shared_ptr<const std::vector<GUIWindowSearch>> m_inputFilters;
    std::atomic<bool> m_layoutChanged{false};
    std::atomic<bool> m_topLevelOrderChanged{false};
    std::atomic<std::uint64_t> m_addedWindows{0};
    std::atomic<ISprite*> m_sprite{nullptr};

    // Set by any thread; read and cleared by the caching Draw.
    std::atomic<bool> m_guiChanged{true};
    // Set with m_guiChanged; read and cleared by the frame loop (TakeFrameChange).
    std::atomic<bool> m_frameChanged{true};
    // Set with m_guiChanged by every change but a text's; taken by Draw.
    std::atomic<bool> m_wholeChanged{true};
    // The drawing thread's, for the frame Draw drew last (GetDrawnArea).
    bool m_drawAreaOnly = false;
    std::optional<RECTANGLE<float>> m_drawArea;

public:
    // ---- Cursor routing: focus, hot and input window (GUISystemInput.cpp) ----
    // The focus window is the one under the cursor, the hot window the one the running press
    // began on (it gets that press's holds, moves and stop), the input window the one keyboard
    // and controller input goes to. Each pointer has its own lock.

    static constexpr float kDefaultClickTimer = GUISystemParams::kDefaultClickTimer;

    // With the new input window, each time a window accepted to become it.
    SigSlot::signal1<std::shared_ptr<GUIWindow>&> sigInputWindowSet;
    // Each time the input-window setter runs past its change test.
    SigSlot::signal0 sigInputWindowReleased;
    // Emitted by a window before its own click or double-click signal; a slot that sets the flag
    // false suppresses the window's signal.
    SigSlot::signal3<GUIWindow*, const CursorAction::Enumeration&, bool&> sigClick;
    SigSlot::signal3<GUIWindow*, const CursorAction::Enumeration&, bool&> sigDoubleClick;

    // The frontmost window the cursor would hit there; empty when none.
    WindowPtr WindowUnderPoint(const cml::vector2i& point) const;
    // The window's SetFocus decides who takes the focus (an ancestor, or nobody).
    void SetFocusWindow(const WindowPtr& window);
    // Releases the old input window, then asks the new one; the released and set signals follow
    // once the state is settled and the lock is free, so their slots may set it again.
    void SetInputWindow(const WindowPtr& window);
    void SetHotWindow(const WindowPtr& window);
    WindowPtr GetFocusWindow() const;
    WindowPtr GetInputWindow() const;
    WindowPtr GetHotWindow() const;
    // A window that gave its state up by itself (disabled) is dropped without being told again.
    int OnFocusWindowLost(GUIWindow* window);
    int OnInputWindowLost(GUIWindow* window);
    // When a move or a window change asked for it: the focus goes to the window under the last
    // cursor position, unless the focus window is being dragged or resized.
    void focusCheck();
    void SetFocusCheckPending() { m_focusCheckPending.store(true, std::memory_order_release); }
    // The navigation candidates of every top-level window, front first.
    std::vector<GUIInputCandidate> CollectInputCandidates() const;
    // A further search every window must pass to take the cursor (none for an empty pointer);
    // the focus is checked again at once.
    void AddUserFocusFilter(const std::shared_ptr<GUIWindowSearch>& search);
    // Drops every such search; the focus is checked again at once.
    void ClearUserFocusFilters();
    // Keyboard and controller navigation; each sets the input window and says whether it did.
    // A candidate qualifies when more than limit of it is visible. StepInputWindow goes to the
    // next (order) or previous qualifying candidate in path order, sub-windows before their
    // parent, round the end. MoveInputWindow goes to the candidate that lies best in the
    // direction (nearer and straighter is better); with fewer than three candidates it takes the
    // first one, or the focus window. With bringToFront the new input window comes forward.
    bool StepInputWindow(bool order, bool bringToFront, float limit);
    bool MoveInputWindow(const cml::vector2f& direction, bool bringToFront, float limit);

    // "CLICK_TIMER" (seconds) and "USE_CLICK_TIMER": a press is a click only when shorter, or
    // whatever its length while the timer is off.
    float GetClickTimer() const { return m_params.GetClickTimer(); }
    void SetClickTimer(float seconds) { m_params.SetClickTimer(seconds); }
    bool GetUseClickTimer() const { return m_params.GetUseClickTimer(); }
    void SetUseClickTimer(bool use) { m_params.SetUseClickTimer(use); }
    // "SET_INPUTWINDOW_ON_DBL_ONLY": a single press keeps the input window where it is.
    bool GetSetInputWindowOnDblOnly() const { return m_params.GetSetInputWindowOnDblOnly(); }
    void SetSetInputWindowOnDblOnly(bool on) { m_params.SetSetInputWindowOnDblOnly(on); }
    // "SEND_INPUTCHANGE_ON_CHANGE_ONLY": setting the same input window again does nothing.
    bool GetSendInputChangeOnChangeOnly() const { return m_params.GetSendInputChangeOnChangeOnly(); }
    void SetSendInputChangeOnChangeOnly(bool on) { m_params.SetSendInputChangeOnChangeOnly(on); }
    // "CONSTANT_FOCUS_CHECK": Update runs focusCheck once per frame, else every move runs it.
    bool GetConstantFocusCheck() const { return m_params.GetConstantFocusCheck(); }
    void SetConstantFocusCheck(bool on) { m_params.SetConstantFocusCheck(on); }

private:
    // Holds and moves go to the hot window, else the focus window, else the input window, and
    // on to its ancestors.
    template <class Call>
    void RouteToPreferred(const wchar_t* method, bool withPosition, ProcessedList& processed, Call&& call);
    // Navigation without candidates to choose by rule: the focus window's candidate, else the
    // first. False without candidates.
    bool SetFallbackInputWindow(const std::vector<GUIInputCandidate>& candidates, bool bringToFront);
    // The input window comes forward: moved to the end of its parent's lists when it may come to
    // the front, then its ancestors as they allow.
    void BringInputWindowForward();

    mutable std::recursive_mutex m_focusLock;
    mutable std::recursive_mutex m_inputLock;
    mutable std::recursive_mutex m_hotLock;
    WindowPtr m_focusWindow;
    WindowPtr m_inputWindow;
    WindowPtr m_hotWindow;
    std::atomic<std::int32_t> m_lastCursorX{0};
    std::atomic<std::int32_t> m_lastCursorY{0};
    CursorAction::Enumeration m_currentAction = CursorAction::ACTION1;
    std::atomic<bool> m_focusCheckPending{false};

public:
    // ---- Tool tips (GUISystemInput.cpp) ----
    // Every tool tip belongs to its GUI system's set from construction to destruction. The focus
    // setter gives each the new focus window, each cursor move the new position; both hold the
    // set's lock while they call, so a tool tip leaving the set waits for them.
    void AddToolTip(GUIToolTip* toolTip);
    void RemoveToolTip(GUIToolTip* toolTip);
    std::size_t GetToolTipCount() const;

private:
    void SetToolTipTargets(const WindowPtr& window);
    void MoveToolTips(const cml::vector2f& position);
    mutable std::recursive_mutex m_toolTipLock;
    std::vector<GUIToolTip*> m_toolTips;

public:
    // ---- Drawing and the frame lock (GUISystemDraw.cpp) ----

    // Every top-level window back to front with the GUI's sprite parameters (flags 0, the sprite
    // mode word, extra colour white), then a flush; the batcher's parameters are given back.
    // Nothing without a sprite batcher.
    void Draw();
    // The sprite mode words of GUI drawing, of windows drawn through their deformation and of
    // the stencil pass.
    std::int32_t GetSpriteModeWord() const { return m_params.GetSpriteModeWord(); }
    std::int32_t GetFFDModeWord() const { return m_params.GetFFDModeWord(); }
    std::int32_t GetStencilModeWord() const { return m_params.GetStencilModeWord(); }
    void SetSpriteModeWord(std::int32_t mode) { m_params.SetSpriteModeWord(mode); }
    void SetFFDModeWord(std::int32_t mode) { m_params.SetFFDModeWord(mode); }
    void SetStencilModeWord(std::int32_t mode) { m_params.SetStencilModeWord(mode); }

    // Update, Draw and the cursor routing of one system run one at a time under its frame lock.
    // While a thread holds it, the thread must not wait for an engine loop lock (a render step
    // waits for the frame lock): a display-mode change made there is handed to the main loop,
    // and other such work goes through RunAfterFrameLock.
    class FrameLock;
    // Runs the action on this thread once it holds no GUI system's frame lock any more; at once
    // when it holds none.
    static void RunAfterFrameLock(std::function<void()> action);
    // Whether this thread holds some GUI system's frame lock.
    static bool HoldsFrameLock();

private:
    mutable std::recursive_mutex m_frameLock;

public:
    // ---- Window search (GUISystemSearch.cpp) ----

    // The window of a name, or of a path of names separated by '|' (empty parts dropped), each
    // part looked up at any depth below the window the part before found. With fewer than two
    // parts the whole text is the name. The back-most top-level window is searched first.
    WindowPtr FindWindow(const std::wstring& path) const;
    // Whether the window is one of the top-level windows or below one: a window found earlier
    // is still shown by this system. Cheap next to a search by name.
    bool Contains(const GUIWindow& window) const;
    // Appends the windows that meet the condition, top-level windows each before its own
    // sub-windows; returns how many. An equal-name test whose name is a path of two or more
    // parts resolves part by part, each window found once.
    std::size_t FindWindows(std::vector<WindowPtr>& found, const GUIWindowSearchParam& condition) const;

    // ---- Changes and caching (GUISystemDraw.cpp) ----

    // "GUI Caching off!", "GUI cached!" or "GUI Caching in " and the signed milliseconds until
    // the GUI may be cached.
    std::wstring GetCachingStatus() const;
    // Every top-level window's look is rebuilt at its next use.
    void SetAllDirty();
    // Slots: the display's mode changed (then also the GUI), the shared FFD matrix moved.
    int OnDisplayModeChanged(const DisplayModeFullscreen& mode);
    int OnSharedFFDMatrixChanged();
    // Connects OnDisplayModeChanged to the display (the engine does for the systems it makes).
    void ConnectDisplay(Display& display);
    // Whether a cache of either kind is held (for the statistics and the tests).
    bool HasDrawCallCache() const;
    bool HasCacheTexture() const;

    // While it lives, what this thread builds without a window (the templates of a GUI file)
    // takes its animations from the system's managers (GetAnimationManagerOf of no system).
    class LoadingScope {
    public:
        explicit LoadingScope(const GUISystem& system);
        ~LoadingScope();
        LoadingScope(const LoadingScope&) = delete;
        LoadingScope& operator=(const LoadingScope&) = delete;

    private:
        const GUISystem* m_previous;
    };

    // ---- GUI file nesting (GUISystemLoad.cpp) ----
    // "GUI_FILE" files open within one another at most this deep; a file already open on the
    // chain is skipped.
    static constexpr std::size_t kMaxGUIFileNesting = 16;
    // One outermost Load reads at most this many "GUI_FILE" files in all.
    static constexpr std::size_t kMaxGUIFiles = 256;

private:
    WindowPtr FindTopLevelOrBelow(const std::wstring& name) const;
    std::size_t FindWindowsHeld(std::vector<WindowPtr>& found, const GUIWindowSearchParam& condition) const;
    void LoadGUIFiles(const XML::Node& node);
    void ConnectSharedFFDMatrix();
    void DrawWindows(ISprite& sprite);
    void DrawCachingDrawCalls(ISprite& sprite);
    void DrawCachingTexture(ISprite& sprite);
    // The windows drawn into a pass of the render resolution; its texture, or empty when no pass
    // could be made (the windows are then drawn directly).
    std::shared_ptr<Texture2D> RenderWindowsToTexture(ISprite& sprite);
    // Takes the changed flag; with a change (or a cache to drop) the delay starts at now.
    bool TakeChange(bool dropCache, std::uint32_t now);

    // The "GUI_FILE" names open on the loading chain, and the files the outermost load read.
    std::vector<std::wstring> m_guiFileChain;
    std::size_t m_guiFilesRead = 0;
    std::size_t m_loadDepth = 0;
    bool m_guiFilesReported = false;
    // The caches of the render thread's Draw, kept under the cache lock for the status readers.
    mutable std::mutex m_cacheLock;
    std::shared_ptr<CachedSprites> m_drawCache;
    std::shared_ptr<Texture2D> m_cacheTexture;
    std::atomic<std::uint32_t> m_lastChange{0};
};

// ---- Drawing and the frame lock (GUISystemDraw.cpp) ----
// Kept apart from the blocks above so that the input routing can add its own.
class GUISystem::FrameLock {
public:
    // Takes the system's frame lock; a thread may hold it more than once.
    explicit FrameLock(const GUISystem& system);
    ~FrameLock();
    FrameLock(const FrameLock&) = delete;
    FrameLock& operator=(const FrameLock&) = delete;

private:
    const GUISystem& m_system;
    // While it is held this thread takes no loop lock; released before the waiting work runs.
    std::optional<LoopLockBarrier> m_barrier;
};

// The system's managers; without a system, those of the system whose file this thread reads,
// else the engine's.
AnimationManager* GetAnimationManagerOf(const GUISystem* system);
AnimatedMesh2D::AnimatedMeshManager* GetAnimatedMeshManagerOf(const GUISystem* system);

} // namespace Engine
