#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/SigSlot.h"
#include "mahjongg/level/TextBoxReason.h"
#include "mahjongg/tiles/LevelState.h"
#include "mahjongg/tiles/PointsEvent.h"
#include "mahjongg/tiles/SteinTyp.h"
#include "misc/Snapshot.h"

namespace Engine {
class GUIWindow;
class IRenderer;
class LogSource;
namespace XML {
class Node;
}
} // namespace Engine

namespace Misc {
class BaseStatistik;
}

namespace Mahjongg {

class BoardPosition;
class CameraGUISlot;
class MahjonggPropertys;
class SteinDrawer;
class SteinDrawerWindow;
class Stein;
struct LevelDescription;
struct PosRotEbene;

// The base of the three level kinds: the signals the game shell listens to, the points, the
// combo, the selection and the hint blink, the removal of a pair, the two shuffles, the board
// reader and the neighbour rules, the paid help (shuffle, hint, undo and redo) and the steps of
// the game the kinds take alike. The kinds provide the rest of the virtual interface and the
// hooks below it.
//
// Used from the game's update path only; it takes no locks of its own.
class BaseLevel {
public:
    using Tiles = std::vector<std::shared_ptr<Stein>>;
    using TileList = std::vector<Stein*>;
    using Places = std::vector<std::shared_ptr<BoardPosition>>;
    using Move = std::pair<Stein*, Stein*>;

    // Final points (never below 0), won, tiles left.
    SigSlot::signal3<const double&, const bool&, const std::uint32_t&> LevelEnded;
    // Whether the move list is empty, after every undo, redo and shuffle; true after a move
    // that leaves no move when no shuffle follows.
    SigSlot::signal1<bool> NoMovesLeft;
    SigSlot::signal2<bool, TextBoxReason::Enumeration> ShowTextBox;
    SigSlot::signal1<int> MovesLeftChanged;
    SigSlot::signal0 MoveDone;
    // The tile selected earlier first.
    SigSlot::signal2<Stein*, Stein*> PairRemoved;
    SigSlot::signal0 InvalidClick;
    // New multiplier, combo length.
    SigSlot::signal2<float, std::uint32_t> ComboMultiplierChanged;
    SigSlot::signal1<std::uint32_t> ComboLengthChanged;
    // Multiplier and length of the combo that ended.
    SigSlot::signal2<float, std::uint32_t> ComboBroken;

    // Entries one board file makes at most; the rest are skipped (logged).
    static constexpr std::size_t kMaxBoardEntries = 4096;
    // The hint blinks this long per period: on, then off.
    static constexpr float kBlinkOnTime = 0.66f;
    static constexpr float kBlinkOffTime = 0.1f;

    // The renderer is the engine's unless one is given; it lends the board reader a texture
    // manager for the board pictures. Sets the description's combo length to 0.
    BaseLevel(LevelDescription& description, std::shared_ptr<Engine::GUIWindow> boardWindow,
              std::shared_ptr<Engine::GUIWindow> levelWindow, std::shared_ptr<MahjonggPropertys> options,
              Engine::IRenderer* renderer = nullptr);
    virtual ~BaseLevel();
    BaseLevel(const BaseLevel&) = delete;
    BaseLevel& operator=(const BaseLevel&) = delete;

    // The virtual interface, in slot order.
    virtual void SkipAnimations(bool& extraStep) = 0;
    // An end decided while the kind was built is reported first (LevelEnded); then hint timer,
    // blink value (a redraw when it changed), and UpdateTime.
    virtual void Update(double& elapsed);
    virtual void UpdateDebugText() = 0;
    virtual bool OnClick(const cml::vector2f& position) = 0;
    virtual void OnHover(const cml::vector2f& position) = 0;
    // True in WON and LOST.
    virtual bool IsFinished();
    // The kind's Shuffle, refused while the kind takes no help or the points are below
    // "POINTS_MIX" (with "MIX_TIPP_UNDO_NEED_POINTS"); then NoMovesLeft, the statistic, the
    // points and an undo step.
    virtual void Mix(float& timeScale, bool& flag);
    // ShowHint, refused while the kind takes no help or the points are below "POINTS_TIPP";
    // the statistic and the points when a hint was shown.
    virtual bool Tipp();
    // One snapshot back or forward, as the kind steps (StepSnapshots).
    virtual bool Undo();
    virtual bool Redo();
    // The same as Finish with a loss.
    virtual void GiveUp();
    virtual void Finish(bool& won) = 0;
    // Entries of the move list.
    virtual int GetMoveCount();
    virtual std::shared_ptr<CameraGUISlot> GetCamera() = 0;
    virtual std::shared_ptr<CameraGUISlot> GetCamera() const = 0;
    virtual std::vector<std::shared_ptr<CameraGUISlot>> GetCameras() = 0;
    // The camera whose board window area holds the position (screen pixels); empty when none.
    // Here: the level's camera when the board window holds it.
    virtual std::shared_ptr<CameraGUISlot> GetCamera(const cml::vector2f& position);
    virtual void UpdateTime(double& elapsed) = 0;
    // Statistics, removed flags, the flight (points grow by the multiplier), PairRemoved.
    // Nothing when either tile is missing.
    virtual void RemovePair(Stein* a, Stein* b);
    // Deals the tiles onto the places they take now in a new order, each followed by a partner
    // unless randomOnly; returns when the last one arrives, at least start.
    virtual float ShufflePositions(TileList& tiles, float& start, float& timeScale, bool& randomOnly);
    // Rebuilds each tile's path: up in the order of the layers, over, down; returns the
    // longest path's time, at least wait.
    virtual float AlternateMixPaths(TileList& tiles, float& wait, float& timeScale);

