// The pharaoh level on small boards: building and the stone count, the turn cycle on the fake
// clock, the place scores and the pharaoh's choices, the move search, undo and the end.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/error.h"
#include "mahjongg/level/CameraGUISlot.h"
#include "mahjongg/level/ClassicLevelTestData.h"
#include "mahjongg/level/PharaoLevel.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/SteinSet.h"
#include "support/LogLines.h"

namespace PharaoLevelTests {

using ClassicTest::ScreenWindow;
using ClassicTest::Signals;
using ClassicTest::Tile;
using Mahjongg::LevelState;
using Mahjongg::PharaoLevel;

// Board entry for an empty place, fixed to layer 0; a test that needs a place higher up writes the
// entry out itself.
std::wstring Place(float x, float y)
{
    return L"<STEIN POSITION=\"" + std::to_wstring(x) + L" " + std::to_wstring(y) + L"\" EBENE=\"0\" TYP=\"LEER\"/>";
}

// Places at x = 0 to count - 1. A count of 0 gives an empty string, which is how a test gets a
// hand without places and so without stones.
std::wstring Row(int count, float y = 0.0f)
{
    std::wstring places;
    for (int i = 0; i < count; ++i)
        places += Place(static_cast<float>(i), y);
    return places;
}

// Keeps the reason of each text box the level asks for, in order. Tests create it after the
// fixture, so it is destroyed first, while the level it listens to still lives.
struct ShownBoxes : SigSlot::has_slots {
    explicit ShownBoxes(Mahjongg::BaseLevel& level) { level.ShowTextBox.connect(this, &ShownBoxes::onBox); }
    int onBox(bool, Mahjongg::TextBoxReason::Enumeration reason)
    {
        boxes.push_back(reason);
        return 0;
    }
    std::vector<Mahjongg::TextBoxReason::Enumeration> boxes;
};

// The classic fixture's set and files; each area draws in a band of the screen of its own.
class PharaoFixture : public ClassicTest::ClassicFixture {
public:
    explicit PharaoFixture(std::string_view set = ClassicTest::kClassicSet)
        : ClassicFixture(set)
    {
        description.type = Mahjongg::LevelType::PHARAO;
        // Same order as the areas after the field: player's hand, pharaoh's hand, next stones,
        // pile. Make writes the boards under these names.
        description.additionalFiles = {L"player.brd", L"pharao.brd", L"next.brd", L"pile.brd"};
        // Area i gets the band from 0.2 * i to 0.2 * i + 0.2 of the screen height, so the
        // pharaoh's hand (2) lies between 0.4 and 0.6. Bands that do not overlap let a click's
        // height alone tell which area it is meant for.
        for (std::size_t i = 0; i < PharaoLevel::AREAS; ++i) {
            auto window = std::make_shared<ScreenWindow>();
            window->screen = Engine::RECTANGLE<float>(0.0f, 0.2f * static_cast<float>(i), 1.0f,
                                                      0.2f * static_cast<float>(i) + 0.2f);
            windows[i] = window;
        }
    }
    // The level goes first, while the windows, options and renderer handed to it still exist.
    ~PharaoFixture() { pharao.reset(); }
    PharaoFixture(const PharaoFixture&) = delete;
    PharaoFixture& operator=(const PharaoFixture&) = delete;

    static void Write(TestSupport::TextureFiles& files, const wchar_t* name, const std::wstring& entries)
    {
        files.Write(name, CoreTest::ToBytes(Engine::ToNarrowString(L"<BOARD>" + entries + L"</BOARD>")));
    }

    // The field's entries, hands of two places each and next stones of two places.
    PharaoLevel& Make(const std::wstring& field, int pharaoPlaces = 2, int nextPlaces = 2)
    {
        // All boards have to be written before the level is built, since its constructor reads
        // them. For the same reason a test sets the stone count, the initial score and other
        // description values before it calls Make.
        Write(files, L"board.brd", field);
        Write(files, L"player.brd", Row(2));
        Write(files, L"pharao.brd", Row(pharaoPlaces));
        Write(files, L"next.brd", Row(nextPlaces));
        // The pile gets a board without places: its stones belong to the area but stand on no
        // place.
        Write(files, L"pile.brd", L"");
        pharao = std::make_unique<PharaoLevel>(description, nullptr, nullptr, options, windows, &renderer);
        // The deal leaves tiles moving; without this the faces that clicks are aimed at would not
        // be where they end up.
        Settle();
        return *pharao;
    }

    void Settle()
    {
        bool show = false;
        // Animations are ended first, so that the cameras are fitted and the drawers laid out with
        // tiles at rest. The layout comes last and thus works with the fitted cameras.
        pharao->SkipAnimations(show);
        for (const auto& camera : pharao->GetCameras())
            camera->FitToBoard();
        pharao->Relayout();
    }

    // Tests hand in the elapsed seconds themselves, so turn times do not depend on how fast the
    // machine runs. Animations are not skipped here; a test that clicks on moved tiles calls
    // Settle as well.
    void Step(double seconds)
    {
        pharao->UpdateTime(seconds);
    }

    // Past the input lock, tiles at rest.
    void Unlock()
    {
        // The extra 0.01 s puts the clock clearly past the end of the lock instead of right on it.
        Step(Settings().pharaoThinkTime + 0.01);
        Settle();
        // A failure here leaves only this helper; the calling test goes on and reports what
        // follows from the lock.
        ASSERT_FALSE(pharao->IsInputLocked());
    }

    // The index counts the area's stones as they are now and shifts when one leaves, so tests take
    // the reference before a move. An index past the end throws from at().
    Mahjongg::Stein& In(PharaoLevel::Area area, std::size_t index) const { return *pharao->GetArea(area).at(index); }

    cml::vector2f Middle(PharaoLevel::Area area, const void* what) const { return At(area, what, 0.5f); }

    // A point of the tile's or place's plain face, this far across from its left edge, halfway
    // down.
    cml::vector2f At(PharaoLevel::Area area, const void* what, float across) const
    {
        const auto& drawer = pharao->GetDrawer(area);
        // The quads, draw list and records are taken right after a rebuild, because they refer to
        // each other by index and have to stem from the same layout.
        drawer->Rebuild();
        const auto quads = drawer->GetQuads();
        const auto list = drawer->GetDrawList();
        const auto records = drawer->GetRecords();
        for (const auto& entry : list) {
            const Mahjongg::SteinFace& face = records[entry.record];
            // The field's drawer also draws the other areas, so its list can hold faces of another
            // drawer, which are passed over.
            if (face.drawer != drawer.get())
                continue;
            // The argument is only compared by address and may be a tile or a place. A tile's face
            // can name the place it stands on too, so a place matches only through a face that is
            // not a tile's.
            if (face.kind == Mahjongg::SteinFace::PLAIN &&
                (face.tile == what || (face.place == what && !face.belongsToTile))) {
                // c0 and c2 are opposite corners. With x from 0.2 to 0.4, an across of 0.5 gives
                // 0.3 and one of 0.05 gives 0.21, just inside the left edge.
                const Engine::QUAD<float>& quad = quads[entry.quad];
                return {quad.c0[0] + (quad.c2[0] - quad.c0[0]) * across, (quad.c0[1] + quad.c2[1]) * 0.5f};
            }
        }
        ADD_FAILURE() << "no face";
        // A point far off the screen, so a click that follows meets nothing. ADD_FAILURE is used
        // because the fatal checks cannot leave a function that returns a value.
        return {-10.0f, -10.0f};
    }

