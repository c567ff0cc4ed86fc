#include "mahjongg/level/Level.h"

#include <algorithm>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/NodeFile.h"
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

    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    m_camera = std::make_shared<CameraGUISlot>(*this, m_drawWindow, m_options, m_boardWindow);
    bool fit = true;
    bool draw = true;
    m_camera->AddDrawer(fit, draw, m_drawer);
    m_camera->SetDragAllowed(settings.canSetPosition);
    m_camera->SetOwnScales(settings.minScaleWindow, settings.maxScaleWindow, settings.maxScaleGes);
    m_camera->SetScaleLimitsFromOptions(true, true, true);

    ChangeStatistic(L"STARTED", 1.0, Change::INCREMENT);
    m_hintBlinks = 3;

    Engine::XML::Node root;
    if (!m_description.levelFile.empty() && !Engine::XML::NodeFile::Load(root, m_description.levelFile) &&
        s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
            << kConstructor << L" board \"" << m_description.levelFile << L"\" not read, the board is empty";
    m_freeDistance = ReadFreeDistance(root);
    m_groupLimit = GroupLimitOf(root);

    m_description.stonesPerTyp.fill(0);
    bool hasGoal = false;
    LoadBoard(root, m_tiles, hasGoal, true);
    m_description.stoneCount = static_cast<std::int32_t>(2 * m_tiles.size());
    m_tileList.reserve(m_tiles.size());
    for (const std::shared_ptr<Stein>& tile : m_tiles)
        m_tileList.push_back(tile.get());

    Refresh();
    Deal();
    m_description.checkGoalsOnly = m_description.checkGoalsOnly && hasGoal && !m_description.normalStonesOnly;

    UpdateState();
    if (m_state == LevelState::MIX_NEEDED) {
        float jump = 0.0f;
        bool flag = false;
        Shuffle(jump, flag);
    }

    for (const std::shared_ptr<Stein>& tile : m_tiles) {
        tile->AnimateDealIn(settings.startMoveSpeed, settings.startMoveWait);
        m_startWait = std::max(m_startWait, tile->GetChain().GetTotal());
    }
    TakeSnapshot(true, true);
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

Level::TileList Level::Remaining() const
{
    TileList remaining;
    remaining.reserve(m_tileList.size());
    for (Stein* tile : m_tileList) {
        if (!tile->IsRemoved())
            remaining.push_back(tile);
    }
    return remaining;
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
    if (m_state != LevelState::PLAYING && m_state != LevelState::MIX_NEEDED)
        return;
    m_moves.clear();
    m_hintIndex = -1;
    if (refresh)
        Refresh();
    FindMoves(m_tiles, *m_options->GetActualSteinSet(), m_candidates, m_moves);

    if (s_log.IsEnabled(Engine::LogSeverity::INFO, Engine::LogLevel::L1)) {
        for (const Move& move : m_moves) {
            const PosRotEbene& a = move.first->GetFinalPose();
            const PosRotEbene& b = move.second->GetFinalPose();
            Engine::Log(s_log, Engine::LogSeverity::INFO, Engine::LogLevel::L1).Get()
                << kCheckMoves << L" Zug gefunden:\nS1:" << L" Ebene:" << a.ebene << L" XY:" << a.x << L","
                << a.y << L" ->  S2:" << L" Ebene:" << b.ebene << L" XY:" << b.x << L"," << b.y;
        }
    }
    m_state = m_moves.empty() ? LevelState::MIX_NEEDED : LevelState::PLAYING;
    if (s_log.IsEnabled(Engine::LogSeverity::INFO, Engine::LogLevel::L0)) {
        Engine::Log record(s_log, Engine::LogSeverity::INFO, Engine::LogLevel::L0);
        if (m_moves.empty())
            record.Get() << kCheckMoves << L" Kein weiterer Zug möglich";
        else
            record.Get() << kCheckMoves << L" " << m_moves.size() << L" Züge gefunden";
    }
}

void Level::UpdateState()
{
    if (m_state != LevelState::PLAYING && m_state != LevelState::MIX_NEEDED)
        return;
    m_moves.clear();
    m_hintIndex = -1;
    Refresh();

    bool anyGoal = false;
    std::size_t remaining = 0;
    std::size_t free = 0;
    for (const Stein* tile : m_tileList) {
        if (tile->IsRemoved())
            continue;
        ++remaining;
        anyGoal = anyGoal || tile->GetRole() == SteinTyp::GOAL;
        if (tile->IsFree(true))
            ++free;
    }
    if (remaining == 0 || (!anyGoal && m_description.checkGoalsOnly)) {
        m_state = LevelState::WON;
        EndGame(true);
        return;
    }
    if (free < 2) {
        m_state = LevelState::LOST;
        EndGame(false);
        return;
    }
    // Refreshed just above.
    SearchMoves(false);
    if (m_moves.empty() && !AutoMixFollows() && NeedsPointsFor(PointsEvent::MIX) &&
        NeedsPointsFor(PointsEvent::UNDO)) {
        m_state = LevelState::LOST;
        EndGame(false);
        return;
    }
    MovesLeftChanged.emit(static_cast<int>(m_moves.size()));
}

void Level::EndGame(bool won)
{
    const double shown = ScoreEnd(won);
    const auto left = static_cast<std::uint32_t>(
        std::count_if(m_tileList.begin(), m_tileList.end(), [](const Stein* tile) { return !tile->IsRemoved(); }));
    LevelEnded.emit(shown, won, left);
}

// Shuffles by the mode until a move exists. With no matching pair left at all no shuffle can
// help, and the game is lost at once; when every attempt failed the player is told that no
// move is left.
void Level::Shuffle(float& timeScale, bool&)
{
    UpdateState();
    BreakCombo();
    SelectStein(nullptr);

    float duration = 0.0f;
    const ShuffleOutcome outcome = ShuffleByMode(
        Remaining(), timeScale, [this] { checkZüge(); },
        [this] { return HasMatchingPair(m_tiles, *m_options->GetActualSteinSet()); }, duration);
    if (outcome == ShuffleOutcome::NO_PAIR) {
        m_state = LevelState::LOST;
        EndGame(false);
    } else if (outcome == ShuffleOutcome::GAVE_UP) {
        NoMovesLeft.emit(true);
    }

    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    if (settings.alternateMix) {
        TileList remaining = Remaining();
        float wait = settings.mixEbenenWait;
        duration = AlternateMixPaths(remaining, wait, timeScale);
    }
    m_mixTimeLeft = duration;
    MovesLeftChanged.emit(static_cast<int>(m_moves.size()));
}

void Level::Mix(float& timeScale, bool& flag)
{
    // After the end the points are reported: a shuffle would change them behind the report.
    if (IsFinished() || NeedsPointsFor(PointsEvent::MIX))
        return;
    Shuffle(timeScale, flag);
    NoMovesLeft.emit(m_moves.empty());
    ChangeStatistic(L"MIX", 1.0, Change::INCREMENT);
    m_points += m_options->GetSettings().points[PointsEvent::MIX];
    TakeSnapshot(true, true);
}

bool Level::Tipp()
{
    if (m_state == LevelState::WON || m_state == LevelState::LOST)
        return false;
    if (NeedsPointsFor(PointsEvent::TIPP))
        return false;
    if (!ShowHint())
        return false;
    ChangeStatistic(L"TIPP", 1.0, Change::INCREMENT);
    m_points += m_options->GetSettings().points[PointsEvent::TIPP];
    return true;
}

bool Level::ShowHint()
{
    return ShowHintOf(m_hintIndex, m_hintBlinks);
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
    if (m_state == LevelState::MIX_NEEDED) {
        if (AutoMixFollows()) {
            ChangeStatistic(L"FORCED_MIXES", 1.0, Change::INCREMENT);
            float scale = 1.0f;
            bool flag = false;
            Shuffle(scale, flag);
        } else {
            NoMovesLeft.emit(true);
        }
    }
    TakeSnapshot(true, true);
    MoveDone.emit();
    return true;
}

void Level::OnHover(const cml::vector2f& position)
{
    if (m_hovered != nullptr)
        m_hovered->SetHovered(false);
    m_hovered = nullptr;
    SteinDrawer::Picked picked;
    if (!m_drawer || !m_drawer->Pick(picked, position) || picked.record.tile == nullptr)
        return;
    if (picked.record.tile->IsFree(true)) {
        m_hovered = picked.record.tile;
        m_hovered->SetHovered(true);
    }
}

bool Level::StepSnapshots(std::int32_t delta)
{
    if (NeedsPointsFor(PointsEvent::UNDO))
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

bool Level::Undo()
{
    return StepSnapshots(-1);
}

bool Level::Redo()
{
    return StepSnapshots(1);
}

void Level::GiveUp()
{
    if (m_state != LevelState::PLAYING && m_state != LevelState::MIX_NEEDED)
        return;
    m_state = LevelState::LOST;
    EndGame(false);
}

void Level::Finish(bool& won)
{
    if (m_state != LevelState::PLAYING && m_state != LevelState::MIX_NEEDED)
        return;
    m_state = won ? LevelState::WON : LevelState::LOST;
    EndGame(won);
}

void Level::SkipAnimations(bool&)
{
    for (const std::shared_ptr<Stein>& tile : m_tiles)
        tile->AnimateSettle();
    m_startWait = 0.0f;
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

    if (IsFinished())
        return;
    CountPlayingTime(elapsed);
}

std::wstring Level::DebugText() const
{
    const std::size_t total = m_tileList.size();
    const std::size_t removed = m_removed.size();
    return DebugTextOf(total, removed);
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
    for (const std::shared_ptr<Stein>& tile : m_tiles)
        tile->TakeSnapshot(dropRedo, store);
}

std::int32_t Level::RestoreTo(std::uint32_t index)
{
    const std::int32_t moved = Misc::SnapshotObject::RestoreTo(index);
    for (const std::shared_ptr<Stein>& tile : m_tiles)
        tile->RestoreTo(index);
    return moved;
}

Level::LevelSnapshot::LevelSnapshot(Level& level)
    : m_level(level)
    , m_state(level.m_state)
    , m_points(level.m_points)
    , m_timePenalty(level.m_timePenalty)
    , m_moves(level.m_moves)
    , m_removed(level.m_removed)
{
}

void Level::LevelSnapshot::Restore()
{
    m_level.m_state = m_state;
    m_level.m_points = std::min(m_points, m_level.m_points);
    m_level.m_timePenalty = std::min(m_timePenalty, m_level.m_timePenalty);
    m_level.m_moves = m_moves;
    m_level.m_removed = m_removed;
}

} // namespace Mahjongg