    // Hooks every kind provides (the shared help and undo rules call them): the shuffle of the
    // kind's board (a time scale of 0 makes the tiles jump), and the undo step of the level and
    // its tiles (the kinds are snapshot objects: one TakeSnapshot serves both bases).
    virtual void Shuffle(float& timeScale, bool& flag) = 0;
    virtual void TakeSnapshot(bool dropRedo, bool store) = 0;

    // Shows one move by blinking and wiggling its tiles, another than the last one shown when
    // there are two or more; false without a move or while a hint still blinks. A move may
    // lack its second tile (or both): only the tiles it has are shown.
    bool ShowHint();
    // Clears the selected flag of the current one; the tile (may be null) becomes selected.
    void SelectStein(Stein* tile);
    // The same for the hovered flag.
    void HoverStein(Stein* tile);
    void ContinueCombo(std::uint32_t& count);
    void BreakCombo();
    // After an undo or redo step: the combo ends, the moves left are told again, the step is
    // counted and costs its points, and listeners hear that a move was done.
    void AnnounceSnapshotStep();
    // The clock of a level still being played (nothing after the end): the start wait runs out
    // first; while a mix runs no time counts; otherwise the played time grows and, with
    // penalty, the time penalty with it. The points statistic follows.
    void CountPlayingTime(double elapsed, bool penalty);
    // No view of the board glides any more (the main camera's; a kind with several views of
    // equal standing names them all).
    virtual bool IsViewAtRest();
    // The end's points for a win or a loss, and the end in the statistics; the points shown
    // (never below 0).
    double ScoreEnd(bool won);
    // The debug window's lines for a board of total tiles, of which the removed list holds the
    // gone ones.
    std::wstring DebugTextOf(std::size_t total) const;

    // Reads the board's entries into tiles (appended) and returns a place record per entry.
    // hasGoal is set (never cleared) when an entry is a GOAL; with makeEven an odd tile count
    // loses its last tile and place.
    Places LoadBoard(const Engine::XML::Node& root, Tiles& tiles, bool& hasGoal, bool makeEven);
    // "SIZE_FREE" of the board's root (default 1.25); a child "SIZE_FREE" overrides it with
    // its first attribute. Not a finite number: the default.
    static float ReadFreeDistance(const Engine::XML::Node& root);
    // "DIFF_STONE_COUNT" of the board's root, default no limit.
    static std::uint32_t ReadDiffStoneCount(const Engine::XML::Node& root);
    // The most kinds a deal draws its groups from: the smaller of the description's stone limit
    // and the board's count of different stones; 0 means no limit.
    std::uint32_t GroupLimitOf(const Engine::XML::Node& root) const;

    // Fills the six neighbour lists of every tile (cleared before) and computes the deal
    // priorities anew. Removed tiles take no part.
    static void ComputeNeighbours(const TileList& tiles, float freeDistance);
    // The same geometry over place records: below, above, left and right.
    static void ComputePositionNeighbours(const std::vector<BoardPosition*>& places, float size);
    // Distinct unordered pairs of free, remaining, matching tiles, one from each list.
    static std::uint32_t CountMovesBetween(const TileList& first, const TileList& second);

    // How a shuffle by the game option "MIX_MODE" ended.
    enum class ShuffleOutcome { FOUND, NO_PAIR, GAVE_UP };
    // Shuffles of all tiles tried at most before the shuffle gives up.
    static constexpr int kMaxShuffleAttempts = 100;