    void Click(PharaoLevel::Area area, const Mahjongg::Stein& tile) { pharao->OnClick(Middle(area, &tile)); }
    void ClickPlace(const Mahjongg::BoardPosition& place) { pharao->OnClick(Middle(PharaoLevel::FIELD, &place)); }

    // Every remaining tile of the field and the hands takes this kind.
    void Kinds(PharaoLevel::Area area, const std::vector<const wchar_t*>& kinds)
    {
        // Changes as many tiles as there are kinds, from the first on; the rest keep the dealt
        // kind. The move list is not renewed by this, so a test that depends on it calls checkZüge
        // afterwards.
        for (std::size_t i = 0; i < kinds.size(); ++i)
            In(area, i).SetTypName(kinds[i]);
    }

    std::size_t Occupied() const
    {
        std::size_t count = 0;
        for (const auto& place : pharao->GetPlaces(PharaoLevel::FIELD))
            count += place->IsOccupied() ? 1 : 0;
        return count;
    }

    PharaoLevel::AreaWindows windows;
    // Null until Make has run; the helpers above use it without asking.
    std::unique_ptr<PharaoLevel> pharao;
};

// A row of four tiles with two empty places on each side.
const std::wstring kRow = Place(0, 0) + Place(1, 0) + Tile(2, 0, 0, nullptr) + Tile(3, 0, 0, nullptr) +
                          Tile(4, 0, 0, nullptr) + Tile(5, 0, 0, nullptr) + Place(6, 0) + Place(7, 0);

TEST(PharaoLevel, BuildsAreasHandsAndPile)
{
    PharaoFixture fixture;
    // 20 stones split into 4 on the field, 2 in each hand and 2 next stones, which leaves 10 for
    // the pile.
    fixture.description.pharaoStoneCount = 20;
    fixture.description.pharaoInitScore = 100;
    PharaoLevel& level = fixture.Make(kRow);
    EXPECT_EQ(level.GetArea(PharaoLevel::FIELD).size(), 4u);
    EXPECT_EQ(level.GetArea(PharaoLevel::PLAYER).size(), 2u);
    EXPECT_EQ(level.GetArea(PharaoLevel::PHARAO).size(), 2u);
    EXPECT_EQ(level.GetArea(PharaoLevel::NEXT_STONE).size(), 2u);
    EXPECT_EQ(level.GetArea(PharaoLevel::STONES).size(), 10u);
    EXPECT_EQ(level.GetAllTiles().size(), 20u);
    EXPECT_TRUE(level.GetPlaces(PharaoLevel::STONES).empty());
    EXPECT_EQ(level.GetPoints(), 100.0);
    EXPECT_EQ(fixture.Statistic(L"STARTED"), 1.0);
    // Each area has a camera of its own, while the level's main camera holds the drawers of all
    // five.
    EXPECT_EQ(level.GetCameras().size(), 5u);
    EXPECT_EQ(level.GetCamera()->GetDrawers().size(), 5u);
    // The other areas' drawers stay disabled because the field's drawer draws them as its
    // children; enabled, they would be drawn twice.
    for (std::size_t i = 1; i < PharaoLevel::AREAS; ++i)
        EXPECT_FALSE(level.GetDrawer(static_cast<PharaoLevel::Area>(i))->IsEnabled());
    // The player sees the kinds of the own hand only.
    EXPECT_FALSE(fixture.In(PharaoLevel::PLAYER, 0).IsReversed());
    EXPECT_TRUE(fixture.In(PharaoLevel::PHARAO, 0).IsReversed());
    EXPECT_TRUE(fixture.In(PharaoLevel::NEXT_STONE, 0).IsReversed());
    // Every hand and next stone stands on a place of its area.
    for (const PharaoLevel::Area area : {PharaoLevel::PLAYER, PharaoLevel::PHARAO, PharaoLevel::NEXT_STONE})
        for (const auto& place : level.GetPlaces(area))
            EXPECT_TRUE(place->IsOccupied());
    // The player may lay out from the start, but input stays locked until the think time has run,
    // which is why most tests call Unlock first.
    EXPECT_TRUE(level.MayLayOut());
    EXPECT_TRUE(level.IsInputLocked());
    // Building the level takes the first snapshot, so there is a state to go back to before any
    // move.
    EXPECT_EQ(level.GetSnapshotCount(), 1);
}

// Each area's camera answers for its own band of the screen; the field's for the rest.
TEST(PharaoLevel, UnreadFieldIsLoggedAndLeavesTheFieldEmpty)
{
    PharaoFixture fixture;
    // Make writes the field under another name, so this file does not exist when the constructor
    // looks for it.
    fixture.description.levelFile = L"missing.brd";
    // Capturing has to start before Make, since the message is written while the level is built.
    Engine::LogCapture capture;
    PharaoLevel& level = fixture.Make(kRow);
    EXPECT_TRUE(level.GetPlaces(PharaoLevel::FIELD).empty());
    const std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    // Compares whole messages and wants exactly one, so neither a changed text nor a repeated
    // warning passes.
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         L"Mahjongg::PharaoLevel::PharaoLevel board \"missing.brd\" not read, the field is empty"),
              1);
}

TEST(PharaoLevel, CameraAtAPoint)
{
    PharaoFixture fixture;
    // Replaced before Make, because the level is handed the windows when it is built.
    fixture.windows[PharaoLevel::STONES] = nullptr;
    fixture.description.pharaoStoneCount = 20;
    PharaoLevel& level = fixture.Make(kRow);
    // The pile has no window of its own: it shares the field's band.
    const struct {
        // 0.9 lies in the band the pile would have had and 1.5 below every band; both fall back to
        // the field's camera.
        float y;
        PharaoLevel::Area area;
    } cases[] = {
        {0.1f, PharaoLevel::FIELD},      {0.3f, PharaoLevel::PLAYER}, {0.5f, PharaoLevel::PHARAO},
        {0.7f, PharaoLevel::NEXT_STONE}, {0.9f, PharaoLevel::FIELD},  {1.5f, PharaoLevel::FIELD},
    };
    const auto cameras = level.GetCameras();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        // The cameras come in the order of the areas, so the area serves as the index.
        EXPECT_EQ(level.GetCamera(cml::vector2f(0.5f, c.y)), cameras[c.area]);
    }
}

