#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/engine/foundation/RWLock.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/level/MoveSearch.h"
#include "mahjongg/level/SteinDrawer.h"
#include "misc/Snapshot.h"
#include "misc/SnapshotObject.h"

namespace Mahjongg {

// The dragon game: every board tile has a partner that is not on the board but rides on the
// dragon, a chain of segments crawling along a path over the level window. One click on a
// free board tile that matches a segment's tile removes the pair; new segments join at the
// tail. The game is won when the board and the dragon are empty, and lost when a segment
// reaches the end of its path (never in casual mode) or fewer than two free tiles remain.
//
// Update path, like its base. The dragon lock guards the segment lists, which cameras and
// picking read from other loops; it is taken once per path, never nested, and the level's
// signals are emitted with it released.
class DragonLevel : public BaseLevel, public Misc::SnapshotObject {
public:
    class DragonTiles;
    class LevelSnapshot;

    using Segments = std::vector<std::shared_ptr<DragonTiles>>;
    // A window seam for a segment's window (none: the segment's view is not fitted).
    using WindowSeam = std::function<std::shared_ptr<SteinDrawerWindow>(const std::shared_ptr<Engine::GUIWindow>&)>;

    static constexpr const wchar_t* kDealError = L"ERROR Steinverteilung!";
    static constexpr const wchar_t* kNoSegmentError = L"Cannot add A DragonTile!";
    static constexpr const wchar_t* kPrefabName = L"DRAGONLEVEL_PREFAB";
    // A position above the goal asks for a place behind the tail.
    static constexpr float kBehindTail = 2.0f;
    // The advance ahead of time covers this much of the path.
    static constexpr float kAheadDistance = 0.4f;

    // The board is drawn through drawWindow (none: neither fitted nor picked); each segment's
    // window through what segmentSeam makes of it. The segments' prefab comes from the level
    // window's GUI system. Throws Engine::error kDealError when the deal finds no kinds and
    // kNoSegmentError when no first segment can be made.
    DragonLevel(LevelDescription& description, std::shared_ptr<Engine::GUIWindow> boardWindow,
                std::shared_ptr<Engine::GUIWindow> levelWindow, std::shared_ptr<MahjonggPropertys> options,
                std::shared_ptr<SteinDrawerWindow> drawWindow = nullptr, WindowSeam segmentSeam = nullptr,
                Engine::IRenderer* renderer = nullptr);
    ~DragonLevel() override;

    void SkipAnimations(bool& advance) override;
    void UpdateDebugText() override;
    bool OnClick(const cml::vector2f& position) override;
    void OnHover(const cml::vector2f& position) override;
    void Finish(bool& won) override;
    std::shared_ptr<CameraGUISlot> GetCamera() override { return m_camera; }
    std::shared_ptr<CameraGUISlot> GetCamera() const override { return m_camera; }
    // The camera of the first segment whose drawer area (in its window) holds the point, else
    // the board camera.
    std::shared_ptr<CameraGUISlot> GetCamera(const cml::vector2f& position) override;
    // The board camera, then every segment's in dragon order.
    std::vector<std::shared_ptr<CameraGUISlot>> GetCameras() override;
    void UpdateTime(double& elapsed) override;

    void UpdateState();
    // Pairs of a free board tile and a free dragon tile that match; PLAYING with one, else
    // MIX_NEEDED.
    void checkZüge();
    // Neighbours of the board tiles; the dragon tiles are blocked except those on the dragon
    // (only the head with "DRAGON_ONLY_FIRST", which is then selected).
    void Refresh();
    // The board tiles only; the dragon tiles never move.
    void Shuffle(float& timeScale, bool& flag) override;
    void EndGame(bool won);

    // Adds a segment carrying tile (when given and not removed), else a newly chosen pair's
    // dragon tile; at position, or behind the tail when position is above 1. False when no
    // pair is left.
    bool AddDragonTile(float position, Stein* tile);
    // AddDragonTile's choice and insertion alone: no state update, no new pictures.
    bool InsertDragonTile(float position, Stein* tile);
    // The segment fades out and leaves the dragon; nothing for an index outside it.
    void RemoveDragonTile(std::size_t index);
    // One frame of the dragon's crawl by the step (seconds).
    void AdvanceDragon(float step);
    // Rounds of one segment length until kAheadDistance is covered or the dragon is complete.
    void AdvanceAheadOfTime();

    // The process-wide casual-mode flag: the dragon never reaches its goal.
    static void SetCasualMode(bool casual);
    static bool IsCasualMode();
    // The goal of a segment's "PICTURE" at index (0 the head) in a dragon of count segments
    // (-1 while it can grow).
    static const wchar_t* PictureGoal(std::int32_t index, std::int32_t count);
    // The on-the-dragon flag: the first word of the tile's drawing state.
    static bool IsOnDragon(const Stein& tile);
    static void SetOnDragon(Stein& tile, bool on);