    double GetPoints() const { return m_points; }
    void SetPoints(double points) { m_points = points; }
    double GetTimePenalty() const { return m_timePenalty; }
    float GetComboMultiplier() const { return m_comboMultiplier; }
    float GetBlinkValue() const { return m_blinkValue.load(std::memory_order_relaxed); }
    // Read by the tile drawer on the render path.
    const std::atomic<float>& GetBlinkValueRef() const { return m_blinkValue; }
    float GetHintTimer() const { return m_hintTimer; }
    void SetHintTimer(float seconds) { m_hintTimer = seconds; }
    float GetBlinkPeriod() const { return m_blinkPeriod; }
    LevelState::Enumeration GetState() const { return m_state; }
    void SetState(LevelState::Enumeration state) { m_state = state; }
    float GetFreeDistance() const { return m_freeDistance; }
    void SetFreeDistance(float distance) { m_freeDistance = distance; }
    float GetStartWait() const { return m_startWait; }
    float GetMixTimeLeft() const { return m_mixTimeLeft; }
    Stein* GetSelected() const { return m_selected; }
    Stein* GetHovered() const { return m_hovered; }
    const std::atomic<bool>& GetTileRenderFlag() const { return m_tileRenderFlag; }
    // While hidden the tiles are laid out without their face pictures, so that a paused board
    // cannot be studied. A change lays the board out again through the options' SteinSetChanged
    // with the current set.
    void SetBoardHidden(bool hidden);
    bool IsBoardHidden() const { return m_tileRenderFlag.load(std::memory_order_relaxed); }
    LevelDescription& GetDescription() const { return m_description; }
    const std::shared_ptr<MahjonggPropertys>& GetOptions() const { return m_options; }
    const std::shared_ptr<Engine::GUIWindow>& GetBoardWindow() const { return m_boardWindow; }
    Engine::IRenderer* GetRenderer() const { return m_renderer; }
    const std::shared_ptr<Engine::GUIWindow>& GetLevelWindow() const { return m_levelWindow; }
    const std::vector<Move>& GetMoves() const { return m_moves; }
    const TileList& GetRemoved() const { return m_removed; }
    std::int32_t GetHintIndex() const { return m_hintIndex; }
    std::uint32_t GetGroupLimit() const { return m_groupLimit; }

protected:
    // The kind's undo step by delta snapshots; false when refused or at an end.
    virtual bool StepSnapshots(std::int32_t delta) = 0;
    // Whether the kind takes a request for a shuffle or a hint now: not after the end.
    virtual bool TakesHelp();

    // What every kind's undo keeps of the base: state, points, time penalty, move list and
    // removed list. The kinds' snapshots derive from it and restore their own part after it.
    // Restoring never gives back points or time already lost.
    class PlaySnapshot : public Misc::Snapshot {
    public:
        explicit PlaySnapshot(BaseLevel& level);
        void Restore() override;

    private:
        BaseLevel& m_level;
        LevelState::Enumeration m_state;
        double m_points;
        double m_timePenalty;
        std::vector<Move> m_moves;
        TileList m_removed;
    };

    // The level's board file read (an unreadable one is logged through log as function's, with
    // the consequence, and reads as empty); its free distance and group limit are taken, and
    // the description's per-role tile counts start at 0.
    Engine::XML::Node ReadLevelFile(const Engine::LogSource& log, const wchar_t* function,
                                    const wchar_t* consequence);
    // The camera of a kind that draws one board through drawWindow (the board window's draw
    // step draws it), fitted to the drawer and scaled as the options say.
    std::shared_ptr<CameraGUISlot> MakeBoardCamera(std::shared_ptr<SteinDrawerWindow> drawWindow,
                                                   const std::shared_ptr<SteinDrawer>& drawer);
    // The tiles fly in; the start wait lasts until the last one arrives.
    void DealIn(const Tiles& tiles);
    // Every tile's own undo step, which the kinds' TakeSnapshot and RestoreTo pass on.
    static void SnapshotTiles(const Tiles& tiles, bool dropRedo, bool store);
    static void RestoreTiles(const Tiles& tiles, std::uint32_t index);
    // "CHECK_GOALS_ONLY" holds only on a board with goal tiles that deals not only normal ones.
    void ApplyGoalRule(bool hasGoal);
    // A board that starts without a move is shuffled at once, the tiles jumping (after the
    // kind's first state update).
    void ShuffleIfStuck();
    // At the start of a state update or move search: false once the game ended; else the move
    // list and the hint index are cleared.
    bool ForgetMoves();
    // In a running game the state becomes WON or LOST and true tells the kind to end it; after
    // the end nothing changes (false).
    bool ConcludeAs(bool won);
    // The kinds' LevelEnded: at once, or, for an end decided while the kind is still being built
    // (no one can listen yet), at the first Update.
    void ReportEnd(double points, bool won, std::uint32_t tilesLeft);
    // The last step of each kind's constructor: ends are reported at once from here on.
    void FinishBuilding() { m_building = false; }
    // What the remaining tiles of a board say: won (true) when none is left, or no goal tile
    // while only goals count; lost (false) when fewer than two of them are free; nothing while
    // the game goes on.
    std::optional<bool> BoardEnd(const TileList& tiles) const;
    // The tiles not removed, in list order.
    static TileList RemainingOf(const TileList& tiles);
    // A shuffle's end for the tiles it dealt: the alternate paths when the options ask for
    // them, the mix time, and MovesLeftChanged.
    void EndShuffle(TileList& remaining, float duration, float& timeScale);
    // After a removed pair's state update: a board without a move is shuffled when a shuffle
    // follows (counted as forced), else NoMovesLeft(true); the move is kept for undo and
    // MoveDone emitted.
    void CompleteMove();
    // The move search's records through the kind's log as function's: a found pair (detail 2),
    // and the count found or that none is left (detail 1).
    static void LogMove(const Engine::LogSource& log, const wchar_t* function, const PosRotEbene& first,
                        const PosRotEbene& second);
    void LogMoveCount(const Engine::LogSource& log, const wchar_t* function) const;