TEST(PharaoLevel, StoneCount)
{
    struct {
        const char* name;
        // The count asked for. -1 takes one stone per field place: 20 tiles and 60 empty places
        // give 80, and 61 empty ones give 81, lowered to 80 because stones come in pairs. 27
        // becomes 26 for the same reason, 10 is raised to the 20 the field needs, and 100000 is
        // cut to 4096.
        std::int32_t count;
        int fieldTiles;
        int emptyPlaces;
        std::size_t total;
        const wchar_t* warning;  // the whole message, or null for none
    } cases[] = {
        {"-1 with 80 field places", -1, 20, 60, 80, nullptr},
        {"-1 with 81 field places", -1, 20, 61, 80, nullptr},
        {"odd is lowered", 27, 20, 0, 26, nullptr},
        {"fewer than the field keeps the field", 10, 20, 0, 20, nullptr},
        {"content asks too many", 100000, 20, 0, 4096,
         L"Mahjongg::PharaoLevel::PharaoLevel PHARAO_STONE_COUNT 100000 dealt as 4096"},
        {"below -1 counts as -1", -7, 20, 60, 80,
         L"Mahjongg::PharaoLevel::PharaoLevel PHARAO_STONE_COUNT -7 counts as -1"},
        {"the lowest count", std::numeric_limits<std::int32_t>::min(), 20, 61, 80,
         L"Mahjongg::PharaoLevel::PharaoLevel PHARAO_STONE_COUNT -2147483648 counts as -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PharaoFixture fixture;
        fixture.description.pharaoStoneCount = c.count;
        std::wstring field;
        // Tiles stand two apart and the empty places in a row at y = 4, so none of them overlap.
        for (int i = 0; i < c.fieldTiles; ++i)
            field += Tile(static_cast<float>(2 * i), 0, 0, nullptr);
        field += Row(c.emptyPlaces, 4.0f);
        Engine::LogCapture capture;
        const PharaoLevel& level = fixture.Make(field);
        EXPECT_EQ(level.GetAllTiles().size(), c.total);
        // The level writes the count it really dealt back into the description.
        EXPECT_EQ(fixture.description.stoneCount, static_cast<std::int32_t>(c.total));
        std::vector<std::wstring> warnings;
        // Other log lines are left out: only warnings that name the setting are counted.
        for (const std::wstring& line : capture.Lines()) {
            if (line.find(L" WAR ") != std::wstring::npos && line.find(L"PHARAO_STONE_COUNT") != std::wstring::npos)
                warnings.push_back(line);
        }
        if (c.warning == nullptr) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        // Ends the whole test if it fails, later cases included, since the next check reads the
        // first element.
        ASSERT_EQ(warnings.size(), 1u);
        // The added line end pins the end of the message, so a number that merely starts with the
        // expected digits does not pass.
        EXPECT_NE(warnings[0].find(std::wstring(c.warning) + L"\n"), std::wstring::npos)
            << Engine::ToNarrowString(warnings[0]);
    }
}

TEST(PharaoLevel, DealWithoutKindsFails)
{
    // A set without a single kind: there is nothing to give the stones.
    PharaoFixture fixture(R"(<SET NAME="EMPTY" SIZE="10 20" SHIFT_IN_EBENE="8 16"></SET>)");
    fixture.description.pharaoStoneCount = 6;
    // Caught by hand and not by a throw macro, because the message is compared too. An error of
    // another type escapes and is reported by the framework.
    try {
        fixture.Make(kRow);
        // Reached only if the level was built after all.
        ADD_FAILURE() << "no throw";
    } catch (const Engine::error& failure) {
        EXPECT_EQ(failure.message, PharaoLevel::kDealError);
    }
}

TEST(PharaoLevel, DealSplitsPairsOverTheAreas)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 40;
    const PharaoLevel& level = fixture.Make(kRow);
    ASSERT_EQ(level.GetAllTiles().size(), 40u);
    const auto set = fixture.options->GetActualSteinSet();
    std::size_t inField = 0;
    for (const auto& tile : level.GetAllTiles()) {
        // The board entries name no kind, so each one comes from the deal and has to be known to
        // the set, for the pile's stones as well.
        EXPECT_NE(set->GetTyp(tile->GetTypName()), nullptr);
        inField += level.GetArea(PharaoLevel::FIELD).size();
    }
    EXPECT_GT(inField, 0u);
}

// Lay-out at 0 s: the pharaoh lays 1.0 s later and the input comes back 2.0 s after that.
TEST(PharaoLevel, TurnCycleOnTheClock)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    PharaoLevel& level = fixture.Make(kRow);
    fixture.Unlock();

    // Kept as a reference, since index 0 means another stone once this one has been laid.
    Mahjongg::Stein& stone = fixture.In(PharaoLevel::PLAYER, 0);
    fixture.Click(PharaoLevel::PLAYER, stone);
    ASSERT_EQ(level.GetSelected(), &stone);
    ASSERT_TRUE(level.IsSelectionFromHand());
    // Occupied places are in the list too, in the order of the entries: index 1 is the empty place
    // at x = 1 and index 2 the one under the first tile.
    const auto& places = level.GetPlaces(PharaoLevel::FIELD);
    // The layable places are highlighted.
    EXPECT_EQ(places[1]->GetPose().alpha, 0.5f);
    EXPECT_EQ(places[2]->GetPose().alpha, 0.0f);
    fixture.ClickPlace(*places[1]);
    EXPECT_EQ(level.GetArea(PharaoLevel::FIELD).size(), 5u);
    // Laying a stone costs 10 points, and from a start of 0 the score may go below zero.
    EXPECT_DOUBLE_EQ(level.GetPoints(), -10.0);
    EXPECT_TRUE(level.IsPharaoPending());
    EXPECT_FLOAT_EQ(level.GetPharaoTimer(), 1.0f);

    // Nothing happens while the pharaoh thinks.
    fixture.Click(PharaoLevel::PLAYER, fixture.In(PharaoLevel::PLAYER, 0));
    EXPECT_EQ(level.GetSelected(), nullptr);

    fixture.Step(0.5);
    EXPECT_EQ(level.GetArea(PharaoLevel::FIELD).size(), 5u);
    // The two steps add up to exactly 1.0 s, so the pharaoh moves when the time is reached, not
    // only once it is exceeded.
    fixture.Step(0.5);
    EXPECT_FALSE(level.IsPharaoPending());
    EXPECT_EQ(level.GetArea(PharaoLevel::FIELD).size(), 6u);
    // The pharaoh's stone costs the player another 10.
    EXPECT_DOUBLE_EQ(level.GetPoints(), -20.0);
    // The lock runs from the frame of the pharaoh's move on.
    EXPECT_TRUE(level.IsInputLocked());
    // Still locked 1.4 s after the pharaoh's move and open at 1.51 s, so the lock ends in between.
    fixture.Step(1.4);
    EXPECT_TRUE(level.IsInputLocked());
    fixture.Step(0.11);
    EXPECT_FALSE(level.IsInputLocked());
    // The hands were refilled from the next stones and those from the pile.
    EXPECT_EQ(level.GetArea(PharaoLevel::PLAYER).size(), 2u);
    EXPECT_EQ(level.GetArea(PharaoLevel::PHARAO).size(), 2u);
    EXPECT_EQ(level.GetArea(PharaoLevel::NEXT_STONE).size(), 2u);
    // Each hand took one next stone and those took two from the pile: 10 - 2 = 8. With 6 on the
    // field and 2 in each other area the total is still 20.
    EXPECT_EQ(level.GetArea(PharaoLevel::STONES).size(), 8u);
}

