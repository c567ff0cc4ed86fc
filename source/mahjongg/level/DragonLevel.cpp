/*
 * Runs a Mahjongg level in which board tiles are matched against tiles riding on a dragon, a chain
 * of segments that creeps from position 0 towards its goal at 1. Deal gives the board tiles
 * partners held off the board; ChoosePair later picks one for a new segment, and UpdateState
 * refreshes the neighbours, tests for the end and lists the moves. UpdateTime drives the crawl
 * through AdvanceDragon and Walk, while OnClick removes a pair or lengthens the dragon. The
 * segment lists are shared under the dragon lock, taken through Hold, which must be free before
 * UpdateState, Refresh or AddDragonTile is called. Undo restores the tiles first and then rebuilds
 * the segments from their saved positions.
 */
#include "mahjongg/level/DragonLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/DragonTiles.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/SteinSet.h"
#include "mahjongg/tiles/Stein.h"
#include "misc/BaseStatistik.h"

namespace Mahjongg {
namespace {

constinit Engine::LogSource s_log(L"DragonLevel", L"MAHJONGG");

constexpr const wchar_t* kCheckMoves = L"Mahjongg::DragonLevel::checkZüge";
constexpr const wchar_t* kConstructor = L"Mahjongg::DragonLevel::DragonLevel";
constexpr const wchar_t* kAddSegment = L"Mahjongg::DragonLevel::AddDragonTile";
// The board keeps the upper fifth of the window free for the dragon.
constexpr float kMarginLeft = 0.0f;
constexpr float kMarginTop = 0.2f;
constexpr float kMarginRight = 1.0f;
constexpr float kMarginBottom = 0.95f;

using Change = Misc::StatistikChangeType;

// One flag for all levels, since it is no member. Relaxed order is enough because no other data is
// published through it; Walk reads it once per step, so a change takes effect with the next step.
std::atomic<bool> s_casualMode{false};
// The level whose dragon lock this thread holds, if any.
thread_local const DragonLevel* t_holder = nullptr;

std::shared_ptr<Engine::GUIWindow> SubWindow(const std::shared_ptr<Engine::GUIWindow>& window, const wchar_t* name)
{
    return window ? window->FindSubWindow(name) : nullptr;
}

} // namespace

// Takes the dragon lock shared or exclusive for the lifetime of the object. If this thread's
// latest hold is already on the same level, no second lock is taken: the nested hold is counted
// and logged as an error, and it keeps the mode of the outer one, so asking for exclusive inside a
// shared hold does not upgrade it.
DragonLevel::Hold::Hold(const DragonLevel& level, bool exclusive)
    : m_level(level)
    , m_previous(t_holder)
    , m_nested(t_holder == &level)
{
    if (m_nested) {
        m_level.m_nestedLocks.fetch_add(1, std::memory_order_relaxed);
        if (s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
            Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
                << L"Mahjongg::DragonLevel the dragon lock was taken again on a path that holds it";
        return;
    }
    m_held = exclusive ? level.m_dragonLock.LockExclusive() : level.m_dragonLock.LockShared();
    t_holder = &level;
}

DragonLevel::Hold::~Hold()
{
    // A nested hold acquired nothing, so it must neither unlock nor touch t_holder; the outer hold
    // does both when it ends.
    if (m_nested)
        return;
    // The previous holder is put back rather than null, so a thread that locks a second level
    // inside the first still recognises the first afterwards.
    t_holder = m_previous;
    m_level.m_dragonLock.Unlock(m_held);
}

void DragonLevel::SetCasualMode(bool casual)
{
    s_casualMode.store(casual, std::memory_order_relaxed);
}

bool DragonLevel::IsCasualMode()
{
    return s_casualMode.load(std::memory_order_relaxed);
}

// Tested in order; the count is compared unsigned, so a growing dragon (-1) never counts as
// short: it shows a head, an arm and body parts, a complete one ends in a leg and a tail.
const wchar_t* DragonLevel::PictureGoal(std::int32_t index, std::int32_t count)
{
    const auto i = static_cast<std::uint32_t>(index);
    const auto n = static_cast<std::uint32_t>(count);
    if (i == 0 && n == 1)
        return L"ANI_DRAGON";
    if (i == 0)
        return L"ANI_HEAD";
    // Tested before the short-dragon rule so that a complete dragon of two or three still ends in
    // a tail. With a count of 5 the indices 0 to 4 give head, arm, body, leg, tail; with 3 they
    // give head, body, tail; with 2 just head and tail.
    if (n == i + 1)
        return L"ANI_TAIL";
    if (n <= 3)
        return L"ANI_BODY";
    if (i == 1)
        return L"ANI_ARM";
    if (n == i + 2)
        return L"ANI_LEG";
    return L"ANI_BODY";
}

// The flag is kept in the tile's first four drawing state bytes, lowest byte first, and a set bit
// in one of them counts as on. ChoosePair relies on it to avoid handing out the same tile twice.
bool DragonLevel::IsOnDragon(const Stein& tile)
{
    const Stein::DrawingState& state = tile.GetDrawingState();
    return (state[0] | state[1] | state[2] | state[3]) != 0;
}

void DragonLevel::SetOnDragon(Stein& tile, bool on)
{
    // Writes all four bytes, so on becomes 1, 0, 0, 0 and off clears whatever the bytes held
    // before.
    const std::uint32_t word = on ? 1u : 0u;
    Stein::DrawingState& state = tile.GetDrawingState();
    for (std::size_t i = 0; i < 4; ++i)
        state[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

DragonLevel::DragonLevel(LevelDescription& description, std::shared_ptr<Engine::GUIWindow> boardWindow,
                         std::shared_ptr<Engine::GUIWindow> levelWindow, std::shared_ptr<MahjonggPropertys> options,
                         std::shared_ptr<SteinDrawerWindow> drawWindow, WindowSeam segmentSeam,
                         Engine::IRenderer* renderer)
    : BaseLevel(description, std::move(boardWindow), std::move(levelWindow), std::move(options), renderer)
    , m_drawWindow(std::move(drawWindow))
    , m_segmentSeam(std::move(segmentSeam))
{
    m_drawer = std::make_shared<SteinDrawer>(m_boardTiles, m_places, m_blinkValue, m_options);
    m_drawer->SetMargins(Engine::RECTANGLE<float>(kMarginLeft, kMarginTop, kMarginRight, kMarginBottom));
    m_drawer->SetRenderer(m_renderer);

    SetGoalAtOnce(m_levelWindow, L"ANI_DRAGON_LEVEL");
    SetGoalAtOnce(SubWindow(m_levelWindow, L"DRAGON_HG"), L"ANI_NORMAL");

    // The board window's draw step draws the board and the tiles on the dragon.
    m_camera = MakeBoardCamera(m_drawWindow, m_drawer);
    ChangeStatistic(L"STARTED", 1.0, Change::INCREMENT);

    const Engine::XML::Node root = ReadLevelFile(s_log, kConstructor, L"the board is empty");
    bool hasGoal = false;
    // Every board tile gets a partner of its own: an odd board keeps its last tile.
    LoadBoard(root, m_boardTiles, hasGoal, false);
    // The partners are not made until Deal, but they are counted here already: 36 board tiles give
    // a stone count of 72.
    m_description.stoneCount = static_cast<std::int32_t>(2 * m_boardTiles.size());
    for (const std::shared_ptr<Stein>& tile : m_boardTiles)
        m_boardList.push_back(tile.get());

    // Needs m_boardList, which was filled just above. m_allTiles is still empty at this point, so
    // this pass works out the neighbours of the board tiles and leaves the position sum at zero;
    // the pass in UpdateState after dealing covers both halves.
    Refresh();
    Deal();
    ApplyGoalRule(hasGoal);

    // Engine::error writes its text to the debugger output.
    if (!AddDragonTile(kBehindTail, nullptr))
        throw Engine::error(kNoSegmentError);

    UpdateState();
    ShuffleIfStuck();
    DealIn(m_boardTiles);
    DealIn(m_dragonTiles);
    // The first snapshot is taken after the first segment exists and a stuck board has been
    // shuffled, so stepping back to it never leads to an empty dragon or an undealt board.
    TakeSnapshot(true, true);
    FinishBuilding();
}

DragonLevel::~DragonLevel()
{
    SetGoalAtOnce(SubWindow(m_levelWindow, L"DRAGON_HG"), L"ANI_OFF");
    Segments dragon;
    Segments fading;
    {
        // The lists are only swapped out under the lock. The segments are destroyed after it is
        // released, because they detach from windows and cameras while they go.
        const Hold hold(*this, true);
        dragon.swap(m_dragon);
        fading.swap(m_fading);
    }
    // The segments leave the windows and the board camera before it goes.
    dragon.clear();
    fading.clear();
    m_camera.reset();
    m_drawer.reset();
}

// Each board tile, in board order, takes the last kind of the pool and its partner the kind
// before it, so both come from one group; the pool is refilled whenever it holds fewer than
// two kinds, with the group of kind ((n mod S) + X) mod W, n the tiles dealt so far.
void DragonLevel::Deal()
{
    const std::shared_ptr<SteinSet> set = m_options->GetActualSteinSet();
    // A random offset, drawn once per deal, shifts the starting kinds so that equal boards do not
    // begin with the same ones.
    const std::uint32_t x = Engine::MyMath::GetTileRandomizer().Next();
    const auto kinds = static_cast<std::uint32_t>(set->GetTyps().size());
    const std::uint32_t groups = std::min(kinds, m_groupLimit);
    const std::size_t count = m_boardTiles.size();
    SteinSet::Kinds pool;
    m_dragonTiles.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Without kinds there is no group to choose (and nothing to divide by).
        if (pool.size() < 2 && groups != 0) {
            // Two tiles are dealt per round, hence 2 * i. With 42 kinds, a group limit of 20 and x
            // = 5, the first refill starts from kind 5; if that group held four kinds it lasts two
            // rounds, and at i = 2 the next one starts from (4 mod 20) + 5 = 9. At i = 10 the
            // remainder is 0 again and kind 5 returns.
            const auto dealt = static_cast<std::uint32_t>(2 * i);
            set->GetSameTyps(pool, set->GetTypByIndex(((dealt % groups) + x) % kinds), true);
        }
        if (pool.size() < 2)
            throw Engine::error(kDealError);
        m_boardTiles[i]->SetTypName(pool.back()->GetName());
        pool.pop_back();
        auto partner = std::make_shared<Stein>(0.0f, 0.0f, 0, SteinTyp::NORMAL,
                                               static_cast<std::uint32_t>(count + i + 1), &m_tileRenderFlag, m_options);
        partner->SetTypName(pool.back()->GetName());
        pool.pop_back();
        // The index is recorded before the push, so the current size is the place the partner is
        // about to take. The map leads from the raw pointers used in moves and snapshots back to
        // the owning shared pointer.
        m_dragonIndex.emplace(partner.get(), m_dragonTiles.size());
        m_dragonTiles.push_back(std::move(partner));
    }
    // Board tiles come first and partners after them. The raw pointers stay valid because the two
    // owning lists keep the tiles.
    m_allTiles = m_boardList;
    for (const std::shared_ptr<Stein>& tile : m_dragonTiles)
        m_allTiles.push_back(tile.get());
}

// Rebuilds what depends on tile poses and on who rides the dragon: neighbours, the removed list,
// the position sum and the deal priorities. It takes the dragon lock itself, so callers must have
// released theirs. The redraw requests at the end are made after the locks are gone.
void DragonLevel::Refresh()
{
    {
        const Hold hold(*this, false);
        // The drawers' locks in a scratch array that grows only with the dragon.
        const std::size_t drawers = m_dragon.size() + 1;
        // Three segments and the board need four slots, so eight are allocated and the array is
        // not replaced again until the dragon outgrows seven segments. The old array can be
        // dropped here because its holds were reset at the end of the previous pass.
        if (m_refreshHoldCount < drawers) {
            m_refreshHolds = std::make_unique<std::optional<SteinDrawer::WriteHold>[]>(2 * drawers);
            m_refreshHoldCount = 2 * drawers;
        }
        struct Release {
            std::optional<SteinDrawer::WriteHold>* holds;
            std::size_t count;
            ~Release()
            {
                // Releases in reverse order of locking: the segments from the last to the first,
                // then the board drawer. As this object is declared after the dragon hold, it is
                // destroyed first and the drawer locks are gone before the dragon lock is. It also
                // cleans up when locking a later drawer throws.
                for (std::size_t i = count; i-- > 0;)
                    holds[i].reset();
            }
        } release{m_refreshHolds.get(), 0};
        m_refreshHolds[release.count++].emplace(*m_drawer);
        for (const std::shared_ptr<DragonTiles>& segment : m_dragon)
            m_refreshHolds[release.count++].emplace(*segment->GetDrawer());

        cml::vector2f& sum = m_options->GetSettings().tilePositionSum;
        sum = cml::vector2f(0.0f, 0.0f);
        // EndGame subtracts the size of this list from the number of all tiles, so the list must
        // be rebuilt from scratch here and not appended to.
        m_removed.clear();
        for (Stein* tile : m_allTiles) {
            tile->ClearNeighbours();
            const PosRotEbene& pose = tile->GetPose();
            sum[0] += pose.x;
            sum[1] += pose.y;
            if (tile->IsRemoved())
                m_removed.push_back(tile);
        }
        m_drawer->SetDirty();
        for (const std::shared_ptr<DragonTiles>& segment : m_dragon)
            segment->GetDrawer()->SetDirty();
        ComputeNeighbours(m_boardList, m_freeDistance);

        // A dragon tile lies on itself, so it is never free, unless it rides on the dragon.
        for (const std::shared_ptr<Stein>& tile : m_dragonTiles) {
            if (tile->IsRemoved())
                continue;
            // The self entry is made in both lists, and both are cleared again below for riding
            // tiles. Clearing one of them alone would leave the tile blocked by itself.
            tile->GetNeighbours(Stein::TOP).push_back(tile.get());
            tile->GetNeighbours(Stein::FINAL_TOP).push_back(tile.get());
        }
        const bool onlyFirst = m_options->GetSettings().dragonOnlyFirst;
        for (const std::shared_ptr<DragonTiles>& segment : m_dragon) {
            Stein* tile = segment->GetTile();
            if (!tile->IsRemoved()) {
                tile->GetNeighbours(Stein::TOP).clear();
                tile->GetNeighbours(Stein::FINAL_TOP).clear();
            }
            // With this setting the head alone can be matched, so the segments behind it keep
            // their self entry and stay blocked.
            if (onlyFirst)
                break;
        }
        if (onlyFirst && !m_dragon.empty() && !m_dragon.front()->GetTile()->IsRemoved())
            SelectStein(m_dragon.front()->GetTile());
        for (const std::shared_ptr<Stein>& tile : m_dragonTiles)
            tile->ComputeDealPriority();
    }
    if (m_drawWindow)
        m_drawWindow->RequestRedraw();
    if (m_boardWindow)
        m_boardWindow->MarkGUIChanged();
}

void DragonLevel::checkZüge()
{
    SearchMoves(true);
}

// Pairs each free board tile with each matching dragon candidate and sets the state to PLAYING or
// MIX_NEEDED. The refresh is optional because UpdateState has just done one; a caller that changed
// tiles or segments since the last refresh must pass true, or stale neighbours decide what is
// free.
void DragonLevel::SearchMoves(bool refresh)
{
    if (!ForgetMoves())
        return;
    if (refresh)
        Refresh();

    const SteinSet& set = *m_options->GetActualSteinSet();
    FindCandidates(m_dragonTiles, set, m_candidates);
    if (!m_candidates.empty()) {
        for (Stein* board : m_boardList) {
            if (board->IsRemoved() || !board->IsFree(true))
                continue;
            const std::uint32_t kind = set.GetTypIndex(board->GetTypName());
            for (const MoveCandidate& dragon : m_candidates) {
                // Board tile first, dragon tile second. Pairs are counted, not tiles: two free
                // board tiles that each match three dragon tiles make six moves, and
                // InsertDragonTile weighs that number against the dragon's length.
                if (set.MatchesByIndex(kind, dragon.kind))
                    m_moves.emplace_back(board, dragon.tile);
            }
        }
    }

    // Unlike the other kinds: the pairs are logged at their current poses, and an empty list
    // is not logged.
    for (const Move& move : m_moves)
        LogMove(s_log, kCheckMoves, move.first->GetPose(), move.second->GetPose());
    m_state = m_moves.empty() ? LevelState::MIX_NEEDED : LevelState::PLAYING;
    if (!m_moves.empty())
        LogMoveCount(s_log, kCheckMoves);
}

// The common step after a change to tiles or segments: refresh, test for the end, then search for
// moves. The end is tested first, so a decided game is not reported as needing a shuffle. It must
// run without the dragon lock because Refresh takes it.
void DragonLevel::UpdateState()
{
    if (!ForgetMoves())
        return;
    Refresh();
    if (const std::optional<bool> won = BoardEnd(m_allTiles)) {
        if (ConcludeAs(*won))
            EndGame(*won);
        return;
    }
    // Refreshed just above.
    SearchMoves(false);
    MovesLeftChanged.emit(static_cast<int>(m_moves.size()));
}

void DragonLevel::EndGame(bool won)
{
    const double shown = ScoreEnd(won);
    // Relies on the removed list of the last Refresh, so a pair taken off must have gone through
    // UpdateState or Refresh first. With 72 tiles and 10 removed, 62 are reported as left.
    const auto left = static_cast<std::uint32_t>(m_allTiles.size() - m_removed.size());
    ReportEnd(won ? shown : 0.0, won, left);
}

void DragonLevel::Lose()
{
    bool won = false;
    Finish(won);
}

void DragonLevel::Shuffle(float& timeScale, bool&)
{
    UpdateState();
    BreakCombo();
    SelectStein(nullptr);

    // Shuffling helps only when some board tile matches a tile on the dragon.
    const auto anyPair = [this] {
        const SteinSet& set = *m_options->GetActualSteinSet();
        const Segments segments = GetSegments();
        for (const std::shared_ptr<DragonTiles>& segment : segments) {
            const Stein* dragon = segment->GetTile();
            if (dragon->IsRemoved())
                continue;
            const std::uint32_t kind = set.GetTypIndex(dragon->GetTypName());
            for (const Stein* board : m_boardList) {
                if (!board->IsRemoved() && set.MatchesByIndex(set.GetTypIndex(board->GetTypName()), kind))
                    return true;
            }
        }
        return false;
    };
    TileList remaining = RemainingOf(m_boardList);
    float duration = 0.0f;
    ShuffleByMode(remaining, timeScale, [this] { checkZüge(); }, anyPair, duration);
    // Unlike the classic level a shuffle that finds nothing leaves MIX_NEEDED: a new segment
    // may bring a matching tile.
    EndShuffle(remaining, duration, timeScale);
}

// Returns false when the game is over or no tile was hit, and true once a tile was hit, even if it
// had no partner. The search starts at the head, so of several matching segments the one nearest
// the goal is removed.
bool DragonLevel::OnClick(const cml::vector2f& position)
{
    if (IsFinished())
        return false;
    SteinDrawer::Picked picked;
    if (!m_drawer || !m_drawer->Pick(picked, position) || picked.record.tile == nullptr)
        return false;
    Stein* tile = picked.record.tile;
    const bool onlyFirst = m_options->GetSettings().dragonOnlyFirst;

    std::size_t found = 0;
    Stein* partner = nullptr;
    if (picked.record.freeAtTarget) {
        const Hold hold(*this, false);
        for (std::size_t i = 0; i < m_dragon.size(); ++i) {
            Stein* candidate = m_dragon[i]->GetTile();
            if (candidate != nullptr && candidate != tile && Stein::Matches(*candidate, *tile)) {
                found = i;
                partner = candidate;
                break;
            }
            if (onlyFirst)
                break;
        }
    }
    // The lock is released: what follows takes it where it needs it, and signals run free.
    if (partner == nullptr) {
        BreakCombo();
        // A click without a match costs the player: the dragon grows by a segment. With the
        // head-only rule it does not grow, and the broken combo and the signal are the sole
        // effects.
        if (!onlyFirst)
            AddDragonTile(kBehindTail, nullptr);
        InvalidClick.emit();
        return true;
    }

    // While there is a single snapshot no move has been recorded yet. The dragon has crawled on
    // since that one was taken, so the state directly before the move is saved too.
    if (GetSnapshotCount() == 1)
        TakeSnapshot(true, true);
    std::uint32_t one = 1;
    ContinueCombo(one);
    RemovePair(partner, tile);
    if (onlyFirst)
        SelectStein(nullptr);
    RemoveDragonTile(found);
    // When the last segment was removed, a new one starts at position 0 so there is something to
    // match. The result is ignored on purpose of the next step: if no tile was left to put on it,
    // the dragon stays empty and UpdateState below finds out whether the board has ended.
    if (GetSegmentCount() == 0)
        AddDragonTile(0.0f, nullptr);
    UpdateState();
    TakeSnapshot(true, true);
    MoveDone.emit();
    return true;
}

void DragonLevel::OnHover(const cml::vector2f& position)
{
    SteinDrawer::Picked picked;
    bool found = false;
    {
        const Hold hold(*this, false);
        found = m_drawer && m_drawer->Pick(picked, position) && picked.record.tile != nullptr;
        // The board is tried first and then the head's drawer; the other segments do not react to
        // hovering. The lock ends before HoverStein is called, and a miss or a blocked tile passes
        // null, which takes the hover off the previous tile.
        if (!found && !m_dragon.empty())
            found = m_dragon.front()->GetDrawer()->Pick(picked, position) && picked.record.tile != nullptr;
    }
    HoverStein(found && picked.record.freeAtTarget ? picked.record.tile : nullptr);
}

// Negative deltas undo, positive ones redo. The limits are tested before points are asked for, so
// a step from the oldest snapshot backwards or the newest forwards is refused first: with five
// snapshots and index 4, a delta of 1 stops here. Selection is dropped and neighbours are rebuilt
// after a successful step, as the restored tiles may lie elsewhere.
bool DragonLevel::StepSnapshots(std::int32_t delta)
{
    if (IsFinished() || GetSnapshotCount() == 0)
        return false;
    if (delta < 0 && GetCurrentIndex() <= 0)
        return false;
    if (delta > 0 && GetCurrentIndex() >= GetSnapshotCount() - 1)
        return false;
    if (NeedsPointsFor(PointsEvent::UNDO))
        return false;
    if (Misc::SnapshotObject::Step(delta) == 0)
        return false;
    SelectStein(nullptr);
    Refresh();
    AnnounceSnapshotStep();
    return true;
}

void DragonLevel::Finish(bool& won)
{
    if (ConcludeAs(won))
        EndGame(won);
}

// Finds the camera under a point by testing the segments from the head on; the first hit wins
// where they overlap, and elsewhere the board camera is the answer. Segments without a window or
// camera are passed over.
std::shared_ptr<CameraGUISlot> DragonLevel::GetCamera(const cml::vector2f& position)
{
    const Hold hold(*this, false);
    for (const std::shared_ptr<DragonTiles>& segment : m_dragon) {
        const std::shared_ptr<Engine::GUIWindow>& window = segment->GetWindow();
        if (!window || !segment->GetCamera())
            continue;
        const Engine::QUAD<float>& quad = window->GetQuad();
        const Engine::RECTANGLE<float>& area = segment->GetDrawer()->GetMargins();
        using Point = Engine::QUAD<float>::Point;
        // The drawer's margins are relative to the window, so each corner is mapped through the
        // window's quad. That keeps the hit area right when the window is turned or skewed along
        // the dragon's path.
        const Engine::QUAD<float> mapped(quad.GetRelPoint(Point(area.L, area.T)),
                                         quad.GetRelPoint(Point(area.R, area.T)),
                                         quad.GetRelPoint(Point(area.R, area.B)),
                                         quad.GetRelPoint(Point(area.L, area.B)));
        if (mapped.Contains(Point(position[0], position[1])))
            return segment->GetCamera();
    }
    return m_camera;
}

std::vector<std::shared_ptr<CameraGUISlot>> DragonLevel::GetCameras()
{
    std::vector<std::shared_ptr<CameraGUISlot>> cameras{m_camera};
    const Hold hold(*this, false);
    cameras.reserve(m_dragon.size() + 1);
    for (const std::shared_ptr<DragonTiles>& segment : m_dragon) {
        if (segment->GetCamera())
            cameras.push_back(segment->GetCamera());
    }
    return cameras;
}

DragonLevel::Segments DragonLevel::GetSegments() const
{
    const Hold hold(*this, false);
    return m_dragon;
}

DragonLevel::Segments DragonLevel::GetFadingSegments() const
{
    const Hold hold(*this, false);
    return m_fading;
}

std::size_t DragonLevel::GetSegmentCount() const
{
    const Hold hold(*this, false);
    return m_dragon.size();
}

std::int32_t DragonLevel::Count() const
{
    // As long as the dragon can still grow the answer is -1, which keeps PictureGoal from showing
    // a tail. Once it is complete the real length is given, and the last segments turn into leg
    // and tail at their next Place.
    return m_complete ? static_cast<std::int32_t>(m_dragon.size()) : -1;
}

std::shared_ptr<Engine::GUIWindow> DragonLevel::SegmentPrefab()
{
    Engine::GUISystem* system = m_levelWindow ? m_levelWindow->GetGUISystem() : nullptr;
    std::shared_ptr<Engine::GUIWindow> prefab = system ? system->GetPrefab(kPrefabName) : nullptr;
    // The warning appears once per level, although this runs for each new segment. A null prefab
    // is passed on to the segment and does not stop the level.
    if (!prefab && !m_prefabMissingLogged) {
        m_prefabMissingLogged = true;
        if (s_log.IsEnabled(Engine::LogSeverity::WARN, Engine::LogLevel::L0))
            Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
                << kAddSegment << L" no prefab \"" << kPrefabName
                << L"\": the dragon's segments are not shown, their tiles can still be matched";
    }
    return prefab;
}

std::shared_ptr<DragonLevel::DragonTiles> DragonLevel::MakeSegment(const std::shared_ptr<Stein>& tile, float position)
{
    return std::make_shared<DragonTiles>(tile, *this, position, SegmentPrefab(), m_levelWindow, m_camera,
                                         m_segmentSeam);
}

// A free matching pair first, one of them at random; else the other board tiles by deal
// priority (by chance in random order) with the first dragon tile that matches. Both tiles
// of the pair are flagged.
std::shared_ptr<Stein> DragonLevel::ChoosePair(bool pickRandom)
{
    const SteinSet& set = *m_options->GetActualSteinSet();
    m_candidates.clear();
    for (const std::shared_ptr<Stein>& tile : m_dragonTiles) {
        if (tile->IsRemoved() || IsOnDragon(*tile))
            continue;
        const std::uint32_t kind = set.GetTypIndex(tile->GetTypName());
        if (kind != SteinSet::kNoKind)
            m_candidates.push_back({tile.get(), kind});
    }
    if (m_candidates.empty())
        return nullptr;

    // A board tile that left with another partner's dragon tile stays unflagged and counts
    // as free: pairing a dragon tile with it hands over the flag of that partner.
    m_freeBoard.clear();
    TileList others;
    for (Stein* tile : m_boardList) {
        if (IsOnDragon(*tile))
            continue;
        // With pickRandom the free list stays empty, so no pairs are formed and the shuffled order
        // below decides among free and covered tiles alike.
        if (!pickRandom && tile->IsFree(true))
            m_freeBoard.push_back({tile, set.GetTypIndex(tile->GetTypName())});
        else
            others.push_back(tile);
    }

    Stein* board = nullptr;
    Stein* dragon = nullptr;
    m_pairs.clear();
    for (const MoveCandidate& free : m_freeBoard) {
        for (const MoveCandidate& candidate : m_candidates) {
            if (set.MatchesByIndex(free.kind, candidate.kind))
                m_pairs.emplace_back(free.tile, candidate.tile);
        }
    }
    if (!m_pairs.empty()) {
        // The first of a random order is any one of them, equally likely.
        const MovePair& pair = m_pairs[static_cast<std::size_t>(std::rand()) % m_pairs.size()];
        board = pair.first;
        dragon = pair.second;
    } else {
        if (pickRandom)
            RandomOrder(others);
        else
            std::stable_sort(others.begin(), others.end(), &Stein::CompareDealPriority);
        for (Stein* other : others) {
            const std::uint32_t kind = set.GetTypIndex(other->GetTypName());
            for (const MoveCandidate& candidate : m_candidates) {
                if (set.MatchesByIndex(kind, candidate.kind)) {
                    board = other;
                    dragon = candidate.tile;
                    break;
                }
            }
            if (board != nullptr)
                break;
        }
    }
    // Null tells the callers that nothing is left to put on the dragon; it travels up through
    // InsertDragonTile and AddDragonTile and ends as m_complete in AdvanceDragon.
    if (board == nullptr)
        return nullptr;
    SetOnDragon(*board, true);
    SetOnDragon(*dragon, true);
    return m_dragonTiles[m_dragonIndex.at(dragon)];
}

// Adds a segment and brings the game state up to date. False means that no tile was found for it,
// which callers during play take as the dragon being complete. It must be called without the
// dragon lock, since the insertion, the state update and the placing each take it.
bool DragonLevel::AddDragonTile(float position, Stein* tile)
{
    if (!InsertDragonTile(position, tile))
        return false;
    // Released: the state update takes the lock for its refresh, and a new matching tile can
    // turn MIX_NEEDED back into PLAYING.
    UpdateState();
    if (!m_options->GetSettings().dragonOnlyFirst) {
        const Hold hold(*this, true);
        // The positions do not change here; placing again hands each segment its index and the
        // current count so that its picture fits the new length.
        PlaceAll();
    }
    return true;
}

bool DragonLevel::InsertDragonTile(float position, Stein* tile)
{
    const LevelDescription& description = m_description;
    const float length = description.dragonTileSize;
    {
        const Hold hold(*this, true);
        const std::size_t moves = m_moves.size();
        const std::size_t count = m_dragon.size();
        const double ratio = count > 0 ? static_cast<double>(moves) / static_cast<double>(count) : 1.0;
        // Random picks may choose covered tiles and so make the level harder; they are ruled out
        // when moves are scarce. At a length of 0.05 the ratio must exceed 0.2, so 3 moves on 10
        // segments (0.3) pass. With 17 segments (0.85 of the way) and 2 moves the dragon is near
        // its end, and a free match is preferred.
        const bool nearEnd = moves <= 2 && static_cast<float>(count) * length > 0.8f;
        const float draw = Engine::MyMath::GetTileRandomizer().RandomRange(0.0f, 1.0f);
        const bool pickRandom = description.dragonRandom > draw && ratio > 4.0 * length && !nearEnd;

        float place = position;
        // A position beyond the goal asks for the place behind the tail. At a length of 0.05 a
        // tail at 0.02 gives -0.03, so the new segment waits outside the entrance; a tail at 0.12
        // would give 0.07, but the start value 0 caps it, and the segment enters at 0.
        if (place > 1.0f) {
            place = 0.0f;
            for (const std::shared_ptr<DragonTiles>& segment : m_dragon)
                place = std::min(place, segment->GetPosition() - length);
        }

        std::shared_ptr<Stein> carried;
        if (tile != nullptr && !tile->IsRemoved()) {
            const auto found = m_dragonIndex.find(tile);
            // A requested tile is used if it is one of the partners and still in play; otherwise
            // the choice falls back to ChoosePair.
            if (found != m_dragonIndex.end())
                carried = m_dragonTiles[found->second];
        }
        if (!carried)
            carried = ChoosePair(pickRandom);
        if (!carried)
            return false;
        m_dragon.push_back(MakeSegment(carried, place));
    }
    return true;
}

void DragonLevel::PlaceAll()
{
    const std::int32_t count = Count();
    for (std::size_t i = 0; i < m_dragon.size(); ++i)
        m_dragon[i]->Place(m_dragon[i]->GetPosition(), static_cast<std::int32_t>(i), count);
}

// Moves the segment from the dragon to the fading list, where UpdateTime keeps animating it until
// it is finished. The others keep their positions, so removing one from the middle leaves a gap,
// and the part ahead stands still until the rear has closed up. An index past the end is ignored.
void DragonLevel::RemoveDragonTile(std::size_t index)
{
    const Hold hold(*this, true);
    if (index >= m_dragon.size())
        return;
    std::shared_ptr<DragonTiles> segment = m_dragon[index];
    segment->FadeOut();
    m_fading.push_back(segment);
    m_dragon.erase(m_dragon.begin() + static_cast<std::ptrdiff_t>(index));
}

// The more segments crowd the entrance, the faster it is cleared. With the maximum at 4 and speeds
// 0.1 and 0.5, one segment below one length gives a share of 0.25 and a speed of 0.2; four or more
// give 0.5. Segments waiting at negative positions count too. The caller holds the dragon lock.
float DragonLevel::EntrySpeed() const
{
    const LevelDescription& description = m_description;
    const float length = description.dragonTileSize;
    std::size_t near = 0;
    for (const std::shared_ptr<DragonTiles>& segment : m_dragon)
        near += segment->GetPosition() < length ? 1 : 0;
    // A count of 0 or less would divide by nothing: the fast speed.
    float share = 1.0f;
    if (description.dragonMaxSpeedAt > 0)
        share = std::clamp(static_cast<float>(near) / static_cast<float>(description.dragonMaxSpeedAt), 0.0f, 1.0f);
    const float slow = description.dragonSpeedFirstTile[0];
    const float fast = description.dragonSpeedFirstTile[1];
    return slow + (fast - slow) * share;
}

// The dragon is pushed from its tail: the tail crawls (fast through a crowded entrance, else
// at the normal speed), each segment ahead is pushed to one length ahead of the one behind,
// and a gap or a held segment stops it and everything ahead for this step. With
// "DRAGON_ONLY_FIRST" the chain is rigid. In casual mode a move that would bring the head to
// the goal is held back.
float DragonLevel::Walk(float step, float entry, bool ahead, bool& lost)
{
    const LevelDescription& description = m_description;
    const float length = description.dragonTileSize;
    const bool onlyFirst = m_options->GetSettings().dragonOnlyFirst;
    const bool casual = !ahead && IsCasualMode();
    const std::int32_t count = Count();
    float smallest = std::numeric_limits<float>::infinity();
    bool stopped = false;
    float behind = 0.0f;
    for (std::size_t k = m_dragon.size(); k-- > 0;) {
        DragonTiles& segment = *m_dragon[k];
        const auto index = static_cast<std::int32_t>(k);
        // The distance from this segment to the head if the chain were closed. Adding it to a
        // planned position tells where the head would end up: with a length of 0.1 and five
        // segments, a tail at 0.58 moving 0.03 gives 0.4 + 0.61 = 1.01, so casual mode holds it
        // back.
        const float lead = static_cast<float>(k) * length;
        const float position = segment.GetPosition();
        float next = position;
        if (k + 1 == m_dragon.size()) {
            // Ahead of time the tail jumps a whole length per call, which makes room for exactly
            // one more segment; in play the distance comes from speed and step.
            float move = length;
            if (!ahead) {
                float speed = description.dragonSpeed;
                if (onlyFirst) {
                    if (position < length)
                        speed = description.dragonSpeedFirstTile[0];
                } else {
                    // Outside the entrance the tail always hurries. Within the first length it
                    // does so just while the segment ahead is more than one length away or there
                    // is none; once it touches the chain it has to push, and the normal speed
                    // applies.
                    const bool open = k == 0 || m_dragon[k - 1]->GetPosition() - position > length;
                    if (position < 0.0f || (position < length && open))
                        speed = entry;
                }
                move = speed * step;
            }
            const bool held = casual && lead + position + move >= 1.0f;
            if (!held)
                next = position + move;
            else
                stopped = !onlyFirst;
        } else if (onlyFirst) {
            next = behind + length;
        } else if (!stopped) {
            // Compares with the new place of the segment behind. At a length of 0.1 and a tail
            // moved from 0.10 to 0.11, a segment at 0.20 is pushed to 0.21, while one at 0.35 lies
            // beyond 0.21 and stops the push there.
            const bool gap = position > behind + length;
            const bool held = casual && lead + behind + length >= 1.0f;
            if (gap || held)
                stopped = true;
            else
                next = behind + length;
        }
        // Leaves before placing, so running ahead never carries a segment past the goal and cannot
        // lose the game.
        if (ahead && next > 1.0f)
            break;
        // Called for segments that stand still as well, because index and count may have changed
        // and decide the picture.
        segment.Place(next, index, count);
        behind = next;
        smallest = std::min(smallest, next);
        if (!ahead && next > 1.0f && !casual)
            lost = true;
    }
    // Infinity if nothing was placed; AdvanceDragon guards against that with its own test for an
    // empty dragon.
    return smallest;
}

void DragonLevel::AdvanceDragon(float step)
{
    // An empty dragon gets a segment before the walk, so there is a tail to move. If none can be
    // added the dragon is marked complete and no further attempts follow.
    if (GetSegmentCount() == 0 && !m_complete)
        m_complete = !AddDragonTile(kBehindTail, nullptr);
    const float length = m_description.dragonTileSize;
    bool lost = false;
    float smallest = 0.0f;
    float entry = 0.0f;
    bool any = false;
    {
        const Hold hold(*this, false);
        any = !m_dragon.empty();
        entry = EntrySpeed();
        smallest = Walk(step, entry, false, lost);
    }
    // Released: the end and its signal, and a new segment, take what they need.
    if (lost)
        Lose();
    // The tail has cleared the first length, so there is room for another segment. A game just
    // lost above is finished by now and grows no more.
    if (any && smallest > length && !m_complete && !IsFinished()) {
        // If the tail passed the mark within this step, the new segment joins it without a gap: at
        // a length of 0.05, a tail at 0.0507 and an entry step of 0.001, it is placed at 0.0007.
        // If the tail is farther off, as after a removal, the segment enters at the entrance and
        // has to catch up.
        const float place = entry * step > smallest - length ? smallest - length : kBehindTail;
        m_complete = !AddDragonTile(place, nullptr);
    }
}

void DragonLevel::AdvanceAheadOfTime()
{
    const float length = m_description.dragonTileSize;
    // Every round adds a segment or completes the dragon, so the tiles bound the rounds even
    // when the length is no positive number.
    std::size_t rounds = 0;
    for (float covered = 0.0f; covered < kAheadDistance && !m_complete && rounds <= m_dragonTiles.size(); ++rounds) {
        m_complete = !AddDragonTile(kBehindTail, nullptr);
        covered += length;
        // Taken after AddDragonTile and released at the end of each round, because the next call
        // to AddDragonTile needs the lock free.
        const Hold hold(*this, false);
        bool lost = false;
        Walk(0.0f, 0.0f, true, lost);
    }
}

void DragonLevel::SkipAnimations(bool& advance)
{
    for (const Tiles* list : {&m_boardTiles, &m_dragonTiles}) {
        for (const std::shared_ptr<Stein>& tile : *list)
            tile->AnimateSettle();
    }
    m_startWait = 0.0f;
    {
        const Hold hold(*this, false);
        // The head goes straight to one length inside the entrance, where it is visible without
        // waiting for the crawl.
        if (!m_dragon.empty())
            m_dragon.front()->Place(m_description.dragonTileSize, 0, Count());
    }
    if (advance)
        AdvanceAheadOfTime();
}

void DragonLevel::UpdateTime(double& elapsed)
{
    const auto dt = static_cast<float>(elapsed);
    m_camera->Update(dt);
    m_drawer->Update(dt);

    if (!IsFinished() && m_startWait <= 0.0f) {
        // During a shuffle the dragon gets a step of zero: it stands still, but its segments are
        // still placed and their pictures kept current.
        AdvanceDragon(m_mixTimeLeft > 0.0f ? 0.0f : dt);
        // The dragon crawls on in every step while the level is played.
        if (dt != 0.0f && m_boardWindow)
            m_boardWindow->MarkGUIChanged();
    }

    {
        const Hold hold(*this, false);
        for (const std::shared_ptr<DragonTiles>& segment : m_dragon)
            segment->Update(dt);
    }
    Segments finished;
    {
        const Hold hold(*this, true);
        for (const std::shared_ptr<DragonTiles>& segment : m_fading)
            segment->Update(dt);
        for (auto it = m_fading.begin(); it != m_fading.end();) {
            if ((*it)->IsFinished()) {
                finished.push_back(*it);
                it = m_fading.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Destroyed with the lock released: a segment leaves its windows and cameras.
    finished.clear();

    // Both results are stored before they are tested. Joining the calls with a logical or would
    // skip the dragon tiles whenever a board tile moved.
    const bool boardMoved = StepTiles(m_boardTiles, dt);
    const bool dragonMoved = StepTiles(m_dragonTiles, dt);
    if (boardMoved || dragonMoved)
        Refresh();
    CountPlayingTime(elapsed, true);
}

std::wstring DragonLevel::DebugText() const
{
    return DebugTextOf(m_allTiles.size());
}

void DragonLevel::UpdateDebugText()
{
    if (m_boardWindow)
        m_boardWindow->GetText().SetText(DebugText(), false);
}

std::shared_ptr<Misc::Snapshot> DragonLevel::CreateSnapshot()
{
    return std::make_shared<LevelSnapshot>(*this);
}

// The level and its tiles keep separate snapshot lists that are addressed by the same index, so
// they must be extended and cut together with the same arguments.
void DragonLevel::TakeSnapshot(bool dropRedo, bool store)
{
    Misc::SnapshotObject::TakeSnapshot(dropRedo, store);
    SnapshotTiles(m_boardTiles, dropRedo, store);
    SnapshotTiles(m_dragonTiles, dropRedo, store);
}

std::int32_t DragonLevel::RestoreTo(std::uint32_t index)
{
    // The tiles go first: restoring the level rebuilds the dragon, and Rebuild leaves out segments
    // whose tile is removed, so it has to see the restored tiles.
    RestoreTiles(m_boardTiles, index);
    RestoreTiles(m_dragonTiles, index);
    return Misc::SnapshotObject::RestoreTo(index);
}

// The segments come back at their saved places. Each is made directly, without the state
// update of AddDragonTile: the saved state and moves stand, and a half-built dragon must not
// end the game.
void DragonLevel::Rebuild(const std::vector<std::pair<float, Stein*>>& segments)
{
    Segments old;
    Segments fading;
    {
        const Hold hold(*this, true);
        old.swap(m_dragon);
        fading.swap(m_fading);
    }
    old.clear();
    fading.clear();
    {
        const Hold hold(*this, true);
        for (const std::pair<float, Stein*>& saved : segments) {
            const auto found = m_dragonIndex.find(saved.second);
            // Skips saved tiles that are not among the partners or are removed in the restored
            // state, so the dragon can come back shorter than it was saved.
            if (found == m_dragonIndex.end() || saved.second->IsRemoved())
                continue;
            m_dragon.push_back(MakeSegment(m_dragonTiles[found->second], saved.first));
        }
        PlaceAll();
    }
    // Which dragon tiles are free depends on the new segments, so the neighbours are worked out
    // again, once the lock is released.
    Refresh();
}

DragonLevel::LevelSnapshot::LevelSnapshot(DragonLevel& level)
    : PlaySnapshot(level)
    , m_level(level)
    , m_complete(level.m_complete)
{
    const Hold hold(level, false);
    m_segments.reserve(level.m_dragon.size());
    // Position and raw tile pointer are enough to rebuild a segment. The pointer does not own the
    // tile; the level's partner list keeps it alive after the segment is gone.
    for (const std::shared_ptr<DragonTiles>& segment : level.m_dragon)
        m_segments.emplace_back(segment->GetPosition(), segment->GetTile());
}

void DragonLevel::LevelSnapshot::Restore()
{
    PlaySnapshot::Restore();
    // Set before the rebuild, since PlaceAll reads it through Count to choose the pictures. In the
    // other order a dragon restored from before its completion would still be shown with leg and
    // tail.
    m_level.m_complete = m_complete;
    m_level.Rebuild(m_segments);
}

} // namespace Mahjongg