    // The classic shuffle over the remaining tiles: ONLY_NORMAL shuffles the tiles that are no
    // goals (an even number of them), GOAL_NORMAL_SEPARATE the others and then the goals among
    // themselves, ALL every remaining tile; each mode tries seven times before it hands over to
    // the next; when ONLY_NORMAL finds nothing it may move, nothing moves, and the outcome is
    // GAVE_UP while no move exists. checkMoves is the kind's move search, which leaves the state
    // MIX_NEEDED when it found nothing. ALL gives up pairing from its sixth repetition and gives
    // up after kMaxShuffleAttempts; it is not tried when anyPair says no arrangement can give a
    // move. duration is when the last tile arrives.
    ShuffleOutcome ShuffleByMode(const TileList& remaining, float& timeScale, const std::function<void()>& checkMoves,
                                 const std::function<bool()>& anyPair, float& duration);
    // Help costing points is refused while the points are below the event's (when the options
    // make help cost points).
    bool NeedsPointsFor(PointsEvent::Enumeration event) const;
    // A shuffle follows a move that leaves none: as the options force it, else as the level says.
    bool AutoMixFollows() const;

    // The window (if any) takes the animation goal at once.
    static void SetGoalAtOnce(const std::shared_ptr<Engine::GUIWindow>& window, const wchar_t* goal);
    // A random order by the runtime's generator, as the tile set's partner choice uses it.
    template <class T>
    static void RandomOrder(std::vector<T>& items)
    {
        for (std::size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[static_cast<std::size_t>(std::rand()) % i]);
    }

    // A change of the description's statistics, when it has them.
    void ChangeStatistic(const std::wstring& name, double value, std::int32_t changeType) const;

    double m_points;
    double m_timePenalty = 0.0;
    Engine::IRenderer* m_renderer;
    std::shared_ptr<MahjonggPropertys> m_options;
    LevelDescription& m_description;
    Stein* m_hovered = nullptr;
    Stein* m_selected = nullptr;
    Stein* m_hint[2] = {nullptr, nullptr};
    float m_hintTimer = 0.0f;
    float m_blinkPeriod;
    float m_blinkOnTime = kBlinkOnTime;
    float m_blinkOffTime = kBlinkOffTime;
    std::atomic<float> m_blinkValue{0.0f};
    std::shared_ptr<Engine::GUIWindow> m_boardWindow;
    std::shared_ptr<Engine::GUIWindow> m_levelWindow;
    LevelState::Enumeration m_state = LevelState::PLAYING;
    float m_freeDistance = 1.25f;
    std::atomic<bool> m_tileRenderFlag{false};
    float m_startWait;
    // The end of the start wait was reported to the program's states.
    bool m_restReported = false;
    float m_mixTimeLeft = -1.0f;
    float m_comboMultiplier = 1.0f;
    // The kinds' move search fills it; each unordered pair once.
    std::vector<Move> m_moves;
    TileList m_removed;
    // The move the last hint showed (-1: none since the last move search).
    std::int32_t m_hintIndex = -1;
    std::uint32_t m_hintBlinks = 3;
    // The most kinds a deal draws its groups from (GroupLimitOf).
    std::uint32_t m_groupLimit = 0xFFFFFFFFu;
    // While Mix runs the kind's Shuffle: Mix tells the player whether a move is left.
    bool m_shuffleByPlayer = false;

private:
    struct EndReport {
        double points;
        bool won;
        std::uint32_t tilesLeft;
    };
    bool m_building = true;
    // An end ReportEnd held back until the first Update.
    std::optional<EndReport> m_heldEnd;
};

} // namespace Mahjongg
