#pragma once

#include <atomic>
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
#include "engine/engine/gui/GUIUpdateMode.h"
#include "engine/engine/gui/GUIWindowSearch.h"
#include "engine/engine/input/ICursorReceiver.h"

namespace Engine {

class AnimationManager;
class GUIAnimGoal;
class GUIFFD;
class GUIOptionsGoal;
class GUIShapeGoal;
class GUIText;
class GUITexturesGoal;
class GUIToolTippParam;
class GUIWindow;
class GUIWindowAnimator;
class LogOutput;
class TextureManager;
class TimeMeasure;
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

    // What the statistics overlay shows of the GUI cache.
    std::wstring GetCachingStatusText() const;

    // Set when anything visible changed (a window's text or look); the drawing then treats the
    // GUI as changed. Windows on the update thread set it while the render thread reads it.
    bool IsGUIChanged() const { return m_guiChanged.load(std::memory_order_acquire); }
    void SetGUIChanged(bool changed) { m_guiChanged.store(changed, std::memory_order_release); }

    // The system's own managers when it has them, else the engine's (which throw when the engine
    // has none).
    AnimationManager* GetAnimationManager() const;
    AnimatedMesh2D::AnimatedMeshManager* GetAnimatedMeshManager() const;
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

    // The texture manager GUI files load into: the one set while it lives, else the renderer's.
    // Throws Engine::error "No Texturemanager assigned" without either, as the renderer does
    // without a manager.
    TextureManager* GetTextureManager() const;
    // A system of its own (a splash screen's) loads its textures into a manager of its own.
    void SetTextureManager(std::weak_ptr<TextureManager> manager);

    // The frame's step: the text cursor's blink phase from the timer's step, then every
    // top-level window's update, then the re-sort.
    void Update(const TimeMeasure& timer);
    // On for the second half of every half second; the drawing shows text cursors while on.
    bool GetBlinkPhase() const { return m_blinkPhase.load(std::memory_order_acquire); }

private:
    template <class T>
    struct TemplateTables {
        TemplateMap<T> temporary;
        TemplateMap<T> permanent;
        std::shared_ptr<T> Find(const std::wstring& name) const;
    };

    void ClearTemporaryTemplates();
    void LoadTemplateBlock(const XML::Node& block, bool temporary);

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
    // Under m_lookLock.
    std::weak_ptr<TextureManager> m_textureManager;

public:
    // ---- What the windows read and mark: screen quad, layout and order flags, update mode,
    // input filters and the sprite batcher that lays out their draw caches.

    // The parent quad of every top-level window: the one set, else the render resolution of the
    // engine's display (the all-zero quad while the engine has none).
    QUAD<float> GetScreenQuad() const;
    void SetScreenQuad(const QUAD<float>& quad);
    // A window's quad or enabled state went stale, or a top-level window's layer changed.
    bool IsLayoutChanged() const { return m_layoutChanged.load(std::memory_order_acquire); }
    void SetLayoutChanged(bool changed) { m_layoutChanged.store(changed, std::memory_order_release); }
    bool IsTopLevelOrderChanged() const { return m_topLevelOrderChanged.load(std::memory_order_acquire); }
    void SetTopLevelOrderChanged(bool changed) { m_topLevelOrderChanged.store(changed, std::memory_order_release); }
    // "LAZY_UPDATES".
    GUIUpdateMode::Enumeration GetLazyUpdates() const { return m_lazyUpdates.load(std::memory_order_relaxed); }
    void SetLazyUpdates(GUIUpdateMode::Enumeration mode) { m_lazyUpdates.store(mode, std::memory_order_relaxed); }
    // A window takes the cursor only when it passes every filter. The list is replaced, never
    // changed in place, so a hit test on another thread keeps the one it took (never empty).
    std::shared_ptr<const std::vector<GUIWindowSearch>> GetInputFilters() const;
    void AddInputFilter(const GUIWindowSearch& filter);
    void ClearInputFilters();
    // Null while none is set: frame animations then lay out no sprites.
    ISprite* GetSprite() const { return m_sprite.load(std::memory_order_acquire); }
    void SetSprite(ISprite* sprite) { m_sprite.store(sprite, std::memory_order_release); }

private:
    // Guards the screen quad, the filter list and the own texture manager.
    mutable std::mutex m_lookLock;
    std::optional<QUAD<float>> m_screenQuad;
    std::shared_ptr<const std::vector<GUIWindowSearch>> m_inputFilters;
    std::atomic<bool> m_layoutChanged{false};
    std::atomic<bool> m_topLevelOrderChanged{false};
    std::atomic<GUIUpdateMode::Enumeration> m_lazyUpdates{GUIUpdateMode::ALLWAYS};
    std::atomic<ISprite*> m_sprite{nullptr};

