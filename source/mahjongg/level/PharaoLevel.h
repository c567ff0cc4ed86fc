#pragma once

#include <array>
#include <cstddef>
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

// The game against the pharaoh: a shared field, the player's and the pharaoh's hands, a row
// of next stones and a face-down pile, each drawn by its own drawer and camera. The player
// removes pairs with at least one field tile (the other may come from the hand), or lays one
// hand stone out; the pharaoh answers by laying the stone that helps the player least on the
// place it scores highest. Every move is kept for undo.
//
// Update path only; the drawers' locks guard what drawing reads.
class PharaoLevel : public BaseLevel, public Misc::SnapshotObject {
public:
    class LevelSnapshot;

    enum Area : std::size_t { FIELD, PLAYER, PHARAO, NEXT_STONE, STONES, AREAS };
    using AreaWindows = std::array<std::shared_ptr<SteinDrawerWindow>, AREAS>;

    static constexpr const wchar_t* kDealError = L"ERROR Steinverteilung!";
    // Window name suffixes, in area order ("PHARAO_" before each).
    static constexpr std::array kAreaNames{L"FIELD", L"PLAYER", L"PHARAO", L"NEXT_STONE", L"STONES"};
    static_assert(kAreaNames.size() == AREAS);
    // Arrangements a shuffle tries at most before it tells the player that no move is left.
    static constexpr int kMaxShuffleAttempts = 100;
    // Stones one level deals at most; the count comes from content.
    static constexpr std::int32_t kMaxStoneCount = 4096;

    // Each area draws through its window seam; an area without one uses the field's (none at
    // all: nothing is fitted or picked). Throws Engine::error kDealError when the deal finds
    // no kinds.
    PharaoLevel(LevelDescription& description, std::shared_ptr<Engine::GUIWindow> boardWindow,
                std::shared_ptr<Engine::GUIWindow> levelWindow, std::shared_ptr<MahjonggPropertys> options,
                AreaWindows windows = {}, Engine::IRenderer* renderer = nullptr);
    ~PharaoLevel() override;

    void SkipAnimations(bool& showPlaces) override;
    void UpdateDebugText() override {}
    // Always false.
    bool OnClick(const cml::vector2f& position) override;
    void OnHover(const cml::vector2f& position) override;
    void Finish(bool& won) override;
    // The camera of the first area whose drawer's margins, mapped onto its window, hold the
    // point (screen coordinates); the field's when none does.
    std::shared_ptr<CameraGUISlot> GetCamera(const cml::vector2f& position) override;
    std::shared_ptr<CameraGUISlot> GetCamera() override { return m_cameras[FIELD]; }
    std::shared_ptr<CameraGUISlot> GetCamera() const override { return m_cameras[FIELD]; }
    std::vector<std::shared_ptr<CameraGUISlot>> GetCameras() override
    {
        return {m_cameras.begin(), m_cameras.end()};
    }
    // Every area's view: the hands and the field fit themselves apart.
    bool IsViewAtRest() override;
    void UpdateTime(double& elapsed) override;

    // Highlights (0.5) the layable field places, or hides them all.
    void ShowFreePlaces(bool show);
    // Neighbour and place relations anew under the five drawer locks, then UpdatePlaces.
    void Relayout();
    // Occupied and blocked flags and the opponent's scores of the places.
    void UpdatePlaces();
    // Moves the tile between areas keeping its place on the screen, then onto the place.
    void MoveStein(Area to, BoardPosition& place, Area from, Stein* tile, float pace);
    BoardPosition* FindNextStonePlace(const Stein* tile) const;
    void RefillNextStones(BoardPosition* place);
    void RefillHands();

    void BeginPlayerTurn();
    void BeginPharaoTurn();
    void PharaoMove();

    void SetHover(Stein* tile, BoardPosition* place);
    void UpdateState();
    void checkZüge();
    void Shuffle(float& timeScale, bool& flag) override;
    // Reasons: 0 field cleared, 1 stones used up, 2 no move or no place, 3 given up.
    void EndGame(bool won, std::int32_t reason);

    std::shared_ptr<Misc::Snapshot> CreateSnapshot() override;
    void TakeSnapshot(bool dropRedo, bool store) override;
    std::int32_t RestoreTo(std::uint32_t index) override;

    const Tiles& GetArea(Area area) const { return m_areas[area]; }
    const Places& GetPlaces(Area area) const { return m_places[area]; }
    const Tiles& GetAllTiles() const { return m_allTiles; }
    const std::shared_ptr<SteinDrawer>& GetDrawer(Area area) const { return m_drawers[area]; }
    BoardPosition* GetHoveredPlace() const { return m_hoveredPlace; }
    bool MayLayOut() const { return m_mayLayOut; }
    bool IsSelectionFromHand() const { return m_selectionFromHand; }
    bool IsPharaoPending() const { return m_pharaoPending; }
    bool IsInputLocked() const { return m_inputLocked; }
    float GetPharaoTimer() const { return m_pharaoTimer; }
    float GetInputLockTimer() const { return m_inputLockTimer; }

private:
    void Deal();
    // The pharaoh is due, the input is locked or the game is over.
    bool Blocked();
    // No shuffle and no hint while Blocked.
    bool TakesHelp() override;
    // The pick in an area's drawer: the tile, null when none.
    Stein* PickIn(Area area, const cml::vector2f& position, bool* free = nullptr) const;
    // The highlighted field place under the point that no field tile covers there.
    BoardPosition* PickPlaceIn(const cml::vector2f& position) const;
    bool PickOpponentSide(const cml::vector2f& position) const;
    void RemovePharaoPair(Stein* first, Stein* second, double factor);
    // Refused while Blocked or the points are below "POINTS_UNDO".
    bool StepSnapshots(std::int32_t delta) override;
    bool InArea(Area area, const Stein* tile) const;
    void UpdateNextStoneText();
    // Asks the field's window and the GUI to draw again.
    void Redraw();

    std::array<Tiles, AREAS> m_areas;
    Tiles m_allTiles;
    std::array<Places, AREAS> m_places;
    AreaWindows m_windows;
    std::array<std::shared_ptr<SteinDrawer>, AREAS> m_drawers;
    std::array<std::shared_ptr<CameraGUISlot>, AREAS> m_cameras;
    BoardPosition* m_hoveredPlace = nullptr;
    bool m_mayLayOut = true;
    bool m_selectionFromHand = false;
    bool m_pharaoPending = false;
    float m_pharaoTimer = 0.0f;
    bool m_inputLocked = false;
    float m_inputLockTimer = 0.0f;
    // Scratch lists reused by every re-layout and move search.
    TileList m_fieldList;
    Tiles m_candidateTiles;
    std::vector<MoveCandidate> m_candidates;
    std::vector<Move> m_found;
};

// The level's state for undo: what the base keeps of every kind, the five areas and the
// may-lay-out flag.
class PharaoLevel::LevelSnapshot : public PlaySnapshot {
public:
    explicit LevelSnapshot(PharaoLevel& level);
    void Restore() override;

private:
    PharaoLevel& m_level;
    std::array<Tiles, AREAS> m_areas;
    bool m_mayLayOut;
};

} // namespace Mahjongg
