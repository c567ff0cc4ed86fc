#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/SigSlot.h"
#include "mahjongg/level/DragonLevel.h"

namespace Mahjongg {

// One segment of the dragon: it carries one dragon tile (the level owns it) and shows it in a
// window of its own, a copy of the prefab "DRAGONLEVEL_PREFAB" made a sub-window of the level
// window. The window's blend between its goals "ANI_START" and "ANI_GOAL" is the path; its
// sub-window "PICTURE" shows the body part. The segment's camera fits its drawer's view into
// the window; the board camera draws it.
//
// Without the prefab the segment has no window, camera or picture: its tile stays matchable
// and its fade ends at once. Update path only; the level's dragon lock guards the lists that
// hold segments.
class DragonLevel::DragonTiles : public SigSlot::has_slots {
public:
    // prefab may be none; so may the level window, the board camera and the seam.
    DragonTiles(const std::shared_ptr<Stein>& tile, DragonLevel& level, float position,
                const std::shared_ptr<Engine::GUIWindow>& prefab, std::shared_ptr<Engine::GUIWindow> levelWindow,
                std::shared_ptr<CameraGUISlot> boardCamera, const WindowSeam& seam);
    // Takes the window out of the level window and the drawer out of both cameras.
    ~DragonTiles() override;
    DragonTiles(const DragonTiles&) = delete;
    DragonTiles& operator=(const DragonTiles&) = delete;

    // The segment at position: the picture for its index in a dragon of count segments (-1
    // while it can grow), the window at the blend of its path goals.
    void Place(float position, std::int32_t index, std::int32_t count);
    // Blends the window to "ANI_OFF"; finished when that ends, at once without the goal or a
    // window.
    void FadeOut();
    int onGoalReached(Engine::GUIWindow* window, const std::wstring& goal);

    // Advances the camera (fitting when asked to) and the drawer.
    void Update(float elapsed);

    float GetPosition() const { return m_position; }
    Stein* GetTile() const { return m_tiles.front().get(); }
    bool IsFinished() const { return m_finished.load(std::memory_order_acquire); }
    const std::shared_ptr<Engine::GUIWindow>& GetWindow() const { return m_window; }
    const std::shared_ptr<Engine::GUIWindow>& GetPicture() const { return m_picture; }
    const std::shared_ptr<CameraGUISlot>& GetCamera() const { return m_camera; }
    const std::shared_ptr<SteinDrawer>& GetDrawer() const { return m_drawer; }
    const std::wstring& GetPictureGoal() const { return m_pictureGoal; }

private:
    std::atomic<bool> m_finished{false};
    float m_position = 0.0f;
    std::shared_ptr<CameraGUISlot> m_camera;
    std::shared_ptr<SteinDrawer> m_drawer;
    Tiles m_tiles;
    Places m_places;
    std::shared_ptr<Engine::GUIWindow> m_parentWindow;
    std::shared_ptr<CameraGUISlot> m_boardCamera;
    std::shared_ptr<Engine::GUIWindow> m_window;
    std::shared_ptr<Engine::GUIWindow> m_picture;
    // The picture's goal set last: set again only when it changes.
    std::wstring m_pictureGoal;
    // The position the window shows, once it was blended there.
    bool m_placed = false;
    float m_placedAt = 0.0f;
};

} // namespace Mahjongg