    std::atomic<bool> m_guiChanged{false};
    std::shared_ptr<AnimationManager> m_animationManager;
    std::shared_ptr<AnimatedMesh2D::AnimatedMeshManager> m_animatedMeshManager;

public:
    // ---- Cursor routing: focus, hot and input window (GUISystemInput.cpp) ----
    // The focus window is the one under the cursor, the hot window the one the running press
    // began on (it gets that press's holds, moves and stop), the input window the one keyboard
    // and controller input goes to. Each pointer has its own lock.

    static constexpr float kDefaultClickTimer = 0.5f;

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

    // "CLICK_TIMER" (seconds) and "USE_CLICK_TIMER": a press is a click only when shorter, or
    // whatever its length while the timer is off.
    float GetClickTimer() const { return m_clickTimer.load(std::memory_order_relaxed); }
    void SetClickTimer(float seconds) { m_clickTimer.store(seconds, std::memory_order_relaxed); }
    bool GetUseClickTimer() const { return m_useClickTimer.load(std::memory_order_relaxed); }
    void SetUseClickTimer(bool use) { m_useClickTimer.store(use, std::memory_order_relaxed); }
    // "SET_INPUTWINDOW_ON_DBL_ONLY": a single press keeps the input window where it is.
    bool GetSetInputWindowOnDblOnly() const { return m_inputOnDblOnly.load(std::memory_order_relaxed); }
    void SetSetInputWindowOnDblOnly(bool on) { m_inputOnDblOnly.store(on, std::memory_order_relaxed); }
    // "SEND_INPUTCHANGE_ON_CHANGE_ONLY": setting the same input window again does nothing.
    bool GetSendInputChangeOnChangeOnly() const { return m_inputChangeOnly.load(std::memory_order_relaxed); }
    void SetSendInputChangeOnChangeOnly(bool on) { m_inputChangeOnly.store(on, std::memory_order_relaxed); }
    // "CONSTANT_FOCUS_CHECK": Update runs focusCheck once per frame, else every move runs it.
    bool GetConstantFocusCheck() const { return m_constantFocusCheck.load(std::memory_order_relaxed); }
    void SetConstantFocusCheck(bool on) { m_constantFocusCheck.store(on, std::memory_order_relaxed); }

private:
    // Holds and moves go to the hot window, else the focus window, else the input window, and
    // on to its ancestors.
    template <class Call>
    void RouteToPreferred(const wchar_t* method, bool withPosition, ProcessedList& processed, Call&& call);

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
    std::atomic<float> m_clickTimer{kDefaultClickTimer};
    std::atomic<bool> m_useClickTimer{true};
    std::atomic<bool> m_inputOnDblOnly{false};
    std::atomic<bool> m_inputChangeOnly{false};
    std::atomic<bool> m_constantFocusCheck{true};

public:
    // ---- Drawing and the frame lock (GUISystemDraw.cpp) ----

    // Every top-level window back to front with the GUI's sprite parameters (flags 0, the sprite
    // mode word, extra colour white), then a flush; the batcher's parameters are given back.
    // Nothing without a sprite batcher.
    void Draw();
    // The sprite mode words of GUI drawing, of windows drawn through their deformation and of
    // the stencil pass.
    std::int32_t GetSpriteModeWord() const { return m_spriteModeWord.load(std::memory_order_relaxed); }
    std::int32_t GetFFDModeWord() const { return m_ffdModeWord.load(std::memory_order_relaxed); }
    std::int32_t GetStencilModeWord() const { return m_stencilModeWord.load(std::memory_order_relaxed); }
    void SetSpriteModeWord(std::int32_t mode) { m_spriteModeWord.store(mode, std::memory_order_relaxed); }
    void SetFFDModeWord(std::int32_t mode) { m_ffdModeWord.store(mode, std::memory_order_relaxed); }
    void SetStencilModeWord(std::int32_t mode) { m_stencilModeWord.store(mode, std::memory_order_relaxed); }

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
    std::atomic<std::int32_t> m_spriteModeWord{1};
    std::atomic<std::int32_t> m_ffdModeWord{2};
    std::atomic<std::int32_t> m_stencilModeWord{1};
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

// The system's managers, or the engine's when there is no system.
AnimationManager* GetAnimationManagerOf(const GUISystem* system);
AnimatedMesh2D::AnimatedMeshManager* GetAnimatedMeshManagerOf(const GUISystem* system);

} // namespace Engine