// The clock counts played time as in the other kinds, but against the pharaoh time costs no
// points: the penalty stays 0 and the shown points are the points.
TEST(PharaoLevel, PlayedTimeCostsNoPoints)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    fixture.description.pharaoInitScore = 100;
    // A rate above 0, so that a penalty would show in the points if time were charged.
    fixture.Settings().points[Mahjongg::PointsEvent::DOWN_MULT] = 1.0;
    PharaoLevel& level = fixture.Make(kRow);
    ASSERT_FALSE(level.IsFinished());
    // Without a wait at the start the whole 2 seconds count as played. The input is still locked
    // at first, which does not stop this clock.
    ASSERT_EQ(level.GetStartWait(), 0.0f);
    fixture.Step(2.0);
    EXPECT_DOUBLE_EQ(fixture.Statistic(L"PLAYED_TIME"), 2.0);
    EXPECT_EQ(level.GetTimePenalty(), 0.0);
    EXPECT_DOUBLE_EQ(fixture.Statistic(L"POINTS"), level.GetPoints());
    EXPECT_DOUBLE_EQ(level.GetPoints(), 100.0);

    // After the end the clock stands.
    level.GiveUp();
    // The statistic stays at 2.0 although another 2 seconds pass.
    fixture.Step(2.0);
    EXPECT_DOUBLE_EQ(fixture.Statistic(L"PLAYED_TIME"), 2.0);
}

// A pair removed, then a click on the pharaoh's hand, the next stones or the pile lets the pharaoh
// lay at once.
TEST(PharaoLevel, PairThenOpponentSideClickMovesAtOnce)
{
    // A new fixture for each side, because the move changes the board and the score.
    for (const PharaoLevel::Area side : {PharaoLevel::PHARAO, PharaoLevel::NEXT_STONE, PharaoLevel::STONES}) {
        SCOPED_TRACE(static_cast<int>(side));
        PharaoFixture fixture;
        fixture.description.pharaoStoneCount = 20;
        PharaoLevel& level = fixture.Make(kRow);
        fixture.Unlock();
        // The two K tiles stand at the ends of the row and are free. All other kinds differ, the
        // hand's included, so this is the only pair.
        fixture.Kinds(PharaoLevel::FIELD, {L"K", L"X1", L"X2", L"K"});
        fixture.Kinds(PharaoLevel::PLAYER, {L"X3", L"X4"});
        // The move list still stems from the dealt kinds and has to be searched anew.
        level.checkZüge();
        Signals signals(level);

        // Before any pair the opponent's side only deselects.
        fixture.Click(side, fixture.In(side, 0));
        EXPECT_EQ(level.GetArea(PharaoLevel::FIELD).size(), 4u);

        fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 0));
        fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 3));
        ASSERT_EQ(signals.pairs.size(), 1u);
        EXPECT_DOUBLE_EQ(level.GetPoints(), 20.0);
        // After a pair the player cannot lay out a stone in this turn and hands over by clicking
        // the other side.
        EXPECT_FALSE(level.MayLayOut());
        // The pair counts no combo and no pair statistic.
        EXPECT_EQ(level.GetComboMultiplier(), 1.0f);
        EXPECT_EQ(fixture.Statistic(L"PAIRS_REMOVED"), 0.0);
        // Ends the pair's animation, so the next click is aimed at faces at rest.
        fixture.Settle();
        fixture.Click(side, fixture.In(side, 0));
        // Removed tiles stay in the area and are only marked: the 4 of the start plus the
        // pharaoh's stone make 5.
        EXPECT_EQ(level.GetArea(PharaoLevel::FIELD).size(), 5u);
        // 20 for the pair minus 10 for the pharaoh's stone.
        EXPECT_DOUBLE_EQ(level.GetPoints(), 10.0);
        EXPECT_TRUE(level.IsInputLocked());
        // The turn is back with the player, so laying out is allowed again once the lock ends.
        EXPECT_TRUE(level.MayLayOut());
    }
}

TEST(PharaoLevel, HandStoneAndFieldTileArePairWithPointsMode)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    // Doubles the 20 points of a pair, hence the 40 expected below.
    fixture.description.pharaoPointsMode = 2.0f;
    // The highlighted place lies away from the tiles, so the click meets the tile.
    PharaoLevel& level = fixture.Make(Tile(0, 0, 0, nullptr) + Tile(1, 0, 0, nullptr) + Tile(2, 0, 0, nullptr) +
                                      Tile(3, 0, 0, nullptr) + Place(8, 0));
    fixture.Unlock();
    fixture.Kinds(PharaoLevel::FIELD, {L"K", L"X1", L"X2", L"X3"});
    // The matching stone is the second of the hand, so a level that simply took the first would
    // fail.
    fixture.Kinds(PharaoLevel::PLAYER, {L"X4", L"K"});
    level.checkZüge();
    Signals signals(level);
    fixture.Click(PharaoLevel::PLAYER, fixture.In(PharaoLevel::PLAYER, 1));
    ASSERT_EQ(level.GetSelected(), &fixture.In(PharaoLevel::PLAYER, 1));
    fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 0));
    ASSERT_EQ(signals.pairs.size(), 1u);
    EXPECT_DOUBLE_EQ(level.GetPoints(), 40.0);
    EXPECT_TRUE(level.IsSelectionFromHand());
}

