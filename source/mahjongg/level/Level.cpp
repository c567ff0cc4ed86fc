#include "mahjongg/level/Level.h"

#include <algorithm>
#include <optional>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIWindow.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/GUISteinDrawerWindow.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/SteinSet.h"
#include "mahjongg/tiles/Stein.h"
#include "misc/BaseStatistik.h"

namespace Mahjongg {
namespace {

constinit Engine::LogSource s_log(L"Level", L"MAHJONGG");

constexpr const wchar_t* kCheckMoves = L"Mahjongg::Level::checkZüge";
constexpr const wchar_t* kConstructor = L"Mahjongg::Level::Level";
constexpr float kMarginLow = 0.05f;
constexpr float kMarginHigh = 0.95f;

using Change = Misc::StatistikChangeType;

} // namespace

Level::Level(LevelDescription& description, std::shared_ptr<Engine::GUIWindow> boardWindow,
             std::shared_ptr<Engine::GUIWindow> levelWindow, std::shared_ptr<MahjonggPropertys> options,
             std::shared_ptr<SteinDrawerWindow> drawWindow, Engine::IRenderer* renderer)
    : BaseLevel(description, std::move(boardWindow), std::move(levelWindow), std::move(options), renderer)
    , m_drawWindow(std::move(drawWindow))
{
    if (!m_drawWindow && m_boardWindow)
        m_drawWindow = std::make_shared<GUISteinDrawerWindow>(m_boardWindow);
    if (m_levelWindow) {
        Engine::AnimGoalRequest request(L"ANI_NORMAL_LEVEL", 1.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
        m_levelWindow->BlendToAnimGoal(request);
    }

    m_drawer = std::make_shared<SteinDrawer>(m_tiles, m_places, m_blinkValue, m_options);
    m_drawer->SetMargins(Engine::RECTANGLE<float>(kMarginLow, kMarginLow, kMarginHigh, kMarginHigh));
    m_drawer->SetRenderer(m_renderer);

    m_camera = MakeBoardCamera(m_drawWindow, m_drawer);
    ChangeStatistic(L"STARTED", 1.0, Change::INCREMENT);

    const Engine::XML::Node root = ReadLevelFile(s_log, kConstructor, L"the board is empty");
    bool hasGoal = false;
    LoadBoard(root, m_tiles, hasGoal, true);
    m_description.stoneCount = static_cast<std::int32_t>(2 * m_tiles.size());
    m_tileList.reserve(m_tiles.size());
    for (const std::shared_ptr<Stein>& tile : m_tiles)
        m_tileList.push_back(tile.get());

    Refresh();
    Deal();
    ApplyGoalRule(hasGoal);

    UpdateState();
    ShuffleIfStuck();
    DealIn(m_tiles);
    TakeSnapshot(true, true);
    FinishBuilding();
}

Level::~Level()
{
    // The camera and the drawer read the tiles: they go first.
    m_camera.reset();
    m_drawer.reset();
}

// The tiles without a kind of the current set, from the open row ends inward, get the kinds
// group by group: the group of kind ((p mod S) + X) mod W whenever the pool is empty, p tiles
// dealt so far, X one draw of the shared generator, W kinds, S the smaller of W and the group
// limit. Each group hands out every kind it accepts once (a kind alone twice), so the tiles
// are dealt in matching sets.
void Level::Deal()
{
    const std::shared_ptr<SteinSet> set = m_options->GetActualSteinSet();
    TileList toDeal;
    for (Stein* tile : m_tileList) {
        if (!set->GetTyp(tile->GetTypName()))
            toDeal.push_back(tile);
    }
    std::stable_sort(toDeal.begin(), toDeal.end(), &Stein::CompareDealPriority);

    const std::uint32_t x = Engine::MyMath::GetTileRandomizer().Next();
    const auto kinds = static_cast<std::uint32_t>(set->GetTyps().size());
    const std::uint32_t groups = std::min(kinds, m_groupLimit);
    SteinSet::Kinds pool;
    for (std::size_t p = 0; p < toDeal.size(); ++p) {
        // Without kinds there is no group to choose (and nothing to divide by).
        if (pool.empty() && kinds != 0) {
            const std::uint32_t index = ((static_cast<std::uint32_t>(p) % groups) + x) % kinds;
            set->GetSameTyps(pool, set->GetTypByIndex(index), true);
        }
        if (pool.empty())
            throw Engine::error(kDealError);
        toDeal[p]->SetTypName(pool.back()->GetName());
        pool.pop_back();
    }
}

void Level::Refresh()
{
    {
        const SteinDrawer::WriteHold hold(*m_drawer);
        cml::vector2f& sum = m_options->GetSettings().tilePositionSum;
        sum = cml::vector2f(0.0f, 0.0f);
        for (const Stein* tile : m_tileList) {
            const PosRotEbene& pose = tile->GetPose();
            sum[0] += pose.x;
            sum[1] += pose.y;
        }
        m_removed.clear();
        for (Stein* tile : m_tileList) {
            tile->ClearNeighbours();
            if (tile->IsRemoved())
                m_removed.push_back(tile);
        }
        m_drawer->SetDirty();
        ComputeNeighbours(m_tileList, m_freeDistance);
    }
    if (m_drawWindow)
        m_drawWindow->RequestRedraw();
    if (m_boardWindow)
        m_boardWindow->MarkGUIChanged();
}

void Level::checkZüge()
{
    SearchMoves(true);
}

void Level::SearchMoves(bool refresh)
{
    if (!ForgetMoves())
        return;
    if (refresh)
        Refresh();
    FindMoves(m_tiles, *m_options->GetActualSteinSet(), m_candidates, m_moves);
    for (const Move& move : m_moves)
        LogMove(s_log, kCheckMoves, move.first->GetFinalPose(), move.second->GetFinalPose());
    m_state = m_moves.empty() ? LevelState::MIX_NEEDED : LevelState::PLAYING;
    LogMoveCount(s_log, kCheckMoves);
}

void Level::UpdateState()
{
    if (!ForgetMoves())
        return;
    Refresh();
    std::optional<bool> won = BoardEnd(m_tileList);
    if (!won) {
        // Refreshed just above.
        SearchMoves(false);
        // Without a move the classic level is also lost when no shuffle follows and the points
        // pay for neither a shuffle nor an undo.
        if (m_moves.empty() && !AutoMixFollows() && NeedsPointsFor(PointsEvent::MIX) &&
            NeedsPointsFor(PointsEvent::UNDO))
            won = false;
    }
    if (won) {
        if (ConcludeAs(*won))
            EndGame(*won);
        return;
    }
    MovesLeftChanged.emit(static_cast<int>(m_moves.size()));
}

void Level::EndGame(bool won)
{
    const double shown = ScoreEnd(won);
    const auto left = static_cast<std::uint32_t>(
        std::count_if(m_tileList.begin(), m_tileList.end(), [](const Stein* tile) { return !tile->IsRemoved(); }));
    ReportEnd(shown, won, left);
}

// Shuffles by the mode until a move exists. With no matching pair left at all no shuffle can
// help, and the game is lost at once; when every attempt failed, or the mode may move none of
// the tiles left, the player is told that no move is left.
void Level::Shuffle(float& timeScale, bool&)
{
    UpdateState();
    BreakCombo();
    SelectStein(nullptr);

    TileList remaining = RemainingOf(m_tileList);
    float duration = 0.0f;
    const ShuffleOutcome outcome = ShuffleByMode(
        remaining, timeScale, [this] { checkZüge(); },
        [this] { return HasMatchingPair(m_tiles, *m_options->GetActualSteinSet()); }, duration);
    if (outcome == ShuffleOutcome::NO_PAIR) {
        if (ConcludeAs(false))
            EndGame(false);
    } else if (outcome == ShuffleOutcome::GAVE_UP && !m_shuffleByPlayer) {
        NoMovesLeft.emit(true);
    }
    EndShuffle(remaining, duration, timeScale);
}

bool Level::OnClick(const cml::vector2f& position)
{
    SteinDrawer::Picked picked;
    if (!m_drawer || !m_drawer->Pick(picked, position) || picked.record.tile == nullptr)
        return false;
    Stein* tile = picked.record.tile;
    // By the final pose, as the move search: a tile on its way counts where it lands.
    if (!tile->IsFree(true)) {
        BreakCombo();
        InvalidClick.emit();
        return true;
    }
    if (m_selected == nullptr) {
        SelectStein(tile);
        return true;
    }
    if (tile == m_selected) {
        SelectStein(nullptr);
        return true;
    }
    if (!Stein::Matches(*m_selected, *tile)) {
        SelectStein(tile);
        BreakCombo();
        InvalidClick.emit();
        return true;
    }

    std::uint32_t one = 1;
    ContinueCombo(one);
    Stein* first = m_selected;
    RemovePair(first, tile);
    SelectStein(nullptr);
    UpdateState();
    CompleteMove();
    return true;
}

void Level::OnHover(const cml::vector2f& position)
{
    SteinDrawer::Picked picked;
    const bool found = m_drawer && m_drawer->Pick(picked, position) && picked.record.tile != nullptr;
    HoverStein(found && picked.record.tile->IsFree(true) ? picked.record.tile : nullptr);
}

bool Level::StepSnapshots(std::int32_t delta)
{
    // The end's points are reported: a step back would reopen a game already counted.
    if (IsFinished() || NeedsPointsFor(PointsEvent::UNDO))
        return false;
    if (Misc::SnapshotObject::Step(delta) == 0)
        return false;
    // The tiles' selected flags came back with them; the level's selection would point past them.
    SelectStein(nullptr);
    // The tiles that came back take part in the free rule at once, not only after their slide.
    Refresh();
    AnnounceSnapshotStep();
    return true;
}

void Level::Finish(bool& won)
{
    if (ConcludeAs(won))
        EndGame(won);
}

void Level::SkipAnimations(bool&)
{
    for (const std::shared_ptr<Stein>& tile : m_tiles)
        tile->AnimateSettle();
    m_startWait = 0.0f;
}

std::shared_ptr<CameraGUISlot> Level::GetCamera(const cml::vector2f& position)
{
    if (!m_drawWindow)
        return nullptr;
    using Point = Engine::QUAD<float>::Point;
    std::vector<Engine::QUAD<float>> area{Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1.0f, 1.0f))};
    m_drawWindow->TransformQuads(area);
    return area[0].Contains(Point(position[0], position[1])) ? m_camera : nullptr;
}

