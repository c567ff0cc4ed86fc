/*
 * Checks how a level turns the nodes of a board's XML into tiles and places, and what limits,
 * options and defaults apply on the way. Most tests build a Board from a text and, where needed, a
 * one-row picture; its constructor does all the reading, and the test then compares the tiles,
 * places, goal flag and per-kind counts left in it. The picture size test drives the fixture
 * itself because it needs several pixel rows. The last test calls the root value readers directly,
 * without a level.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/LevelTestData.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "support/LogLines.h"
#include "support/TextureFiles.h"

namespace {

using LevelTest::LevelFixture;
using Mahjongg::BaseLevel;
using Mahjongg::SteinTyp;
using TestSupport::Rgba;

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kYellow{255, 255, 0, 255};
constexpr Rgba kClear{255, 255, 255, 0};
// 252 / 255 is about 0.988, just under the 0.99 at which a pixel starts to count, so this white
// makes neither a tile nor a place.
constexpr Rgba kAlmost{255, 255, 255, 252};

// A board read by a test level, with the pictures "pic" (a row of the given pixels) in the
// texture list "list.tex".
struct Board {
    // Runs the whole read. The options are set before the level is made, and the picture files
    // exist before LoadBoard meets the text that names them. With an empty row no file is written,
    // so such a text must not refer to "list.tex".
    Board(const std::wstring& text, std::vector<Rgba> row = {}, bool normalOnly = false, bool ignoreBonus = false,
          bool makeEven = false)
    {
        if (!row.empty()) {
            files.WritePng(L"pic.png", static_cast<int>(row.size()), 1, [&row](int x, int) { return row[x]; });
            files.Write(L"list.tex",
                        CoreTest::ToBytes("<TEXTURES><TEXTUR2D NAME=\"pic\" FILE_NAME=\"pic.png\"/></TEXTURES>"));
        }
        fixture.description.normalStonesOnly = normalOnly;
        fixture.stones.options->GetSettings().ignoreBonus = ignoreBonus;
        level = fixture.MakeLevel();
        places = level->LoadBoard(TileTest::Parse(text), tiles, hasGoal, makeEven);
    }

    // One letter per tile in list order, with the role's number as index into the literal: 0 is N,
    // 1 is B, 2 is G and 3 is L. It holds only for roles 0 to 3. Places without a tile leave no
    // letter.
    std::string Roles() const
    {
        std::string roles;
        for (const auto& tile : tiles)
            roles += "NBGL"[tile->GetRole()];
        return roles;
    }

    // Members are destroyed from the bottom up: tiles and places go first, then the level, then
    // the fixture that made it, and the files last. Keep this order when adding members.
    TestSupport::TextureFiles files;
    LevelFixture fixture;
    std::unique_ptr<LevelTest::TestLevel> level;
    BaseLevel::Tiles tiles;
    BaseLevel::Places places;
    // Filled by LoadBoard through a reference; it starts false so that a board without goal tiles
    // has a defined value to compare.
    bool hasGoal = false;
};

// Pixel i of the row lies at x = 10 + i, y = 20 on layer 2.
constexpr const wchar_t* kPicture = L"<TEXTURE_FILE FILE_NAME=\"list.tex\"/>"
                                    L"<TEXTUR_MATRIX TEXTUR=\"pic\" POSITION=\"10 20\" EBENE=\"2\"/>";

TEST(Board, EntriesMakeTilesAndPlaces)
{
    struct {
        const char* name;
        std::wstring entries;
        std::vector<Rgba> row;
        bool normalOnly;
        bool ignoreBonus;
        // Drops a surplus tile together with its place: 145 cells end as 144 of both.
        bool makeEven;
        // Cells run column by column. In the 4 x 2 matrix the goal area covers columns 1 and 2
        // with both corners included, so the columns read NN, GG, GG, NN.
        std::string roles;
        // Exceeds the length of roles by the LEER entries. In the NORMAL_STONES_ONLY case the
        // matrix gives 2 and the GOAL tile 1, while the LEER tile and the LEER matrix, one cell
        // without ANZAHL, add a place each: 3 tiles, 5 places.
        std::size_t places;
        bool hasGoal;
    } cases[] = {
        {"alpha 0.99 makes nothing", kPicture, {kWhite, kAlmost, kClear}, false, false, false, "N", 1, false},
        {"a black pixel is a place only", kPicture, {kBlack, kWhite}, false, false, false, "N", 2, false},
        {"blue and yellow pixels", kPicture, {kBlue, kYellow, kWhite}, false, false, false, "BGN", 3, true},
        {"blue with IGNORE_BONUS", kPicture, {kBlue, kYellow}, false, true, false, "NG", 2, true},
        {"pixels with NORMAL_STONES_ONLY", kPicture, {kBlue, kYellow, kBlack}, true, false, false, "NN", 3, false},
        {"matrix 4 x 2 with a goal area",
         L"<MATRIX ANZAHL=\"4 2\"><TYP_AREA TYP=\"GOAL\" TL=\"1 0\" RB=\"2 1\"/></MATRIX>", {}, false, false, false,
         "NNGGGGNN", 8, true},
        {"the later area decides",
         L"<MATRIX ANZAHL=\"3 1\"><TYP_AREA TYP=\"BONUS\" TL=\"0 0\" RB=\"1 0\"/>"
         L"<TYP_AREA TYP=\"GOAL\" TL=\"1 0\" RB=\"2 0\"/></MATRIX>",
         {}, false, false, false, "BGG", 3, true},
        {"an area reaches the whole count by default",
         L"<MATRIX ANZAHL=\"2 2\" TYP=\"BONUS\"><TYP_AREA TYP=\"NORMAL\" TL=\"1 1\"/></MATRIX>", {}, false, false,
         false, "BBBN", 4, false},
        {"NORMAL_STONES_ONLY",
         L"<MATRIX ANZAHL=\"2 1\" TYP=\"GOAL\"><TYP_AREA TYP=\"BONUS\"/></MATRIX>"
         L"<STEIN TYP=\"GOAL\"/><STEIN TYP=\"LEER\"/><MATRIX TYP=\"LEER\"/>",
         {}, true, false, false, "NNN", 5, false},
        {"IGNORE_BONUS", L"<STEIN TYP=\"BONUS\"/><MATRIX TYP=\"1\"/><MATRIX><TYP_AREA TYP=\"BONUS\"/></MATRIX>", {},
         false, true, false, "NNN", 3, false},
        {"unknown role text is NORMAL", L"<STEIN TYP=\"SPECIAL\"/><STEIN TYP=\"END\"/><STEIN TYP=\"2\"/>", {}, false,
         false, false, "NNG", 3, true},
        {"counts below 1 make no cells", L"<MATRIX ANZAHL=\"0 5\"/><MATRIX ANZAHL=\"3 -2\"/><MATRIX ANZAHL=\"x\"/>", {},
         false, false, false, "", 0, false},
        {"145 tiles made even", L"<MATRIX ANZAHL=\"145 1\"/>", {}, false, false, true, std::string(144, 'N'), 144,
         false},
        {"an even board stays", L"<MATRIX ANZAHL=\"4 1\"/>", {}, false, false, true, "NNNN", 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Board board(L"<BOARD>" + c.entries + L"</BOARD>", c.row, c.normalOnly, c.ignoreBonus, c.makeEven);
        EXPECT_EQ(board.Roles(), c.roles);
        EXPECT_EQ(board.places.size(), c.places);
        EXPECT_EQ(board.hasGoal, c.hasGoal);
        // The counts cover places, not tiles, as LEER entries are counted too. After an entry is
        // dropped to make the board even, the sum must have gone down with it.
        std::int32_t counted = 0;
        for (const std::int32_t count : board.fixture.description.stonesPerTyp)
            counted += count;
        EXPECT_EQ(counted, static_cast<std::int32_t>(c.places));
        // The texture manager lent to the reader went back.
        EXPECT_EQ(board.fixture.stones.renderer.TextureManagerCount(), 1u);
    }
}

TEST(Board, PositionsLayersAndNumbers)
{
    // The text names the rectangle first and the picture last, the reverse of the expected order,
    // so the result can't come from plain document order.
    const Board board(LR"(<BOARD><MATRIX POSITION="5 6" EBENE="1" ANZAHL="1 2"/>
        <STEIN POSITION="3" EBENE="4"/>)" + std::wstring(kPicture) + L"</BOARD>",
                      {kBlack, kWhite});
    // Pictures first, then single tiles, then rectangles; numbered by the tile list's size.
    struct {
        // The white pixel has index 1, hence x = 11, yet it is STEIN_0 because the black pixel
        // before it adds no tile. POSITION="3" gives only x and leaves y at 0.
        float x, y, ebene;
        const wchar_t* name;
    } expected[] = {{11, 20, 2, L"STEIN_0"}, {3, 0, 4, L"STEIN_1"}, {5, 6, 1, L"STEIN_2"}, {5, 7, 1, L"STEIN_3"}};
    ASSERT_EQ(board.tiles.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Mahjongg::PosRotEbene& pose = board.tiles[i]->GetPose();
        EXPECT_EQ(pose.x, expected[i].x);
        EXPECT_EQ(pose.y, expected[i].y);
        EXPECT_EQ(pose.ebene, expected[i].ebene);
        EXPECT_EQ(board.tiles[i]->GetName(), expected[i].name);
    }
    // The black pixel's place comes first, where its tile would have been.
    ASSERT_EQ(board.places.size(), 5u);
    EXPECT_EQ(board.places[0]->GetPose().x, 10.0f);
    EXPECT_EQ(board.places[0]->GetPose().y, 20.0f);
    // A LEER place counts as occupied although no tile was made for it.
    EXPECT_TRUE(board.places[0]->IsOccupied());
    EXPECT_EQ(board.fixture.description.stonesPerTyp[SteinTyp::LEER], 1);
}

TEST(Board, FixedKindsByNameAndIndex)
{
    // The index wins over the name when both are given: ONE with index 0 becomes K. An unknown
    // name or an index outside the set, here 3 and -1, still makes a tile, but one with no fixed
    // kind.
    const Board board(LR"(<BOARD><STEIN STEIN_NAME="ONE"/><STEIN STEIN="2"/><STEIN STEIN_NAME="ONE" STEIN="0"/>
        <STEIN STEIN_NAME="NOPE"/><STEIN STEIN="3"/><STEIN STEIN="-1"/></BOARD>)");
    std::vector<std::wstring> kinds;
    for (const auto& tile : board.tiles)
        kinds.push_back(tile->GetTypName());
    EXPECT_EQ(kinds, (std::vector<std::wstring>{L"ONE", L"TWO", L"K", L"", L"", L""}));
}

TEST(Board, PicturesAreScannedAtTheirOwnWidthAndHeight)
{
    // Neither picture is square, so a scan that swapped width and height or used one of them twice
    // would miss pixels or the last position.
    struct {
        const char* name;
        int width;
        int height;
    } cases[] = {{"wider than high", 5, 2}, {"higher than wide", 2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TextureFiles files;
        files.WritePng(L"wide.png", c.width, c.height, [](int, int) { return kWhite; });
        files.Write(L"list.tex",
                    CoreTest::ToBytes("<TEXTURES><TEXTUR2D NAME=\"wide\" FILE_NAME=\"wide.png\"/></TEXTURES>"));
        LevelFixture fixture;
        const auto level = fixture.MakeLevel();
        BaseLevel::Tiles tiles;
        bool hasGoal = false;
        // The entries with an unknown texture and with none at all must add nothing; the tile
        // count below covers the one valid picture alone.
        level->LoadBoard(TileTest::Parse(L"<B><TEXTURE_FILE FILE_NAME=\"list.tex\"/><TEXTUR_MATRIX TEXTUR=\"wide\"/>"
                                         L"<TEXTUR_MATRIX TEXTUR=\"missing\"/><TEXTUR_MATRIX/></B>"),
                         tiles, hasGoal, false);
        ASSERT_EQ(tiles.size(), static_cast<std::size_t>(c.width * c.height));
        // x outer, y inner; the last tile sits on the picture's last pixel.
        EXPECT_EQ(tiles[1]->GetPose().x, c.height > 1 ? 0.0f : 1.0f);
        // For 5 x 2 the last tile is at (4, 1), for 2 x 5 at (1, 4).
        EXPECT_EQ(tiles.back()->GetPose().x, static_cast<float>(c.width - 1));
        EXPECT_EQ(tiles.back()->GetPose().y, static_cast<float>(c.height - 1));
    }
}

TEST(Board, EntriesBeyondTheLimitAreSkippedAndLogged)
{
    // Must exist before the board is read, as the message is written during the constructor of
    // Board.
    Engine::LogCapture capture;
    const Board board(L"<BOARD><MATRIX ANZAHL=\"100 100\"/><STEIN/></BOARD>");
    EXPECT_EQ(board.tiles.size(), BaseLevel::kMaxBoardEntries);
    // The single tile is read before the rectangles.
    EXPECT_EQ(board.tiles[1]->GetPose().x, 0.0f);
    const std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    ASSERT_FALSE(messages.empty());
    // 100 * 100 cells and the single tile are 10001 entries; less the 4096 kept, 5905 are skipped.
    EXPECT_EQ(messages.back(), L"Mahjongg::BaseLevel::LoadBoard: 5905 entries beyond the first 4096 skipped");

    // A count beyond any measure costs no loop over it.
    const Board huge(L"<BOARD><MATRIX ANZAHL=\"1e30 1e30\"/></BOARD>");
    EXPECT_EQ(huge.tiles.size(), BaseLevel::kMaxBoardEntries);
}

TEST(Board, RootValues)
{
    // A SIZE_FREE child with a VALUE overrides the root's attribute, and one without it leaves the
    // attribute in force. With neither, 1.25 applies. A missing DIFF_STONE_COUNT reads as the
    // largest 32-bit value. The distances are exact in binary, so they can be compared with
    // EXPECT_EQ.
    struct {
        const wchar_t* root;
        float freeDistance;
        std::uint32_t diffStoneCount;
    } cases[] = {
        {L"<B/>", 1.25f, 4294967295u},
        {L"<B SIZE_FREE=\"1.5\" DIFF_STONE_COUNT=\"12\"/>", 1.5f, 12u},
        {L"<B SIZE_FREE=\"1.5\"><SIZE_FREE VALUE=\"2\" OTHER=\"3\"/></B>", 2.0f, 4294967295u},
        {L"<B SIZE_FREE=\"1.5\"><SIZE_FREE/></B>", 1.5f, 4294967295u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.root));
        const Engine::XML::Node root = TileTest::Parse(c.root);
        EXPECT_EQ(BaseLevel::ReadFreeDistance(root), c.freeDistance);
        EXPECT_EQ(BaseLevel::ReadDiffStoneCount(root), c.diffStoneCount);
    }
}

} // namespace
