/*
 * Runs the game against the pharaoh, in which both sides lay stones on the field and the player
 * also removes matching pairs. Tiles live in one list per area and travel from the pile over the
 * next stones into a hand and on to the field through MoveStein. A player turn starts in
 * BeginPlayerTurn; a click lays a stone, which starts the pharaoh's timer, or removes a pair,
 * after which a click on the opponent's side calls PharaoMove directly. PharaoMove ends in the
 * next player turn or the end of the game. Neighbour lists, place flags and scores are derived
 * data, so Relayout must follow a change of the lists or poses.
 */
#include "mahjongg/level/PharaoLevel.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_set>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Randomizer.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/GUISteinDrawerWindow.h"
#include "mahjongg/level/SteinDrawer.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/SteinSet.h"
#include "mahjongg/tiles/Stein.h"
#include "misc/BaseStatistik.h"

namespace Mahjongg {
namespace {

constinit Engine::LogSource s_log(L"PharaoLevel", L"MAHJONGG");

constexpr const wchar_t* kCheckMoves = L"Mahjongg::PharaoLevel::checkZüge";
constexpr const wchar_t* kConstructor = L"Mahjongg::PharaoLevel::PharaoLevel";
constexpr const wchar_t* kEndGame = L"Mahjongg::PharaoLevel::EndGame";
constexpr float kLift = 10.0f;
// MoveStein passes 1 / pace to the animation: 1 for a stone going to a hand, about 0.33 from the
// pile to the next stones, 0.5 for one laid on the field.
constexpr float kHandPace = 1.0f;
constexpr float kPilePace = 3.0f;
constexpr float kLayPace = 2.0f;
constexpr int kReorderFrom = 6;

using Change = Misc::StatistikChangeType;

std::shared_ptr<Engine::GUIWindow> AreaWindow(const std::shared_ptr<Engine::GUIWindow>& board, const wchar_t* suffix)
{
    // The suffix completes the window's name: HG gives PHARAO_HG. Without a board window the
    // result is null.
    return board ? board->FindSubWindow(std::wstring(L"PHARAO_") + suffix) : nullptr;
}

bool StandsOn(const Stein& tile, const BoardPosition& place)
{
    // Comparing floats exactly works because MoveStein takes a tile's target from the place's own
    // pose, so both hold the same numbers. The final pose is used, so a tile still in flight
    // already counts as standing on its goal.
    const PosRotEbene& a = tile.GetFinalPose();
    const PosRotEbene& b = place.GetPose();
    return a.x == b.x && a.y == b.y && a.ebene == b.ebene;
}

// The five drawer locks, taken in area order and released in area order.
class AllHolds {
public:
    explicit AllHolds(const std::array<std::shared_ptr<SteinDrawer>, PharaoLevel::AREAS>& drawers)
    {
        for (std::size_t i = 0; i < drawers.size(); ++i) {
            if (drawers[i])
                m_holds[i].emplace(*drawers[i]);
        }
    }
    // Left to the array, the holds would be destroyed last to first; the loop releases them first
    // to last.
    ~AllHolds()
    {
        for (std::optional<SteinDrawer::WriteHold>& hold : m_holds)
            hold.reset();
    }
    AllHolds(const AllHolds&) = delete;
    AllHolds& operator=(const AllHolds&) = delete;

private:
    std::array<std::optional<SteinDrawer::WriteHold>, PharaoLevel::AREAS> m_holds;
};

} // namespace

PharaoLevel::PharaoLevel(LevelDescription& description, std::shared_ptr<Engine::GUIWindow> boardWindow,
                         std::shared_ptr<Engine::GUIWindow> levelWindow, std::shared_ptr<MahjonggPropertys> options,
                         AreaWindows windows, Engine::IRenderer* renderer)
    : BaseLevel(description, std::move(boardWindow), std::move(levelWindow), std::move(options), renderer)
    , m_windows(std::move(windows))
{
    SetGoalAtOnce(m_levelWindow, L"ANI_PHARAO_LEVEL");
    ChangeStatistic(L"STARTED", 1.0, Change::INCREMENT);
    // The game starts with the description's score. Each stone laid by either side costs points,
    // and removed pairs add some.
    m_points = static_cast<double>(m_description.pharaoInitScore);
    m_timePenalty = 0.0;
    SetGoalAtOnce(AreaWindow(m_boardWindow, L"HG"), L"ANI_NORMAL");

    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    // Every area's pivot lies at the same point of the board window, so all areas lean alike.
    std::shared_ptr<SteinDrawerWindow> pivotWindow;
    if (m_boardWindow)
        pivotWindow = std::make_shared<GUISteinDrawerWindow>(m_boardWindow);
    for (std::size_t i = 0; i < AREAS; ++i) {
        // An area without a window of its own shares the field's.
        if (!m_windows[i])
            m_windows[i] = m_windows[FIELD];
        m_drawers[i] = std::make_shared<SteinDrawer>(m_areas[i], m_places[i], m_blinkValue, m_options);
        m_drawers[i]->SetMargins(Engine::RECTANGLE<float>(0.0f, 0.0f, 1.0f, 1.0f));
        m_drawers[i]->SetRenderer(m_renderer);
        std::shared_ptr<Engine::GUIWindow> areaWindow = AreaWindow(m_boardWindow, kAreaNames[i]);
        SetGoalAtOnce(areaWindow, L"ANI_NORMAL");
        // The field camera draws every area at its window's draw step; each camera refits when
        // its window changes.
        m_cameras[i] = std::make_shared<CameraGUISlot>(*this, m_windows[i], m_options,
                                                       areaWindow ? std::move(areaWindow) : m_boardWindow);
        bool fit = true;
        // Each camera fits its own area, but only the field's camera draws its area here; the
        // others are handed to the field camera further down.
        bool draw = i == FIELD;
        m_cameras[i]->AddDrawer(fit, draw, m_drawers[i]);
        m_cameras[i]->SetDragAllowed(settings.canSetPosition);
        m_cameras[i]->SetScaleLimitsFromOptions(true, true, true);
        m_cameras[i]->SetOwnScales(settings.minScaleWindow, settings.maxScaleWindow, settings.maxScaleGes);
        m_cameras[i]->SetPivot(cml::vector2f(0.66f, 0.5f), true, pivotWindow);
        m_cameras[i]->SetExtraBorderFromOptions(i == FIELD);
    }
    for (std::size_t i = PLAYER; i < AREAS; ++i) {
        // The field camera draws the other areas without fitting its view to them.
        bool fit = false;
        bool draw = true;
        m_cameras[FIELD]->AddDrawer(fit, draw, m_drawers[i]);
        // Each area is picked through its own window, though the field draws it.
        m_drawers[i]->SetWindow(m_windows[i]);
        // The other drawers are switched off and hung below the field's drawer as children.
        m_drawers[i]->SetEnabled(false);
        m_drawers[FIELD]->AddChild(m_drawers[i].get());
    }

    const Engine::XML::Node root = ReadLevelFile(s_log, kConstructor, L"the field is empty");
    bool hasGoal = false;
    m_places[FIELD] = LoadBoard(root, m_areas[FIELD], hasGoal, false);
    // The additional files fill the areas behind the field in order, and files beyond the last
    // area are ignored. A file that cannot be read is logged and leaves its area without places
    // and tiles.
    for (std::size_t i = 0; i < m_description.additionalFiles.size() && i + 1 < AREAS; ++i) {
        Engine::XML::Node extra;
        if (!Engine::XML::NodeFile::Load(extra, m_description.additionalFiles[i])) {
            if (s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
                Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
                    << kConstructor << L" board \"" << m_description.additionalFiles[i] << L"\" not read";
            continue;
        }
        m_places[i + 1] = LoadBoard(extra, m_areas[i + 1], hasGoal, false);
    }
    // The pile has no places: its stones are only stored until they move on.
    m_places[STONES].clear();
    for (Places& places : m_places) {
        for (const std::shared_ptr<BoardPosition>& place : places) {
            // Places start invisible and ShowFreePlaces raises their alpha later. They still count
            // for the bounds, so that the view allows for places on which nothing lies yet.
            place->GetPose().alpha = 0.0f;
            place->SetOccupied(false);
            place->SetCountsForBounds(true);
        }
    }
    // Both hands start empty whatever their board files hold; RefillHands fills them from the next
    // stones.
    m_areas[PHARAO].clear();
    m_areas[PLAYER].clear();

    std::int64_t stones = m_description.pharaoStoneCount;
    if (stones < -1) {
        if (s_log.IsEnabled(Engine::LogSeverity::WARN, Engine::LogLevel::L0))
            Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
                << kConstructor << L" PHARAO_STONE_COUNT " << stones << L" counts as -1";
        stones = -1;
    }
    // A count of -1 asks for as many stones as the field has places.
    if (stones == -1)
        stones = static_cast<std::int64_t>(m_places[FIELD].size());
    if (stones > kMaxStoneCount) {
        if (s_log.IsEnabled(Engine::LogSeverity::WARN, Engine::LogLevel::L0))
            Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
                << kConstructor << L" PHARAO_STONE_COUNT " << stones << L" dealt as " << kMaxStoneCount;
        stones = kMaxStoneCount;
    }
    // Rounded down to an even number, since the deal hands out kinds in pairs: 145 becomes 144.
    const auto goal = static_cast<std::size_t>(stones - stones % 2);
    const auto sum = [this] { return m_areas[FIELD].size() + m_areas[NEXT_STONE].size() + m_areas[STONES].size(); };
    // The pile makes up the difference and numbers its new stones onwards. With 40 tiles on the
    // field, 4 next stones, an empty pile and a goal of 144, it gets 100 stones numbered 45 to
    // 144.
    while (sum() < goal) {
        m_areas[STONES].push_back(std::make_shared<Stein>(0.0f, 0.0f, 0, SteinTyp::NORMAL,
                                                          static_cast<std::uint32_t>(sum() + 1), &m_tileRenderFlag,
                                                          m_options));
    }
    // Only the pile is cut. Tiles that the board files put on the field or among the next stones
    // stay, even when they alone exceed the goal.
    while (sum() > goal && !m_areas[STONES].empty())
        m_areas[STONES].pop_back();
    if (sum() % 2 != 0 && !m_areas[STONES].empty())
        m_areas[STONES].pop_back();

    Deal();
    m_description.stoneCount = static_cast<std::int32_t>(m_allTiles.size());
    ApplyGoalRule(hasGoal);

    // The place flags have to be current before the stones are handed out, because a stone goes
    // only to a place that is not occupied.
    Relayout();
    ShowFreePlaces(false);
    // Each round fills the next stones from the pile and then the hands from the next stones. The
    // loop ends when there are as many next stones as places for them, or when a round changes
    // neither list, as with an empty pile; without that second test it could run forever.
    while (m_areas[NEXT_STONE].size() != m_places[NEXT_STONE].size()) {
        const std::size_t pile = m_areas[STONES].size();
        const std::size_t next = m_areas[NEXT_STONE].size();
        RefillNextStones(nullptr);
        RefillHands();
        if (pile == m_areas[STONES].size() && next == m_areas[NEXT_STONE].size())
            break;
    }

    DealIn(m_allTiles);
    BeginPlayerTurn();
    FinishBuilding();
}

PharaoLevel::~PharaoLevel()
{
    // The area windows were switched on by the constructor and are switched off again here.
    SetGoalAtOnce(AreaWindow(m_boardWindow, L"HG"), L"ANI_OFF");
    for (std::size_t i = 0; i < AREAS; ++i)
        SetGoalAtOnce(AreaWindow(m_boardWindow, kAreaNames[i]), L"ANI_OFF");
    // The cameras and drawers read the tiles: they go first.
    for (std::shared_ptr<CameraGUISlot>& camera : m_cameras)
        camera.reset();
    for (std::shared_ptr<SteinDrawer>& drawer : m_drawers)
        drawer.reset();
}

// Pairs: the first kind of each walks the set from a random start, its partner is any kind
// that accepts it; both halves are shuffled apart, so a pair usually ends in two areas.
void PharaoLevel::Deal()
{
    const std::shared_ptr<SteinSet> set = m_options->GetActualSteinSet();
    const auto random = Engine::MyMath::GetTileRandomizer().Next();
    // The total covers all areas, so that a pair can be split between them. For an odd total one
    // name too many is made and stays unused: 13 tiles get 7 pairs, which is 14 names.
    std::size_t total = 0;
    for (const Tiles& tiles : m_areas)
        total += tiles.size();
    const auto kinds = static_cast<std::uint32_t>(set ? set->GetTyps().size() : 0);
    // The kinds used are the first of the set, up to the group limit. Without a tile set kinds is
    // 0, so the check below throws before set is read.
    const std::uint32_t limit = kinds < m_groupLimit ? kinds : m_groupLimit;
    if (total > 0 && limit == 0)
        throw Engine::error(kDealError);
    std::vector<std::wstring> first;
    std::vector<std::wstring> second;
    for (std::size_t j = 0; j < total; j += 2) {
        // With a limit of 5 and a random start of 13, the pairs take the kinds 3, 4, 0, 1 and so
        // on, which spreads them evenly over the permitted kinds.
        const std::shared_ptr<MahjonggTyp> kind = set->GetTypByIndex((static_cast<std::uint32_t>(j / 2) + random) % limit);
        const std::shared_ptr<MahjonggTyp> partner = set->GetRandomSameTyp(kind);
        if (!kind || !partner)
            throw Engine::error(kDealError);
        first.push_back(kind->GetName());
        second.push_back(partner->GetName());
    }
    RandomOrder(first);
    RandomOrder(second);
    first.insert(first.end(), second.begin(), second.end());
    std::size_t next = first.size();
    for (std::size_t area = 0; area < AREAS; ++area) {
        for (const std::shared_ptr<Stein>& tile : m_areas[area]) {
            // Names are handed out from the back of the joined list, so the first areas receive
            // the partner halves and the last areas the first halves.
            tile->SetTypName(first[--next]);
            tile->SetReversed(area >= PHARAO);
        }
        // This list is not changed when a stone moves to another area. Snapshots, settling and the
        // deal-in therefore reach every tile, wherever it lies.
        m_allTiles.insert(m_allTiles.end(), m_areas[area].begin(), m_areas[area].end());
    }
}

void PharaoLevel::ShowFreePlaces(bool show)
{
    const SteinDrawer::WriteHold hold(*m_drawers[FIELD]);
    // Half-transparent marks show where a stone can be laid. With show false, all of them vanish.
    for (const std::shared_ptr<BoardPosition>& place : m_places[FIELD])
        place->GetPose().alpha = show && place->IsLayable() ? 0.5f : 0.0f;
    m_drawers[FIELD]->SetDirty();
    Redraw();
}

void PharaoLevel::Redraw()
{
    if (m_windows[FIELD])
        m_windows[FIELD]->RequestRedraw();
    if (m_boardWindow)
        m_boardWindow->MarkGUIChanged();
}

// Rebuilds what is derived from the area lists: the position sum, the removed list, the field list
// and all neighbour lists, followed by the place flags and scores through UpdatePlaces. It has to
// run after a tile was moved, removed or restored, before anything asks about neighbours or
// places. The holds lie in a block of their own because UpdatePlaces takes the same locks itself.
void PharaoLevel::Relayout()
{
    {
        const AllHolds holds(m_drawers);
        cml::vector2f& sum = m_options->GetSettings().tilePositionSum;
        sum = cml::vector2f(0.0f, 0.0f);
        m_removed.clear();
        m_fieldList.clear();
        for (std::size_t area = 0; area < AREAS; ++area) {
            for (const std::shared_ptr<Stein>& tile : m_areas[area]) {
                // Every area's tiles lose their old neighbours, but only field tiles get new ones
                // below. A stone that left the field or lies in a hand therefore keeps no stale
                // ones.
                tile->ClearNeighbours();
                // Which side shows follows from the area alone, so a stone that changes areas is
                // turned here without its mover caring.
                tile->SetReversed(area >= PHARAO);
                if (area == FIELD) {
                    // Only the field counts for the position sum; removed field tiles are
                    // included, since they stay in their list.
                    sum[0] += tile->GetPose().x;
                    sum[1] += tile->GetPose().y;
                    m_fieldList.push_back(tile.get());
                }
                if (tile->IsRemoved())
                    m_removed.push_back(tile.get());
            }
            for (const std::shared_ptr<BoardPosition>& place : m_places[area]) {
                place->GetBelow().clear();
                place->GetLeft().clear();
                place->GetRight().clear();
                place->GetAbove().clear();
            }
        }
        ComputeNeighbours(m_fieldList, m_freeDistance);
        std::vector<BoardPosition*> places;
        places.reserve(m_places[FIELD].size());
        for (const std::shared_ptr<BoardPosition>& place : m_places[FIELD])
            places.push_back(place.get());
        ComputePositionNeighbours(places, m_freeDistance);
        Stein::ComputeDealPriorities(m_fieldList);
        for (const std::shared_ptr<SteinDrawer>& drawer : m_drawers)
            drawer->SetDirty();
    }
    Redraw();
    UpdatePlaces();
}

void PharaoLevel::UpdatePlaces()
{
    const AllHolds holds(m_drawers);
    for (std::size_t area = 0; area < STONES; ++area) {
        for (const std::shared_ptr<BoardPosition>& place : m_places[area]) {
            place->SetOccupied(false);
            place->SetBlocked(false);
            place->SetOpponentScore(0.0f);
            for (const std::shared_ptr<Stein>& tile : m_areas[area]) {
                // Removed tiles stay in their area's list, so they are skipped here and their
                // place becomes vacant.
                if (tile->IsRemoved() || !StandsOn(*tile, *place))
                    continue;
                place->SetOccupied(true);
                // Blocked means something on top or neighbours on both sides. Outside the field
                // the neighbour lists are empty, so there a place is never blocked.
                place->SetBlocked(!tile->GetNeighbours(Stein::FINAL_TOP).empty() ||
                                  (!tile->GetNeighbours(Stein::FINAL_LEFT).empty() &&
                                   !tile->GetNeighbours(Stein::FINAL_RIGHT).empty()));
                break;
            }
        }
    }
    const auto anyOccupied = [](const BoardPosition::List& list) {
        return std::any_of(list.begin(), list.end(), [](const BoardPosition* p) { return p->IsOccupied(); });
    };
    // A row grows at its open end: the place beyond an occupied end scores.
    const auto openEnd = [](BoardPosition& place, BoardPosition::List& side) {
        // The place beyond joins the list of places above, so PharaoMove still finds it there
        // after the side list is cleared.
        for (BoardPosition* beyond : side)
            beyond->SetOpponentScore(beyond->GetOpponentScore() + 1.0f);
        place.GetAbove().insert(place.GetAbove().end(), side.begin(), side.end());
        side.clear();
    };
    for (const std::shared_ptr<BoardPosition>& place : m_places[FIELD]) {
        // Half a point for each place beneath, occupied or not: a place resting on two others gets
        // 1. This runs before openEnd adds to the same list, or the place beyond the end would get
        // this half point as well.
        for (BoardPosition* above : place->GetAbove())
            above->SetOpponentScore(above->GetOpponentScore() + 0.5f);
        if (place->GetLeft().empty() || place->GetRight().empty())
            continue;
        const bool left = anyOccupied(place->GetLeft());
        const bool right = anyOccupied(place->GetRight());
        // Three cases score: an occupied place with only its left side occupied rewards the right
        // side, the mirror case rewards the left, and a vacant place between two occupied sides
        // rewards itself. A row of two tiles with a vacant place to its right gives that place 1.
        if (left && !right && place->IsOccupied())
            openEnd(*place, place->GetRight());
        else if (left && right && !place->IsOccupied())
            place->SetOpponentScore(place->GetOpponentScore() + 1.0f);
        else if (right && !left && place->IsOccupied())
            openEnd(*place, place->GetLeft());
    }
}

// Moves a tile to a place and, if the areas differ, from one list to the other. It does not update
// the place flags: callers mark the place themselves or relay out afterwards. A null tile is
// ignored.
void PharaoLevel::MoveStein(Area to, BoardPosition& place, Area from, Stein* tile, float pace)
{
    if (tile == nullptr)
        return;
    if (to != from) {
        const TileView fromView = m_drawers[from]->GetView();
        const TileView toView = m_drawers[to]->GetView();
        // The areas have different views, so the pose is converted to keep the tile at the same
        // spot on the screen; the flight then starts where the player last saw it.
        tile->SetPoseFromScreen(tile->GetScreenRect(fromView), toView);
        std::shared_ptr<Stein> owned;
        for (const std::shared_ptr<Stein>& entry : m_areas[from]) {
            if (entry.get() == tile)
                owned = entry;
        }
        if (!owned)
            return;
        {
            const SteinDrawer::WriteHold toHold(*m_drawers[to]);
            // Appended before it is erased, each step under the lock of its own drawer, so the
            // tile is at no time in neither list. The shared pointer in owned also keeps it alive.
            m_areas[to].push_back(owned);
        }
        {
            const SteinDrawer::WriteHold fromHold(*m_drawers[from]);
            Tiles& list = m_areas[from];
            list.erase(std::remove(list.begin(), list.end(), owned), list.end());
        }
    }
    PosRotEbene target = place.GetPose();
    // The place's pose brings its mark's alpha, which is 0 or 0.5, so the tile's target sets its
    // own: upright, fully opaque and at normal size.
    target.rotation = 0.0f;
    target.alpha = 1.0f;
    target.scale = 1.0f;
    tile->AnimateMoveTo(target, pace > 0.0f ? 1.0f / pace : 0.0f, 0.0f, kLift, true);
}

BoardPosition* PharaoLevel::FindNextStonePlace(const Stein* tile) const
{
    if (tile == nullptr)
        return nullptr;
    for (const std::shared_ptr<BoardPosition>& place : m_places[NEXT_STONE]) {
        if (StandsOn(*tile, *place))
            return place.get();
    }
    return nullptr;
}

void PharaoLevel::RefillNextStones(BoardPosition* place)
{
    // With a given place, one stone from the front of the pile goes there. With null, every vacant
    // place is filled from the back of the pile. An empty pile leaves the places vacant.
    if (place != nullptr) {
        if (!m_areas[STONES].empty())
            MoveStein(NEXT_STONE, *place, STONES, m_areas[STONES].front().get(), kPilePace);
        return;
    }
    UpdatePlaces();
    for (const std::shared_ptr<BoardPosition>& next : m_places[NEXT_STONE]) {
        if (next->IsOccupied() || m_areas[STONES].empty())
            continue;
        MoveStein(NEXT_STONE, *next, STONES, m_areas[STONES].back().get(), kPilePace);
        next->SetOccupied(true);
    }
}

// Fills the vacant places of both hands, the pharaoh's first, with stones drawn at random from the
// next stones, and closes each gap this leaves from the pile. When the pile is used up the next
// stones shrink, and places that find none stay vacant.
void PharaoLevel::RefillHands()
{
    UpdatePlaces();
    bool moved = false;
    for (const Area hand : {PHARAO, PLAYER}) {
        for (const std::shared_ptr<BoardPosition>& place : m_places[hand]) {
            if (place->IsOccupied() || m_areas[NEXT_STONE].empty())
                continue;
            const auto count = static_cast<std::uint32_t>(m_areas[NEXT_STONE].size());
            Stein* stone = m_areas[NEXT_STONE][Engine::MyMath::GetTileRandomizer().RandomRange(0u, count)].get();
            // Looked up before the move, because MoveStein gives the stone a new final pose and
            // its old place could no longer be found.
            BoardPosition* freed = FindNextStonePlace(stone);
            MoveStein(hand, *place, NEXT_STONE, stone, kHandPace);
            place->SetOccupied(true);
            if (hand == PLAYER)
                stone->SetReversed(false);
            RefillNextStones(freed);
            moved = true;
        }
    }
    if (moved)
        Relayout();
}

void PharaoLevel::UpdateTime(double& elapsed)
{
    const auto dt = static_cast<float>(elapsed);
    bool moved = false;
    for (std::size_t area = 0; area < AREAS; ++area) {
        m_cameras[area]->Update(dt);
        m_drawers[area]->Update(dt);
        // The step comes first in the expression, so every area's tiles are advanced even when an
        // earlier area has already reported movement.
        moved = StepTiles(m_areas[area], dt) || moved;
    }
    if (moved)
        Relayout();

    // The classic level's per-second penalty does not apply against the pharaoh.
    CountPlayingTime(elapsed, false);
    if (m_pharaoPending && !IsFinished()) {
        m_pharaoTimer -= dt;
        if (m_pharaoTimer <= 0.0f) {
            // Cleared before the move, since PharaoMove may start the next player turn, which sets
            // these flags anew. With a wait of 0.5 and frames of 0.2, the timer falls to 0.3, 0.1
            // and -0.1, so the move comes in the third frame.
            m_pharaoPending = false;
            m_pharaoTimer = 0.0f;
            PharaoMove();
        }
    }
    // A lock set by the pharaoh's move just above already loses this frame's time.
    if (m_inputLocked && !IsFinished()) {
        m_inputLockTimer -= dt;
        if (m_inputLockTimer <= 0.0f) {
            m_inputLocked = false;
            m_inputLockTimer = 0.0f;
        }
    }
}

void PharaoLevel::BeginPharaoTurn()
{
    Relayout();
    // From here Blocked refuses clicks until the timer in UpdateTime has run out and the pharaoh
    // has moved.
    m_pharaoPending = true;
    m_pharaoTimer = m_options->GetSettings().pharaoPostThinkTime;
    SetHover(nullptr, nullptr);
}

void PharaoLevel::BeginPlayerTurn()
{
    m_pharaoPending = false;
    m_pharaoTimer = 0.0f;
    // Set before UpdateState, whose move search counts laying a stone as a move only while this is
    // true.
    m_mayLayOut = true;
    SelectStein(nullptr);
    SetHover(nullptr, nullptr);
    m_selectionFromHand = false;
    ShowFreePlaces(false);
    UpdateState();
    if (!IsFinished())
        NoMovesLeft.emit(m_moves.empty());
    // Taken after the state check, so undo returns to the start of a turn with laying permitted.
    TakeSnapshot(true, true);
    m_inputLocked = true;
    m_inputLockTimer = m_options->GetSettings().pharaoThinkTime;
}

// Plays the pharaoh's turn: picks the best-scored place, lays the hand stone that gives the player
// the fewest matches, refills the hands and starts the player's turn. If no place is layable, the
// player loses.
void PharaoLevel::PharaoMove()
{
    Relayout();
    std::unordered_set<const BoardPosition*> chosen;
    const auto addLayable = [&chosen](const BoardPosition::List& list) {
        for (const BoardPosition* place : list) {
            if (place->IsLayable())
                chosen.insert(place);
        }
    };
    for (const std::shared_ptr<BoardPosition>& place : m_places[FIELD]) {
        // Preferred places touch a tile that is not blocked: above it, or to its left or right. If
        // there are none, every layable place is considered.
        if (!place->IsOccupied() || place->IsBlocked())
            continue;
        addLayable(place->GetAbove());
        addLayable(place->GetLeft());
        addLayable(place->GetRight());
    }
    std::vector<BoardPosition*> candidates;
    // Going through the places and using the set only for lookup keeps the order independent of
    // pointer hashes, so the same seed leads to the same choice.
    for (const std::shared_ptr<BoardPosition>& place : m_places[FIELD]) {
        if (chosen.empty() ? place->IsLayable() : chosen.count(place.get()) != 0)
            candidates.push_back(place.get());
    }
    if (candidates.empty()) {
        m_state = LevelState::LOST;
        EndGame(false, 2);
        return;
    }
    // Random order first, then a stable sort: the highest score wins, and chance decides between
    // places with equal scores.
    RandomOrder(candidates);
    std::stable_sort(candidates.begin(), candidates.end(), [](const BoardPosition* a, const BoardPosition* b) {
        return a->GetOpponentScore() > b->GetOpponentScore();
    });

    const Tiles& hand = m_areas[PHARAO];
    if (hand.empty()) {
        // Nothing to lay: the turn goes back to the player.
        BeginPlayerTurn();
        return;
    }
    Engine::MyMath::GetTileRandomizer().RandomRange(0u, static_cast<std::uint32_t>(hand.size()));
    TileList playerHand;
    for (const std::shared_ptr<Stein>& tile : m_areas[PLAYER])
        playerHand.push_back(tile.get());
    Stein* stone = nullptr;
    std::uint32_t fewest = std::numeric_limits<std::uint32_t>::max();
    for (const std::shared_ptr<Stein>& tile : hand) {
        const TileList one{tile.get()};
        // Counts the stone's matches with the player's hand and the field. The comparison is
        // strict, so of the counts 3, 1, 1 the second stone is taken, the first of the equals.
        const std::uint32_t count = CountMovesBetween(one, playerHand) + CountMovesBetween(one, m_fieldList);
        if (count < fewest) {
            fewest = count;
            stone = tile.get();
        }
    }
    MoveStein(FIELD, *candidates.front(), PHARAO, stone, kLayPace);
    RefillHands();
    // Laying costs points, and they are taken off before BeginPlayerTurn judges the state with the
    // new score.
    m_points -= m_options->GetSettings().points[PointsEvent::NORMAL];
    BeginPlayerTurn();
}

bool PharaoLevel::IsViewAtRest()
{
    for (const std::shared_ptr<CameraGUISlot>& camera : m_cameras) {
        if (camera && camera->IsGliding())
            return false;
    }
    return true;
}

// Finds the camera whose window holds the point. Areas are tried in order, so where several share
// a window the first wins, and a point outside all of them falls to the field camera.
std::shared_ptr<CameraGUISlot> PharaoLevel::GetCamera(const cml::vector2f& position)
{
    using Point = Engine::QUAD<float>::Point;
    std::vector<Engine::QUAD<float>> area(1);
    for (std::size_t i = 0; i < AREAS; ++i) {
        if (!m_windows[i])
            continue;
        const Engine::RECTANGLE<float>& margins = m_drawers[i]->GetMargins();
        area[0] = Engine::QUAD<float>(Point(margins.L, margins.T), Point(margins.R, margins.T),
                                      Point(margins.R, margins.B), Point(margins.L, margins.B));
        // The margins are fractions of the window, here 0 to 1; the window turns them into the
        // corners it covers.
        m_windows[i]->TransformQuads(area);
        if (area[0].Contains(Point(position[0], position[1])))
            return m_cameras[i];
    }
    return m_cameras[FIELD];
}

bool PharaoLevel::Blocked()
{
    return m_pharaoPending || m_inputLocked || IsFinished();
}

bool PharaoLevel::TakesHelp()
{
    return !Blocked();
}

bool PharaoLevel::InArea(Area area, const Stein* tile) const
{
    return std::any_of(m_areas[area].begin(), m_areas[area].end(),
                       [tile](const std::shared_ptr<Stein>& entry) { return entry.get() == tile; });
}

Stein* PharaoLevel::PickIn(Area area, const cml::vector2f& position, bool* free) const
{
    SteinDrawer::Picked picked;
    if (!m_drawers[area]->Pick(picked, position) || picked.record.tile == nullptr)
        return nullptr;
    // Written only on a hit; after a miss the caller's variable keeps its old value.
    if (free != nullptr)
        *free = picked.record.tile->IsFree(true);
    return picked.record.tile;
}

BoardPosition* PharaoLevel::PickPlaceIn(const cml::vector2f& position) const
{
    SteinDrawer::Picked place;
    if (!m_drawers[FIELD]->PickPlace(place, position) || place.record.place == nullptr)
        return nullptr;
    // Neighbouring faces overlap at their edges; where a field tile is drawn over the place,
    // the click is meant for the tile.
    SteinDrawer::Picked tile;
    // A higher order means drawn later and thus on top, so the tile hides the place only when its
    // order is the greater one.
    if (m_drawers[FIELD]->Pick(tile, position) && tile.record.tile != nullptr && tile.order > place.order)
        return nullptr;
    return place.record.place;
}

bool PharaoLevel::PickOpponentSide(const cml::vector2f& position) const
{
    return PickIn(PHARAO, position) != nullptr || PickIn(NEXT_STONE, position) != nullptr ||
           PickIn(STONES, position) != nullptr;
}

// Handles a click according to the current selection: nothing, a hand stone or a field tile. With
// nothing selected it selects; with a hand stone it lays it, swaps the selection or removes a
// pair; with a field tile it removes a pair or swaps the selection. A click that fits none of
// these clears the selection in tail. The result is false in every case.
bool PharaoLevel::OnClick(const cml::vector2f& position)
{
    if (Blocked())
        return false;
    const auto tail = [this, &position] {
        // After a pair was removed no stone can be laid this turn, and a click on the pharaoh's
        // hand, the next stones or the pile passes the turn to the pharaoh. This is worked out
        // first and acted on last, because PharaoMove starts a new turn with its own selection and
        // marks.
        const bool pharao = !m_mayLayOut && PickOpponentSide(position);
        SelectStein(nullptr);
        ShowFreePlaces(false);
        if (pharao)
            PharaoMove();
    };
    bool free = false;
    if (m_selected == nullptr) {
        // A field tile that is covered or wedged in does not end the test: the click then goes on
        // to the player's hand.
        if (Stein* tile = PickIn(FIELD, position, &free); tile != nullptr && free) {
            SelectStein(tile);
            m_selectionFromHand = false;
        } else if (Stein* stone = PickIn(PLAYER, position)) {
            SelectStein(stone);
            m_selectionFromHand = true;
            ShowFreePlaces(m_mayLayOut);
        } else {
            tail();
        }
        return false;
    }
    if (m_selectionFromHand) {
        BoardPosition* place = m_mayLayOut ? PickPlaceIn(position) : nullptr;
        if (place != nullptr) {
            ShowFreePlaces(false);
            // Kept in a local, since clearing the selection comes before the move that still needs
            // the stone.
            Stein* stone = m_selected;
            SelectStein(nullptr);
            MoveStein(FIELD, *place, PLAYER, stone, kLayPace);
            m_points -= m_options->GetSettings().points[PointsEvent::NORMAL];
            RefillHands();
            // The pharaoh answers after a delay, unlike the direct call in tail, and input is
            // refused until then.
            BeginPharaoTurn();
            return false;
        }
        if (Stein* stone = PickIn(PLAYER, position)) {
            SelectStein(stone);
            ShowFreePlaces(m_mayLayOut);
            m_selectionFromHand = true;
            return false;
        }
        if (Stein* tile = PickIn(FIELD, position, &free); tile != nullptr && free) {
            if (Stein::Matches(*m_selected, *tile)) {
                // A pair that uses a hand stone is paid with the description's factor: with a
                // factor of 0.5, a pair worth 10 brings 5.
                RemovePharaoPair(m_selected, tile, m_description.pharaoPointsMode);
            } else {
                SelectStein(tile);
                m_selectionFromHand = false;
                ShowFreePlaces(false);
            }
            return false;
        }
        tail();
        return false;
    }
    Stein* picked = PickIn(PLAYER, position, &free);
    const bool fromHand = picked != nullptr;
    if (!fromHand)
        picked = PickIn(FIELD, position, &free);
    // Clicking the selected tile again drops the selection.
    if (picked == nullptr || picked == m_selected) {
        tail();
        return false;
    }
    if (free && Stein::Matches(*m_selected, *picked)) {
        // Two field tiles bring their full value; the factor applies only if the second tile comes
        // from the hand.
        RemovePharaoPair(m_selected, picked, fromHand ? m_description.pharaoPointsMode : 1.0);
    } else {
        SelectStein(picked);
        m_selectionFromHand = fromHand;
        ShowFreePlaces(fromHand && m_mayLayOut);
    }
    return false;
}

void PharaoLevel::RemovePharaoPair(Stein* first, Stein* second, double factor)
{
    double total = 0.0;
    Stein::AnimateRemovePair(*first, *second, 1.0f, total, m_comboMultiplier, *m_options);
    m_points += factor * total;
    // Listeners hear of the pair while both tiles still count as present.
    PairRemoved.emit(first, second);
    // Marked before RefillHands, which would otherwise find the used hand stone still on its place
    // and draw no new one.
    second->SetRemoved(true);
    first->SetRemoved(true);
    const bool fromHand = InArea(PLAYER, first);
    SelectStein(nullptr);
    // From now on this turn allows further pairs but no laying. UpdateState below depends on it:
    // checkZüge then lists passing to the pharaoh as a move.
    m_mayLayOut = false;
    ShowFreePlaces(false);
    m_selectionFromHand = fromHand;
    RefillHands();
    UpdateState();
    CompleteMove();
}

void PharaoLevel::OnHover(const cml::vector2f& position)
{
    // The new hover is found first and set once, so a hover that stays asks for no redraw.
    Stein* tile = nullptr;
    BoardPosition* place = nullptr;
    // During the pharaoh's turn and the input lock nothing is searched, so SetHover gets two nulls
    // and takes the marks away.
    if (!m_pharaoPending && !m_inputLocked) {
        bool free = false;
        tile = PickIn(FIELD, position, &free);
        if (tile != nullptr && !free)
            tile = nullptr;
        if (tile == nullptr)
            tile = PickIn(PLAYER, position);
        if (tile == nullptr) {
            place = PickPlaceIn(position);
            // An occupied place is not highlighted, since no stone could be laid there.
            if (place != nullptr && place->IsOccupied())
                place = nullptr;
        }
    }
    SetHover(tile, place);
}

// At most one tile and one place carry the hover flag: the old ones lose it before the new ones
// get it. Null for either means none.
void PharaoLevel::SetHover(Stein* tile, BoardPosition* place)
{
    if (tile == m_hovered && place == m_hoveredPlace)
        return;
    // The hover marks are drawn from the flags: the field is drawn again to show them.
    Redraw();
    if (m_hovered != nullptr)
        m_hovered->SetHovered(false);
    if (m_hoveredPlace != nullptr)
        m_hoveredPlace->SetHovered(false);
    m_hovered = tile;
    m_hoveredPlace = place;
    if (m_hovered != nullptr)
        m_hovered->SetHovered(true);
    if (m_hoveredPlace != nullptr)
        m_hoveredPlace->SetHovered(true);
}

void PharaoLevel::UpdateNextStoneText()
{
    if (!m_boardWindow)
        return;
    const std::shared_ptr<Engine::GUIWindow> window = m_boardWindow->FindSubWindow(L"PHARAO_NEXT_STONE");
    Engine::TextManager* texts = window ? Engine::MyEngine::Instance().GetTextManager() : nullptr;
    if (texts == nullptr)
        return;
    const std::shared_ptr<Engine::LanguageText> text = texts->GetText(window->GetText().GetTextId());
    if (!text)
        return;
    // Counts the next stones and the pile together: 4 and 20 show 24.
    const auto left = static_cast<unsigned>(m_areas[NEXT_STONE].size() + m_areas[STONES].size());
    window->GetText().SetText(text->Format(left), false);
}

// Judges the game after a change. The order of the checks decides the outcome: a cleared field
// wins even when the stones have run out too, and used-up stones end the game before moves are
// searched.
void PharaoLevel::UpdateState()
{
    if (!ForgetMoves())
        return;
    UpdateNextStoneText();
    Relayout();

    bool anyGoal = false;
    std::size_t remaining = 0;
    for (const std::shared_ptr<Stein>& tile : m_areas[FIELD]) {
        if (tile->IsRemoved())
            continue;
        ++remaining;
        anyGoal = anyGoal || tile->GetRole() == SteinTyp::GOAL;
    }
    // Won when no field tile is left, or when only goals count and none of the remaining tiles is
    // one.
    if (remaining == 0 || (!anyGoal && m_description.checkGoalsOnly)) {
        m_state = LevelState::WON;
        EndGame(true, 0);
        return;
    }
    if (m_areas[NEXT_STONE].empty() && m_areas[STONES].empty()) {
        // Once the stones have run out the score decides, and it must be above 0 to win. Points of
        // 120 with a penalty of -150 give 0 and so a loss.
        const double points = std::max(0.0, m_points + m_timePenalty);
        m_state = points > 0.0 ? LevelState::WON : LevelState::LOST;
        EndGame(points > 0.0, 1);
        return;
    }
    checkZüge();
    // Without a move the game goes on as long as the points pay for either a shuffle or an undo.
    if (m_moves.empty() && NeedsPointsFor(PointsEvent::MIX) && NeedsPointsFor(PointsEvent::UNDO)) {
        m_state = LevelState::LOST;
        EndGame(false, 2);
        return;
    }
    MovesLeftChanged.emit(static_cast<int>(m_moves.size()));
}

// Lists every possible move: pairs with at least one field tile, and then either laying each hand
// stone or, after a pair was removed, passing to the pharaoh. Entries that are no pair have null
// as second tile, and a pass with an empty pharaoh's hand has null for both, so users of the list
// must check.
void PharaoLevel::checkZüge()
{
    if (!ForgetMoves())
        return;
    Relayout();

    m_candidateTiles.clear();
    // The field comes first and FindMoves keeps the list order, so in a mixed pair the field tile
    // is the first.
    for (const Area area : {FIELD, PLAYER}) {
        for (const std::shared_ptr<Stein>& tile : m_areas[area]) {
            if (!tile->IsRemoved())
                m_candidateTiles.push_back(tile);
        }
    }
    // FindMoves appends, so the last search's pairs have to go.
    m_found.clear();
    if (const std::shared_ptr<SteinSet> set = m_options->GetActualSteinSet())
        FindMoves(m_candidateTiles, *set, m_candidates, m_found);
    const bool logMoves = s_log.IsEnabled(Engine::LogSeverity::INFO, Engine::LogLevel::L1);
    for (const Move& move : m_found) {
        // Two hand stones are no move: one of a pair lies on the field.
        if (InArea(PLAYER, move.first) && InArea(PLAYER, move.second))
            continue;
        m_moves.push_back(move);
        LogMove(s_log, kCheckMoves, move.first->GetFinalPose(), move.second->GetFinalPose());
    }

    if (m_mayLayOut) {
        UpdatePlaces();
        const bool layable = std::any_of(m_places[FIELD].begin(), m_places[FIELD].end(),
                                         [](const std::shared_ptr<BoardPosition>& p) { return p->IsLayable(); });
        // One layable place is enough to make every remaining hand stone a move, whatever its
        // kind.
        if (layable) {
            for (const std::shared_ptr<Stein>& stone : m_areas[PLAYER]) {
                if (stone->IsRemoved())
                    continue;
                m_moves.emplace_back(stone.get(), nullptr);
                if (logMoves) {
                    const PosRotEbene& a = stone->GetFinalPose();
                    Engine::Log(s_log, Engine::LogSeverity::INFO, Engine::LogLevel::L1).Get()
                        << kCheckMoves << L" Zug gefunden: Auslegen möglich! Stein:\n" << L" Ebene:" << a.ebene
                        << L" XY:" << a.x << L"," << a.y;
                }
            }
        }
    } else {
        if (logMoves)
            Engine::Log(s_log, Engine::LogSeverity::INFO, Engine::LogLevel::L1).Get()
                << kCheckMoves << L" Zug gefunden: Pharao ranlassen!";
        // With an empty hand the pharaoh passes, yet letting it move stays a move.
        m_moves.emplace_back(m_areas[PHARAO].empty() ? nullptr : m_areas[PHARAO].front().get(), nullptr);
    }

    // Passing is always listed once a pair was removed, so a shuffle can be needed only while
    // laying is still permitted.
    m_state = m_moves.empty() ? LevelState::MIX_NEEDED : LevelState::PLAYING;
    LogMoveCount(s_log, kCheckMoves);
}

// Swaps random pairs of the remaining field tiles until a move exists. A field and hand
// without any matching pair cannot be helped: the game is lost at once. After the attempts the
// player is told that no move is left.
void PharaoLevel::Shuffle(float& timeScale, bool& flag)
{
    UpdateState();
    BreakCombo();
    SelectStein(nullptr);
    if (IsFinished())
        return;

    TileList tiles;
    for (const std::shared_ptr<Stein>& tile : m_areas[FIELD]) {
        if (!tile->IsRemoved())
            tiles.push_back(tile.get());
    }
    // Only without a move is it worth asking whether any pair could exist at all. A shuffle asked
    // for while moves remain goes straight to the swaps.
    if (m_state == LevelState::MIX_NEEDED) {
        Tiles remaining;
        for (const Area area : {FIELD, PLAYER}) {
            for (const std::shared_ptr<Stein>& tile : m_areas[area]) {
                if (!tile->IsRemoved())
                    remaining.push_back(tile);
            }
        }
        const std::shared_ptr<SteinSet> set = m_options->GetActualSteinSet();
        if (!set || !HasMatchingPair(remaining, *set)) {
            m_state = LevelState::LOST;
            EndGame(false, 2);
            return;
        }
    }

    const MahjonggPropertys::Settings& settings = m_options->GetSettings();
    const std::size_t n = tiles.size();
    // Each pair starts one step after the last. With a maximum mix time of 2 and 4 tiles, step is
    // 0.5 and the two pairs start at 0 and 0.5. An empty field gives 0 and avoids the division.
    const float step = n > 0 ? settings.maxMixTime / static_cast<float>(n) : 0.0f;
    Engine::MyMath::RandomizerKISS& random = Engine::MyMath::GetTileRandomizer();
    float longest = 0.0f;
    for (int attempt = 0; attempt < kMaxShuffleAttempts; ++attempt) {
        if (attempt >= kReorderFrom)
            RandomOrder(tiles);
        longest = 0.0f;
        float delay = 0.0f;
        RandomOrder(tiles);
        // Neighbours in the random order form the pairs; with an odd count the last tile sits out
        // this attempt.
        for (std::size_t i = 1; i < n; i += 2) {
            // Each pair is swapped with a chance of three in four, so some tiles keep their
            // places.
            if (random.Next() % 4 < 3) {
                Stein::AnimateSwap(*tiles[i - 1], *tiles[i], timeScale, delay, flag, kLift, true);
                longest = std::max({longest, tiles[i - 1]->GetChain().GetTotal(), tiles[i]->GetChain().GetTotal()});
            }
            delay += step;
        }
        // The search runs on the final poses, so it can judge the new order before the swaps are
        // seen. One attempt is always made, and more follow only while no move exists.
        checkZüge();
        if (m_state != LevelState::MIX_NEEDED)
            break;
    }
    if (m_state == LevelState::MIX_NEEDED)
        NoMovesLeft.emit(true);
    // The time for the staggered starts plus the longest chain of the last attempt.
    m_mixTimeLeft = settings.maxMixTime + longest;
    MovesLeftChanged.emit(static_cast<int>(m_moves.size()));
}

bool PharaoLevel::StepSnapshots(std::int32_t delta)
{
    // Refused during the pharaoh's turn, the input lock and after the end, and when the points do
    // not pay for an undo.
    if (Blocked() || NeedsPointsFor(PointsEvent::UNDO))
        return false;
    if (Misc::SnapshotObject::Step(delta) == 0)
        return false;
    // The tiles' flags came back with them; the level's selection and hover would point past them.
    SelectStein(nullptr);
    SetHover(nullptr, nullptr);
    m_selectionFromHand = false;
    // The snapshot brings back lists and poses but no neighbour lists or place flags, so they are
    // derived again.
    Relayout();
    ShowFreePlaces(false);
    AnnounceSnapshotStep();
    return true;
}

void PharaoLevel::Finish(bool& won)
{
    if (ConcludeAs(won))
        EndGame(won, 3);
}

void PharaoLevel::EndGame(bool won, std::int32_t reason)
{
    // Chooses the message by reason: 0 is a cleared field, 1 used-up stones, where won selects the
    // text, and 2 no move or place left. Another reason, such as the 3 from Finish, shows no box.
    std::optional<TextBoxReason::Enumeration> box;
    if (reason == 0 && won)
        box = TextBoxReason::WINMESSAGE1;
    else if (reason == 1)
        box = won ? TextBoxReason::WINMESSAGE2 : TextBoxReason::LOSEMESSAGE2;
    else if (reason == 2)
        box = TextBoxReason::LOSEMESSAGE1;
    if (box) {
        // Logged until the game shell shows the boxes.
        if (s_log.IsEnabled(Engine::LogSeverity::INFO, Engine::LogLevel::L0))
            Engine::Log(s_log, Engine::LogSeverity::INFO, Engine::LogLevel::L0).Get()
                << kEndGame << L" ShowTextBox " << TextBoxReason::ToString(*box);
        ShowTextBox.emit(true, *box);
    }
    const double shown = ScoreEnd(won);
    // A lost game is reported with 0 points. The tile count is the length of the field list, which
    // still holds removed tiles.
    ReportEnd(won ? shown : 0.0, won, static_cast<std::uint32_t>(m_areas[FIELD].size()));
}

void PharaoLevel::SkipAnimations(bool& showPlaces)
{
    for (const std::shared_ptr<Stein>& tile : m_allTiles)
        tile->AnimateSettle();
    m_startWait = 0.0f;
    if (showPlaces)
        ShowFreePlaces(true);
}

std::shared_ptr<Misc::Snapshot> PharaoLevel::CreateSnapshot()
{
    return std::make_shared<LevelSnapshot>(*this);
}

void PharaoLevel::TakeSnapshot(bool dropRedo, bool store)
{
    Misc::SnapshotObject::TakeSnapshot(dropRedo, store);
    SnapshotTiles(m_allTiles, dropRedo, store);
}

std::int32_t PharaoLevel::RestoreTo(std::uint32_t index)
{
    // The tiles go back first, then the level's own lists. The locks are held for the second step
    // because Restore replaces the area lists as a whole.
    RestoreTiles(m_allTiles, index);
    const AllHolds holds(m_drawers);
    return Misc::SnapshotObject::RestoreTo(index);
}

// Copies the area lists, not the tiles: the shared pointers record which tile lay where, while
// poses and flags are in the tiles' own snapshots under the same index. Selection and hover are
// not kept, and StepSnapshots clears them.
PharaoLevel::LevelSnapshot::LevelSnapshot(PharaoLevel& level)
    : PlaySnapshot(level)
    , m_level(level)
    , m_areas(level.m_areas)
    , m_mayLayOut(level.m_mayLayOut)
{
}

void PharaoLevel::LevelSnapshot::Restore()
{
    PlaySnapshot::Restore();
    m_level.m_areas = m_areas;
    m_level.m_mayLayOut = m_mayLayOut;
}

} // namespace Mahjongg