    std::wstring DebugText() const;

    std::shared_ptr<Misc::Snapshot> CreateSnapshot() override;
    // The level's snapshot, then the same on every board and dragon tile.
    void TakeSnapshot(bool dropRedo, bool store) override;
    // The tiles first, then the level, which rebuilds the dragon.
    std::int32_t RestoreTo(std::uint32_t index) override;

    const Tiles& GetBoardTiles() const { return m_boardTiles; }
    const Tiles& GetDragonTiles() const { return m_dragonTiles; }
    const std::shared_ptr<SteinDrawer>& GetDrawer() const { return m_drawer; }
    bool IsComplete() const { return m_complete; }
    void SetComplete(bool complete) { m_complete = complete; }
    // Copies of the lists, taken under the dragon lock.
    Segments GetSegments() const;
    Segments GetFadingSegments() const;
    std::size_t GetSegmentCount() const;
    // Times a path took the dragon lock while it already held it; stays 0.
    std::uint32_t GetNestedLockCount() const { return m_nestedLocks.load(std::memory_order_relaxed); }

private:
    // Holds the dragon lock for a scope; a thread that already holds it records the nesting
    // and takes nothing more, so a mistake shows in GetNestedLockCount instead of hanging.
    class Hold {
    public:
        Hold(const DragonLevel& level, bool exclusive);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        const DragonLevel& m_level;
        Engine::RWLock::Hold m_held = Engine::RWLock::Hold::None;
        const DragonLevel* m_previous;
        bool m_nested;
    };

    void Deal();
    // The move search with or without the refresh before it.
    void SearchMoves(bool refresh);
    // The end, after the caller released the dragon lock.
    void Lose();
    // Refused once the game ended and at either end of the snapshots.
    bool StepSnapshots(std::int32_t delta) override;
    // The prefab of the segments' windows; its absence is logged once.
    std::shared_ptr<Engine::GUIWindow> SegmentPrefab();
    std::shared_ptr<DragonTiles> MakeSegment(const std::shared_ptr<Stein>& tile, float position);
    // Chooses the pair of a new segment (steps of AddDragonTile); the dragon tile or null.
    std::shared_ptr<Stein> ChoosePair(bool pickRandom);
    // Places every segment again with its index and the count (under the caller's hold).
    void PlaceAll();
    // The walk from the tail. ahead: the tail moves by one length, no holding, no losing,
    // and the walk stops at the first segment past the goal. Returns the smallest position;
    // lost is set when a segment passed the goal.
    float Walk(float step, float entry, bool ahead, bool& lost);
    float EntrySpeed() const;
    // Rebuilds the dragon from saved (position, tile) pairs (a snapshot's restore).
    void Rebuild(const std::vector<std::pair<float, Stein*>>& segments);
    std::int32_t Count() const;

    Tiles m_boardTiles;
    Tiles m_dragonTiles;
    // Board tiles, then dragon tiles.
    TileList m_allTiles;
    TileList m_boardList;
    std::unordered_map<const Stein*, std::size_t> m_dragonIndex;
    Places m_places;
    std::shared_ptr<SteinDrawerWindow> m_drawWindow;
    WindowSeam m_segmentSeam;
    std::shared_ptr<SteinDrawer> m_drawer;
    std::shared_ptr<CameraGUISlot> m_camera;
    Segments m_dragon;
    Segments m_fading;
    mutable Engine::RWLock m_dragonLock;
    mutable std::atomic<std::uint32_t> m_nestedLocks{0};
    bool m_complete = false;
    bool m_prefabMissingLogged = false;
    // The drawer locks a refresh holds (update path only).
    std::unique_ptr<std::optional<SteinDrawer::WriteHold>[]> m_refreshHolds;
    std::size_t m_refreshHoldCount = 0;
    // Scratch lists reused by the move search and the pair choice.
    std::vector<MoveCandidate> m_candidates;
    std::vector<MoveCandidate> m_freeBoard;
    std::vector<MovePair> m_pairs;
};

// The level's state for undo: what the base keeps of every kind, the segments as (position,
// tile) pairs in dragon order and the complete flag.
class DragonLevel::LevelSnapshot : public PlaySnapshot {
public:
    explicit LevelSnapshot(DragonLevel& level);
    void Restore() override;

private:
    DragonLevel& m_level;
    std::vector<std::pair<float, Stein*>> m_segments;
    bool m_complete;
};

} // namespace Mahjongg