// Faces of neighbours overlap at their edges: a click there is for the one drawn on top, a
// field tile drawn over the highlighted place beside it included.
TEST(PharaoLevel, HandStoneClickBesideAHighlightedPlace)
{
    struct {
        const char* name;
        bool onTile;
        // 0.05 lies just inside the left edge. For the tile at x = 2 that is where it overlaps the
        // highlighted place at x = 1; for that place it is where only the empty place at x = 0
        // lies beside it.
        float across;
        bool paired;
    } cases[] = {
        {"tile middle", true, 0.5f, true},
        {"tile edge over the place", true, 0.05f, true},
        {"place middle", false, 0.5f, false},
        {"place edge under no tile", false, 0.05f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PharaoFixture fixture;
        fixture.description.pharaoStoneCount = 20;
        PharaoLevel& level = fixture.Make(kRow);
        fixture.Unlock();
        fixture.Kinds(PharaoLevel::FIELD, {L"K", L"X1", L"X2", L"X3"});
        fixture.Kinds(PharaoLevel::PLAYER, {L"X4", L"K"});
        level.checkZüge();
        Signals signals(level);
        fixture.Click(PharaoLevel::PLAYER, fixture.In(PharaoLevel::PLAYER, 1));
        const Mahjongg::BoardPosition& place = *level.GetPlaces(PharaoLevel::FIELD)[1];
        ASSERT_EQ(place.GetPose().alpha, 0.5f);
        // Both branches have to become the same type: the cast turns the tile's address into a
        // plain pointer, and the place's address follows.
        const void* target = c.onTile ? static_cast<const void*>(&fixture.In(PharaoLevel::FIELD, 0)) : &place;
        level.OnClick(fixture.At(PharaoLevel::FIELD, target, c.across));
        // One click has one outcome: a pair, or a stone laid on the place, after which the pharaoh
        // is due.
        EXPECT_EQ(signals.pairs.size(), c.paired ? 1u : 0u);
        EXPECT_EQ(level.IsPharaoPending(), !c.paired);
    }
}

TEST(PharaoLevel, BlockedFieldTileClicks)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    PharaoLevel& level = fixture.Make(kRow);
    fixture.Unlock();
    // The second tile has neighbours on both sides and is blocked. Its kind differs from the
    // first, so clicking both cannot make a pair.
    fixture.Kinds(PharaoLevel::FIELD, {L"K", L"X1", L"X2", L"K"});
    // Without a selection a blocked tile selects nothing.
    fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 1));
    EXPECT_EQ(level.GetSelected(), nullptr);
    // With a field tile selected a blocked one becomes the selection.
    fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 0));
    fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 1));
    EXPECT_EQ(level.GetSelected(), &fixture.In(PharaoLevel::FIELD, 1));
}

TEST(PharaoLevel, MoveSearchNeverPairsTwoHandStones)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    PharaoLevel& level = fixture.Make(kRow);
    fixture.Kinds(PharaoLevel::FIELD, {L"X1", L"X2", L"X3", L"X4"});
    // Two equal stones in the hand would be a pair if the search compared the hand with itself.
    fixture.Kinds(PharaoLevel::PLAYER, {L"K", L"K"});
    level.checkZüge();
    // Only the two lay-outs.
    ASSERT_EQ(level.GetMoveCount(), 2);
    // A lay-out names the stone first and has no second tile, which is how it is told from a pair.
    for (const auto& move : level.GetMoves())
        EXPECT_EQ(move.second, nullptr);
    // A hand stone and a free field tile are a move.
    fixture.Kinds(PharaoLevel::FIELD, {L"K"});
    level.checkZüge();
    // The two lay-outs, plus each of the hand's K stones with the field's K.
    EXPECT_EQ(level.GetMoveCount(), 4);
    // Pairs come before lay-outs in the list, with the field tile named first.
    EXPECT_EQ(level.GetMoves()[0].first, &fixture.In(PharaoLevel::FIELD, 0));
}

TEST(PharaoLevel, LayOutMovesOnlyWithALayablePlace)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    // No empty place on the field.
    PharaoLevel& level = fixture.Make(Tile(0, 0, 0, nullptr) + Tile(1, 0, 0, nullptr));
    // All kinds differ, so no pair can stand in for the missing lay-outs.
    fixture.Kinds(PharaoLevel::FIELD, {L"X1", L"X2"});
    fixture.Kinds(PharaoLevel::PLAYER, {L"X3", L"X4"});
    level.checkZüge();
    EXPECT_EQ(level.GetMoveCount(), 0);
    // No move left does not end the level by itself; it asks for a shuffle.
    EXPECT_EQ(level.GetState(), LevelState::MIX_NEEDED);
}

TEST(PharaoLevel, PlaceScores)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    // Row: place 0, tiles at 1 and 2, place 3, tile 4, place 5; a place on layer 1 over 1.
    PharaoLevel& level = fixture.Make(Place(0, 0) + Tile(1, 0, 0, nullptr) + Tile(2, 0, 0, nullptr) + Place(3, 0) +
                                      Tile(4, 0, 0, nullptr) + Place(5, 0) +
                                      L"<STEIN POSITION=\"1 0\" EBENE=\"1\" TYP=\"LEER\"/>");
    level.Relayout();
    const auto& places = level.GetPlaces(PharaoLevel::FIELD);
    struct {
        // Index in the order of the entries, which equals x for 0 to 5; 6 is the place on layer 1.
        std::size_t place;
        // Reasons add up: place 3 gets 1 for the open end beside the stones at 1 and 2 and 1 for
        // the gap, which makes 2.
        float score;
    } cases[] = {
        {0, 1.0f}, // open end beside the occupied end 1, whose right side is occupied
        {1, 0.0f},
        {3, 2.0f}, // open end beside 2, and a gap between 2 and 4
        {5, 0.0f}, // beside a lone stone
        {6, 0.5f}, // on top of place 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        EXPECT_FLOAT_EQ(places[c.place]->GetOpponentScore(), c.score);
    }
    EXPECT_TRUE(places[1]->IsOccupied());
    EXPECT_FALSE(places[3]->IsOccupied());
    // The place over it holds no stone yet and so does not block it.
    EXPECT_FALSE(places[1]->IsBlocked());
}

