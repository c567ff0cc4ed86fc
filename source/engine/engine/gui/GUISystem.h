#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/engine/input/ICursorReceiver.h"

namespace Engine {

class AnimationManager;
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

private:
    std::atomic<bool> m_guiChanged{false};
    std::shared_ptr<AnimationManager> m_animationManager;
    std::shared_ptr<AnimatedMesh2D::AnimatedMeshManager> m_animatedMeshManager;
};

// The system's managers, or the engine's when there is no system.
AnimationManager* GetAnimationManagerOf(const GUISystem* system);
AnimatedMesh2D::AnimatedMeshManager* GetAnimatedMeshManagerOf(const GUISystem* system);

} // namespace Engine