void Level::UpdateTime(double& elapsed)
{
    const auto dt = static_cast<float>(elapsed);
    m_camera->Update(dt);
    m_drawer->Update(dt);
    // Drawing reads the poses under the drawer's lock.
    bool moved = false;
    {
        const SteinDrawer::WriteHold hold(*m_drawer);
        moved = StepTiles(m_tiles, dt);
    }
    if (moved)
        Refresh();
    CountPlayingTime(elapsed, true);
}

std::wstring Level::DebugText() const
{
    return DebugTextOf(m_tileList.size());
}

// The drawer draws the board in the camera's draw step; here only the text is refreshed.
void Level::UpdateDebugText()
{
    if (m_boardWindow)
        m_boardWindow->GetText().SetText(DebugText(), false);
}

std::shared_ptr<Misc::Snapshot> Level::CreateSnapshot()
{
    return std::make_shared<LevelSnapshot>(*this);
}

void Level::TakeSnapshot(bool dropRedo, bool store)
{
    Misc::SnapshotObject::TakeSnapshot(dropRedo, store);
    SnapshotTiles(m_tiles, dropRedo, store);
}

std::int32_t Level::RestoreTo(std::uint32_t index)
{
    const std::int32_t moved = Misc::SnapshotObject::RestoreTo(index);
    RestoreTiles(m_tiles, index);
    return moved;
}

} // namespace Mahjongg