// The pharaoh lays the stone matching the fewest free tiles on the highest scoring place.
TEST(PharaoLevel, PharaohChoosesPlaceAndStone)
{
    struct {
        const char* name;
        std::vector<const wchar_t*> hand;
        // Index of the stone the pharaoh should lay. Free tiles are counted, not all: of the three
        // K only the two ends are free, so a K in the hand matches 2 and X4 matches 0. With X3 and
        // X4 both match 0 and the first one goes.
        std::size_t laid;
    } cases[] = {
        {"the second matches nothing", {L"K", L"X4"}, 1},
        {"equal counts: the earlier", {L"X3", L"X4"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PharaoFixture fixture;
        fixture.description.pharaoStoneCount = 20;
        PharaoLevel& level = fixture.Make(Place(0, 0) + Tile(1, 0, 0, nullptr) + Tile(2, 0, 0, nullptr) +
                                          Tile(3, 0, 0, nullptr) + Place(4, 0) + Place(4, 3));
        fixture.Kinds(PharaoLevel::FIELD, {L"K", L"K", L"K"});
        // Kinds that match nothing, so the player's hand has no say in the choice.
        fixture.Kinds(PharaoLevel::PLAYER, {L"X1", L"X2"});
        fixture.Kinds(PharaoLevel::PHARAO, c.hand);
        // Taken before the move, since the stone leaves the hand and the index would then name
        // another one.
        Mahjongg::Stein* expected = &fixture.In(PharaoLevel::PHARAO, c.laid);
        // Called directly, without a lay-out or the clock, to test the choice alone.
        level.PharaoMove();
        const auto& field = level.GetArea(PharaoLevel::FIELD);
        ASSERT_EQ(field.size(), 4u);
        // A laid stone is added at the end of the field's tiles.
        EXPECT_EQ(field.back().get(), expected);
        // At one of the row's open ends, never on the lone place.
        const float x = expected->GetFinalPose().x;
        EXPECT_TRUE((x == 0.0f || x == 4.0f) && expected->GetFinalPose().y == 0.0f);
        // The stone was face down in the hand and has to be turned up on the field.
        EXPECT_FALSE(expected->IsReversed());
        EXPECT_DOUBLE_EQ(level.GetPoints(), -10.0);
    }
}

TEST(PharaoLevel, PharaohWithoutNeighbourPlaceOrAnyPlace)
{
    {
        SCOPED_TRACE("no place beside a stone: any layable place");
        PharaoFixture fixture;
        fixture.description.pharaoStoneCount = 20;
        PharaoLevel& level = fixture.Make(Tile(0, 0, 0, nullptr) + Tile(1, 0, 0, nullptr) + Place(5, 5));
        // The only place has no stone beside it, so no place has an advantage, yet the pharaoh
        // still lays and does not give up the turn.
        level.PharaoMove();
        ASSERT_EQ(level.GetArea(PharaoLevel::FIELD).size(), 3u);
        EXPECT_EQ(level.GetArea(PharaoLevel::FIELD).back()->GetFinalPose().x, 5.0f);
    }
    {
        SCOPED_TRACE("no place at all: lost with reason 2");
        PharaoFixture fixture;
        fixture.description.pharaoStoneCount = 20;
        PharaoLevel& level = fixture.Make(Tile(0, 0, 0, nullptr) + Tile(1, 0, 0, nullptr));
        Signals signals(level);
        ShownBoxes boxes(level);
        level.PharaoMove();
        EXPECT_EQ(level.GetState(), LevelState::LOST);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0], Mahjongg::TextBoxReason::LOSEMESSAGE1);
        ASSERT_EQ(signals.ended.size(), 1u);
        // No stone was laid, so the 10 points are not charged.
        EXPECT_EQ(signals.ended[0].points, 0.0);
        // Only the two tiles on the field count as left, not all 20 stones.
        EXPECT_EQ(signals.ended[0].left, 2u);
    }
}

// Mended: an empty hand lays nothing and passes the turn back; letting it move stays a move.
TEST(PharaoLevel, PharaohWithEmptyHandPasses)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    // No places in the pharaoh's hand, so no stone is dealt to it.
    PharaoLevel& level = fixture.Make(kRow, 0);
    ASSERT_TRUE(level.GetArea(PharaoLevel::PHARAO).empty());
    level.PharaoMove();
    EXPECT_EQ(level.GetArea(PharaoLevel::FIELD).size(), 4u);
    // Passing costs nothing; the 10 points are charged only for a laid stone.
    EXPECT_EQ(level.GetPoints(), 0.0);
    EXPECT_TRUE(level.IsInputLocked());
}

TEST(PharaoLevel, UndoAfterPairAndAfterLayOut)
{
    {
        SCOPED_TRACE("after a pair: the 20 points go back, then the undo's cost");
        PharaoFixture fixture;
        fixture.description.pharaoStoneCount = 20;
        PharaoLevel& level = fixture.Make(kRow);
        fixture.Unlock();
        fixture.Kinds(PharaoLevel::FIELD, {L"K", L"X1", L"X2", L"K"});
        // Taken after the kinds were changed, so that undoing returns to a state that already has
        // them.
        level.TakeSnapshot(true, true);
        fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 0));
        fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 3));
        ASSERT_DOUBLE_EQ(level.GetPoints(), 20.0);
        EXPECT_TRUE(level.Undo());
        // From 20 back to the 0 of the snapshot, then 50 for the undo.
        EXPECT_DOUBLE_EQ(level.GetPoints(), -50.0);
        EXPECT_FALSE(fixture.In(PharaoLevel::FIELD, 0).IsRemoved());
        EXPECT_TRUE(level.MayLayOut());
    }
    {
        SCOPED_TRACE("after a lay-out and the pharaoh's stone: the loss stays");
        PharaoFixture fixture;
        fixture.description.pharaoStoneCount = 20;
        fixture.description.pharaoInitScore = 100;
        PharaoLevel& level = fixture.Make(kRow);
        fixture.Unlock();
        fixture.Click(PharaoLevel::PLAYER, fixture.In(PharaoLevel::PLAYER, 0));
        fixture.ClickPlace(*level.GetPlaces(PharaoLevel::FIELD)[1]);
        // Refused while the pharaoh is due.
        EXPECT_FALSE(level.Undo());
        // Past the pharaoh's think time; the next step goes past the lock that follows its move.
        fixture.Step(1.01);
        fixture.Step(2.01);
        // 100 minus 10 for the player's stone and 10 for the pharaoh's.
        ASSERT_DOUBLE_EQ(level.GetPoints(), 80.0);
        EXPECT_TRUE(level.Undo());
        // 80 - 50 = 30: the snapshot's 100 points do not come back, otherwise laying out could be
        // tried at a lower price.
        EXPECT_DOUBLE_EQ(level.GetPoints(), 30.0);
        // One undo takes back both stones, the player's and the pharaoh's, from 6 down to 4.
        EXPECT_EQ(level.GetArea(PharaoLevel::FIELD).size(), 4u);
        EXPECT_EQ(level.GetArea(PharaoLevel::PLAYER).size(), 2u);
    }
}

