#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/MoveSearch.h"
#include "misc/Snapshot.h"
#include "misc/SnapshotObject.h"

namespace Mahjongg {

class SteinDrawer;
class SteinDrawerWindow;

// The classic game: a board of stacked tiles from which the player removes matching pairs of
// free tiles until none is left. Built from its level description: the board file is read,
// the tiles without a fixed kind are dealt from the current tile set, the board is shuffled
// at once when it starts without a move, and the tiles fly in. Every move is kept for undo
// (snapshot 0 is the dealt board).
//
// Update path only, like its base; the tile drawer's lock guards what drawing reads.
class Level : public BaseLevel, public Misc::SnapshotObject {
public:
    class LevelSnapshot;

    // The text the deal fails with when a group of kinds is empty.
    static constexpr const wchar_t* kDealError = L"ERROR Steinverteilung!";

    // The drawing window is the board window's seam for the drawer and the camera; without one
    // the board window itself serves (none at all: the board is neither fitted nor picked). The
    // camera draws the board at the board window's draw step. The renderer is the engine's
    // unless one is given.
    // Throws Engine::error kDealError when the deal finds no kinds.
    Level(LevelDescription& description, std::shared_ptr<Engine::GUIWindow> boardWindow,
          std::shared_ptr<Engine::GUIWindow> levelWindow, std::shared_ptr<MahjonggPropertys> options,
          std::shared_ptr<SteinDrawerWindow> drawWindow = nullptr, Engine::IRenderer* renderer = nullptr);
    ~Level() override;

    void SkipAnimations(bool& extraStep) override;
    void UpdateDebugText() override;
    // Picks the topmost tile under the position; false when there is none.
    bool OnClick(const cml::vector2f& position) override;
    void OnHover(const cml::vector2f& position) override;
    void Finish(bool& won) override;
    std::shared_ptr<CameraGUISlot> GetCamera() override { return m_camera; }
    std::shared_ptr<CameraGUISlot> GetCamera() const override { return m_camera; }
    std::vector<std::shared_ptr<CameraGUISlot>> GetCameras() override { return {m_camera}; }
    // The camera when the drawing window holds the point; empty otherwise.
    std::shared_ptr<CameraGUISlot> GetCamera(const cml::vector2f& position) override;
    void UpdateTime(double& elapsed) override;

    // The running game: won when no tile (or no goal tile while only goals count) is left,
    // lost with fewer than two free tiles or without a move and the points for help; else the
    // move search, and MovesLeftChanged.
    void UpdateState();
    void EndGame(bool won);
    // Position sums, removed list and neighbour lists anew, under the drawer's lock.
    void Refresh();
    // The move list anew (after a refresh); PLAYING with a move, else MIX_NEEDED.
    void checkZüge();
    // Deals the remaining tiles onto their places anew until a move exists (see the .cpp).
    // A time scale of 0 makes the tiles jump.
    void Shuffle(float& timeScale, bool& flag) override;

    // The five lines of the board window's debug text.
    std::wstring DebugText() const;

    std::shared_ptr<Misc::Snapshot> CreateSnapshot() override;
    // The level's snapshot, then the same on every tile.
    void TakeSnapshot(bool dropRedo, bool store) override;
    std::int32_t RestoreTo(std::uint32_t index) override;

    const Tiles& GetTiles() const { return m_tiles; }
    const std::shared_ptr<SteinDrawer>& GetDrawer() const { return m_drawer; }

private:
    void Deal();
    // The move search with or without the refresh before it.
    void SearchMoves(bool refresh);
    // Refused after the end (the end is reported) and while the points are below "POINTS_UNDO".
    bool StepSnapshots(std::int32_t delta) override;

    Tiles m_tiles;
    TileList m_tileList;
    Places m_places;
    std::shared_ptr<SteinDrawerWindow> m_drawWindow;
    std::shared_ptr<SteinDrawer> m_drawer;
    std::shared_ptr<CameraGUISlot> m_camera;
    std::vector<MoveCandidate> m_candidates;
};

// The level's state for undo: what the base keeps of every kind, nothing more.
class Level::LevelSnapshot : public PlaySnapshot {
public:
    explicit LevelSnapshot(Level& level)
        : PlaySnapshot(level)
    {
    }
};

} // namespace Mahjongg
