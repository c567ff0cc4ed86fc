#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/gui/GUIUpdateMode.h"
#include "engine/engine/gui/GUIWindowSearch.h"
#include "engine/engine/input/ICursorReceiver.h"

namespace Engine {

class AnimationManager;
class ISprite;
namespace AnimatedMesh2D {
class AnimatedMeshManager;
}

// Loads the GUI windows, routes the cursor to them, keeps the focus and draws them. The engine
// keeps a default one and makes more on request.
//
// There are no GUI windows yet: a cursor event is taken (marked "GUISYSTEM") and goes no
// further.
class GUISystem : public ICursorReceiver {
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

    // The cursor's events, routed to the window under its position and to the focus and input
    // windows; the list is marked "GUISYSTEM" when handled and "GUI" when a window consumed it.
    void CursorStartDBL(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) override;
    void CursorStart(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) override;
    void CursorHold(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) override;
    void CursorStop(Cursor& cursor, const CursorAction::Enumeration& action, ProcessedList& processed) override;
    void CursorMove(Cursor& cursor, const cml::vector2f& position, ProcessedList& processed) override;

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
    // Guards the screen quad and the filter list.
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
};

// The system's managers, or the engine's when there is no system.
AnimationManager* GetAnimationManagerOf(const GUISystem* system);
AnimatedMesh2D::AnimatedMeshManager* GetAnimatedMeshManagerOf(const GUISystem* system);

} // namespace Engine