// Four field tiles and four stones: the next stones and the pile are used up from the start.
TEST(PharaoLevel, StonesUsedUpDecideByPoints)
{
    struct {
        // With 100 points the level is won and 500 are added; with 0 it is lost.
        std::uint32_t initial;
        LevelState::Enumeration state;
        double points;
    } cases[] = {{100, LevelState::WON, 600.0}, {0, LevelState::LOST, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initial);
        PharaoFixture fixture;
        // All 4 stones are needed on the field, so hands, next stones and pile stay empty.
        fixture.description.pharaoStoneCount = 4;
        fixture.description.pharaoInitScore = c.initial;
        const PharaoLevel& level = fixture.Make(kRow);
        // The result is settled while the level is built, before a test could listen to its
        // signals, so it is read from the state and the statistic.
        EXPECT_EQ(level.GetState(), c.state);
        EXPECT_DOUBLE_EQ(level.GetPoints(), c.points);
        EXPECT_EQ(fixture.Statistic(c.state == LevelState::WON ? L"WIN" : L"LOSE"), 1.0);
    }
}

TEST(PharaoLevel, GiveUpAndFinishShowNoBox)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    PharaoLevel& level = fixture.Make(kRow);
    ShownBoxes boxes(level);
    Signals signals(level);
    level.GiveUp();
    EXPECT_EQ(level.GetState(), LevelState::LOST);
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_EQ(signals.ended.size(), 1u);
    // Counts the field's tiles only, as when the pharaoh ends the level.
    EXPECT_EQ(signals.ended[0].left, 4u);
    bool won = true;
    // The level has ended already, so a second ending must not be reported, not even with the flag
    // asking for a win.
    level.Finish(won);
    EXPECT_EQ(signals.ended.size(), 1u);
}

TEST(PharaoLevel, PairLeavesLettingThePharaohMove)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    fixture.Settings().forceAutoMix = Engine::TriState::T_FALSE;
    // With this on, a search that found no move could shuffle by itself; the FORCED_MIXES count
    // checked below shows that it did not.
    fixture.description.autoMix = true;
    // A full field without empty places: after the pair no lay-out, yet letting the pharaoh move.
    PharaoLevel& level = fixture.Make(Tile(0, 0, 0, nullptr) + Tile(1, 0, 0, nullptr) + Tile(2, 0, 0, nullptr) +
                                      Tile(3, 0, 0, nullptr));
    fixture.Unlock();
    fixture.Kinds(PharaoLevel::FIELD, {L"K", L"X1", L"X2", L"K"});
    fixture.Kinds(PharaoLevel::PLAYER, {L"X3", L"X4"});
    level.checkZüge();
    Signals signals(level);
    fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 0));
    fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 3));
    ASSERT_EQ(signals.pairs.size(), 1u);
    // Letting the pharaoh move is always a move: the level keeps playing without a shuffle.
    EXPECT_EQ(level.GetState(), LevelState::PLAYING);
    EXPECT_EQ(fixture.Statistic(L"FORCED_MIXES"), 0.0);
    // The single entry is letting the pharaoh move. The two tiles left and the hand are all of
    // different kinds, so there is no pair.
    ASSERT_EQ(level.GetMoveCount(), 1);
    EXPECT_EQ(level.GetMoves()[0].second, nullptr);
}

// Mended: a shuffle of a field and hand without any matching pair is lost at once.
TEST(PharaoLevel, ShuffleWithoutMatchingPairIsLost)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    PharaoLevel& level = fixture.Make(Tile(0, 0, 0, nullptr) + Tile(1, 0, 0, nullptr));
    // Four different kinds and no empty place: no order of the tiles can give a move.
    fixture.Kinds(PharaoLevel::FIELD, {L"X1", L"X2"});
    fixture.Kinds(PharaoLevel::PLAYER, {L"X3", L"X4"});
    ShownBoxes boxes(level);
    float scale = 1.0f;
    bool flag = false;
    // Called directly instead of through Mix, which would refuse while the input is still locked
    // after the start.
    level.Shuffle(scale, flag);
    EXPECT_EQ(level.GetState(), LevelState::LOST);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], Mahjongg::TextBoxReason::LOSEMESSAGE1);
}

TEST(PharaoLevel, HintOnALayOutBlinksTheStoneAlone)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    PharaoLevel& level = fixture.Make(kRow);
    fixture.Unlock();
    fixture.Kinds(PharaoLevel::FIELD, {L"X1", L"X2", L"X3", L"X4"});
    // Neither kind lies on the field, so both moves are lay-outs and the hint has to choose one of
    // them.
    fixture.Kinds(PharaoLevel::PLAYER, {L"K", L"ONE"});
    level.checkZüge();
    ASSERT_EQ(level.GetMoveCount(), 2);
    EXPECT_TRUE(level.Tipp());
    // The index of the hint points into the move list, which is unchanged since the search.
    const auto& move = level.GetMoves()[static_cast<std::size_t>(level.GetHintIndex())];
    EXPECT_TRUE(move.first->IsHinted());
    EXPECT_EQ(move.second, nullptr);
    // A hint costs 25 points, also when there is no second tile to show.
    EXPECT_DOUBLE_EQ(level.GetPoints(), -25.0);
}

// The field drawer draws its four children under their locks while the level re-lays out
// under all five, in the same order: both go on.
TEST(PharaoLevel, RelayoutBesideARenderWorkerDoesNotDeadlock)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 40;
    PharaoLevel& level = fixture.Make(kRow);
    // Atomics, because both threads use them without a lock.
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread render([&] {
        while (!stop.load()) {
            // Marked dirty each time, so that every rebuild really draws and takes the locks.
            level.GetDrawer(PharaoLevel::FIELD)->SetDirty();
            level.GetDrawer(PharaoLevel::FIELD)->Rebuild();
            frames.fetch_add(1);
        }
    });
    // Many rounds, since a wrong lock order shows only when the two threads happen to meet. It
    // would show as a test that hangs, not as a failed check.
    for (int i = 0; i < 300; ++i) {
        level.Relayout();
        level.UpdatePlaces();
        level.ShowFreePlaces(i % 2 == 0);
    }
    // The rounds above may be over before the worker has got going, so the test waits until it has
    // drawn 10 frames.
    while (frames.load() < 10)
        std::this_thread::yield();
    stop.store(true);
    // Joined before the level and the atomics go, since the worker uses them by reference.
    render.join();
    EXPECT_GE(frames.load(), 10);
}

TEST(PharaoLevel, HoverPicksFieldTileHandStoneOrHighlightedPlace)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    PharaoLevel& level = fixture.Make(kRow);
    Mahjongg::Stein& end = fixture.In(PharaoLevel::FIELD, 0);
    Mahjongg::Stein& inner = fixture.In(PharaoLevel::FIELD, 1);
    Mahjongg::Stein& stone = fixture.In(PharaoLevel::PLAYER, 0);
    // Locked after the start: nothing is hovered.
    level.OnHover(fixture.Middle(PharaoLevel::FIELD, &end));
    EXPECT_EQ(level.GetHovered(), nullptr);
    fixture.Unlock();

    level.OnHover(fixture.Middle(PharaoLevel::FIELD, &end));
    EXPECT_EQ(level.GetHovered(), &end);
    EXPECT_TRUE(end.IsHovered());
    level.OnHover(fixture.Middle(PharaoLevel::PLAYER, &stone));
    EXPECT_EQ(level.GetHovered(), &stone);
    EXPECT_FALSE(end.IsHovered());
    // A blocked field tile is not hovered.
    level.OnHover(fixture.Middle(PharaoLevel::FIELD, &inner));
    EXPECT_EQ(level.GetHovered(), nullptr);
    // Highlights the places without a selected stone, so a place can be hovered here.
    level.ShowFreePlaces(true);
    // The last entry of the row, the empty place at x = 7, away from the tiles.
    const Mahjongg::BoardPosition& place = *level.GetPlaces(PharaoLevel::FIELD)[7];
    // A new hover asks for the field to be drawn again; the same hover does not.
    auto& field = static_cast<ClassicTest::ScreenWindow&>(*fixture.windows[PharaoLevel::FIELD]);
    const int redraws = field.redraws;
    level.OnHover(fixture.Middle(PharaoLevel::FIELD, &place));
    EXPECT_EQ(level.GetHoveredPlace(), &place);
    EXPECT_TRUE(place.IsHovered());
    // One redraw for the new hover; the same point again adds none, so a resting pointer does not
    // cause drawing.
    EXPECT_EQ(field.redraws, redraws + 1);
    level.OnHover(fixture.Middle(PharaoLevel::FIELD, &place));
    EXPECT_EQ(field.redraws, redraws + 1);
}

TEST(PharaoLevel, MixCostsPointsAndIsRefusedBelowThemOrWhileLocked)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    PharaoLevel& level = fixture.Make(kRow);
    float scale = 1.0f;
    bool flag = false;
    // Still locked after the start: the call has no effect and costs nothing.
    level.Mix(scale, flag);
    EXPECT_EQ(level.GetPoints(), 0.0);
    fixture.Unlock();
    level.Mix(scale, flag);
    // A shuffle costs 250 points and may take the score from 0 below zero.
    EXPECT_DOUBLE_EQ(level.GetPoints(), -250.0);
    EXPECT_EQ(fixture.Statistic(L"MIX"), 1.0);
    // The mix has just begun, so nearly the whole time is left; the margin absorbs rounding.
    EXPECT_GT(level.GetMixTimeLeft(), fixture.Settings().maxMixTime - 0.001f);
    level.SetPoints(-251.0);
    level.Mix(scale, flag);
    // This call is refused: neither the points nor the count of shuffles change.
    EXPECT_DOUBLE_EQ(level.GetPoints(), -251.0);
    EXPECT_EQ(fixture.Statistic(L"MIX"), 1.0);
}

TEST(PharaoLevel, RedoAfterUndoStepsForwardAndCostsAgain)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    fixture.description.pharaoInitScore = 500;
    PharaoLevel& level = fixture.Make(kRow);
    fixture.Unlock();
    fixture.Kinds(PharaoLevel::FIELD, {L"K", L"X1", L"X2", L"K"});
    level.TakeSnapshot(true, true);
    fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 0));
    fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 3));
    ASSERT_TRUE(fixture.In(PharaoLevel::FIELD, 0).IsRemoved());
    // Nothing has been undone yet, so there is no later state to step to.
    EXPECT_FALSE(level.Redo());
    ASSERT_TRUE(level.Undo());
    EXPECT_TRUE(level.Redo());
    EXPECT_TRUE(fixture.In(PharaoLevel::FIELD, 0).IsRemoved());
    // The turn state comes along with the tiles: after a pair laying out is not allowed.
    EXPECT_FALSE(level.MayLayOut());
    // 500 + 20, back to 500 - 50, forward keeps the smaller - 50.
    EXPECT_DOUBLE_EQ(level.GetPoints(), 400.0);
    // Stepping forward counts as an undo in the statistic too.
    EXPECT_EQ(fixture.Statistic(L"UNDOS"), 2.0);
}

// Mended: after a pair with an empty pharaoh's hand, letting it move names no stone, the
// level keeps playing, the hint shows nothing and the pharaoh passes.
TEST(PharaoLevel, LettingAnEmptyHandedPharaohMove)
{
    PharaoFixture fixture;
    fixture.description.pharaoStoneCount = 20;
    PharaoLevel& level = fixture.Make(kRow, 0);
    fixture.Unlock();
    fixture.Kinds(PharaoLevel::FIELD, {L"K", L"X1", L"X2", L"K"});
    fixture.Kinds(PharaoLevel::PLAYER, {L"X3", L"X4"});
    level.checkZüge();
    fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 0));
    fixture.Click(PharaoLevel::FIELD, fixture.In(PharaoLevel::FIELD, 3));
    ASSERT_EQ(level.GetMoveCount(), 1);
    // There is no stone to name, so both pointers are null and code that walks the moves has to
    // expect that.
    EXPECT_EQ(level.GetMoves()[0], Mahjongg::BaseLevel::Move(nullptr, nullptr));
    EXPECT_EQ(level.GetState(), LevelState::PLAYING);
    // The hint succeeds although there is no tile to blink.
    EXPECT_TRUE(level.Tipp());
    fixture.Settle();
    fixture.Click(PharaoLevel::NEXT_STONE, fixture.In(PharaoLevel::NEXT_STONE, 0));
    // The removed pair still counts among the 4, and no stone was added.
    EXPECT_EQ(level.GetArea(PharaoLevel::FIELD).size(), 4u);
    EXPECT_TRUE(level.MayLayOut());
    EXPECT_TRUE(level.IsInputLocked());
}

// Both open ends of a row score the same: the pharaoh's choice between them is random.
TEST(PharaoLevel, EqualScoresAreChosenAtRandom)
{
    std::set<float> chosen;
    // Stops as soon as both ends have been seen. The seeds are fixed, so a run gives the same
    // result each time with the same library.
    for (unsigned seed = 1; seed <= 16 && chosen.size() < 2; ++seed) {
        PharaoFixture fixture;
        fixture.description.pharaoStoneCount = 20;
        PharaoLevel& level = fixture.Make(Place(0, 0) + Tile(1, 0, 0, nullptr) + Tile(2, 0, 0, nullptr) +
                                          Tile(3, 0, 0, nullptr) + Place(4, 0));
        // Seeded after the level is built, so that numbers drawn during the deal do not come
        // between the seed and the pharaoh's choice.
        std::srand(seed);
        level.PharaoMove();
        chosen.insert(level.GetArea(PharaoLevel::FIELD).back()->GetFinalPose().x);
    }
    // The parentheses keep the comma between the values from splitting the macro's arguments.
    EXPECT_EQ(chosen, (std::set<float>{0.0f, 4.0f}));
}

} // namespace PharaoLevelTests
