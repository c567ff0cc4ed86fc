// Boards drawn off screen by the game on llvmpipe: level previews, the tile-set preview and the
// in-game screenshot, in a child process with the bundled content and a started engine.
#include "mahjongg/shell/MahjonggGame.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcess.h"
#include "BoardFaces.h"
#include "ProgramRun.h"
#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/LoopChanges.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITextures.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayMode.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FileSystemType.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/MyEngineInitParams.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/LevelStarter.h"
#include "mahjongg/shell/MahjonggLevelCategories.h"
#include "mahjongg/shell/NewProfil.h"
#include "misc/ProfilManager.h"
#include "mahjongg/shell/StonesManager.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "platform/kernel/Clock.h"
#include "support/LogLines.h"

namespace PreviewsTests {

using Engine::MyEngine;
using Mahjongg::MahjonggGame;
using Mahjongg::MahjonggLevelCategories;

// The game's content with the preview screen, and a category file whose only level is a board
// of four free tiles in a row; further boards "Boards\<name>.brd" for other levels.
void PrepareContent(const TestSupport::TempFolder& folder)
{
    // A list of its own, so adding the preview files leaves the shared content list unchanged for
    // the other tests.
    std::vector<const char*> content = ProgramRun::kGameContent;
    content.insert(content.end(), {"menu_previews.mnu", "texte_previews.lng", "StonePreview.cfg"});
    ProgramRun::CopyContent(folder, content);
    // Written after the copy, so this text stays even if the copied content has a file at the same
    // path.
    folder.Write("level/categories.cat",
                 "<CATEGORIES><CATEGORIES_NORMAL SAVE_NAME=\"LEVEL_CATEGORIES_NORMAL\">"
                 "<CATEGORY_NORMAL NAME=\"ONLY\" DEFAULT_UNLOCKED=\"1\" VAR_NAME=\"LEVEL\">"
                 "<LEVEL NAME=\"FOUR\" TYPE=\"NORMAL\" LEVEL_FILE=\"Boards\\four.brd\"/>"
                 "</CATEGORY_NORMAL></CATEGORIES_NORMAL></CATEGORIES>");
    ProgramRun::WriteFourTileBoard(folder, ProgramRun::kFourTileKinds);
    // Two tiles, each board a gap of its own width apart: six boards of different text.
    for (int gap = 1; gap <= 6; ++gap)
        folder.Write("Boards/pair" + std::to_string(gap) + ".brd",
                     "<BOARD><STEIN POSITION=\"0 0\" EBENE=\"0\"/><STEIN POSITION=\"" + std::to_string(2 + 2 * gap) +
                         " 0\" EBENE=\"0\"/></BOARD>");
}

// Turns the XML text of one LEVEL element into a level item without going through the category
// file, so a test can name any board and attribute. A text that does not parse marks the test
// failed but still returns an item, made from whatever the node then holds.
std::shared_ptr<MahjonggLevelCategories> LevelItem(const std::wstring& level)
{
    Engine::XML::Node node;
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, level));
    return std::make_shared<MahjonggLevelCategories>(node, nullptr, L"");
}

// Follows the first part of the first frame and gives null at each step that is missing. The frame
// holds its texture weakly, so lock() also gives null once the texture is gone, and a caller that
// keeps the result keeps the texture alive.
std::shared_ptr<Engine::Texture2D> TextureOf(const std::shared_ptr<Engine::Animation2D>& animation)
{
    if (!animation || animation->GetFrames().empty() || animation->GetFrames().front().parts.empty())
        return nullptr;
    return animation->GetFrames().front().parts.front().texture.lock();
}

// Four bytes a pixel, row after row without padding; CountFaces and IsTransparentBlack rely on
// this. After a failed read the bytes are empty and both sizes are 0.
struct Pixels {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
};

// A failed read is not reported here: the empty result counts no faces, so the callers' checks on
// size or face count fail instead.
Pixels Read(Engine::Texture2D& texture)
{
    Pixels pixels;
    std::shared_ptr<Engine::FileBuffer> data;
    // Only the used rectangle is read, so width and height are those of the picture even where the
    // texture is larger.
    const Engine::Texture2D::Rect& rect = texture.GetUsedRect();
    if (!texture.GetPixelData(data, rect) || !data)
        return pixels;
    pixels.width = rect.GetWidth();
    pixels.height = rect.GetHeight();
    // The bytes are copied because the file buffer is released when this function returns.
    pixels.rgba.assign(data->GetData(), data->GetData() + data->GetSize());
    return pixels;
}

// Light, opaque pixels: the tiles' faces.
int CountFaces(const Pixels& pixels)
{
    int count = 0;
    // Written as i + 3 < size because size - 3 would wrap around to a huge number for an empty
    // picture.
    for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
        const std::uint8_t* p = &pixels.rgba[i];
        // The darkest of the three colours decides, so a strongly coloured pixel does not count:
        // (180, 175, 171) with alpha 255 is a face pixel, while (255, 255, 120) is not.
        count += std::min({p[0], p[1], p[2]}) > 170 && p[3] > 200 ? 1 : 0;
    }
    return count;
}

// The point must lie inside the picture, as there is no range check. In a picture of 320 x 240,
// (319, 239) gives (239 * 320 + 319) * 4 = 307196, the start of the last four of 307200 bytes.
bool IsTransparentBlack(const Pixels& pixels, int x, int y)
{
    const std::uint8_t* p = &pixels.rgba[(static_cast<std::size_t>(y) * pixels.width + x) * 4];
    return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
}

// The game loaded in the child, its first screen shown; the save folder is written through
// the native file system, as the program's is.
template <class Checks>
void WithGame(Checks checks, const ProgramRun::Prepare& prepare = nullptr)
{
    // The folder is filled completely before the engine starts, since the engine and the game read
    // their files from it while loading.
    TestSupport::TempFolder folder;
    PrepareContent(folder);
    // Runs after the bundled content is in place, so a test can change a copied file, as the
    // window size test does with "gui/previews.gui".
    if (prepare)
        prepare(folder);
    EngineProcess::OnStartedEngine(folder, [&checks, &folder](MyEngine& engine) {
        // Added before the game is made, so the save folder can already be reached while the game
        // is being constructed.
        engine.AddSaveFolderFileSystem(Engine::FileSystemType::NATIVE, Engine::MyEngineInitParams().saveFolderFileSystemPriority);
        // The game is local to this callback, so it is destroyed while the engine it uses still
        // exists.
        MahjonggGame game(false);
        checks(engine, game, folder);
    });
}

TEST(Previews, ALevelPreviewShowsTheTilesOnTransparentBlackAtThePrefabsSizeAndIsDrawnOnce)
{
    WithGame([](MyEngine&, MahjonggGame& game, const TestSupport::TempFolder&) {
        // Set to true beforehand, so that the last check notices a preview that switches the
        // option off and does not restore it.
        game.GetOptions()->GetSettings().showNotMoveable = true;
        const auto four = LevelItem(L"<LEVEL LEVEL_FILE=\"Boards\\four.brd\"/>");
        const auto first = game.GetLevelPreview(four, L"CLASSIC");
        const std::shared_ptr<Engine::Texture2D> texture = TextureOf(first);
        ASSERT_NE(texture, nullptr);
        const Pixels pixels = Read(*texture);
        EXPECT_EQ(pixels.width, 320);
        EXPECT_EQ(pixels.height, 240);
        // Stops the test on a wrong size, because the point checks below index into the bytes
        // without a range check.
        ASSERT_EQ(pixels.rgba.size(), 320u * 240u * 4u);
        for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}, {160, 5}})
            EXPECT_TRUE(IsTransparentBlack(pixels, x, y)) << x << ", " << y;
        EXPECT_GT(CountFaces(pixels), 1000) << "the four tiles' faces";

        // Asked again: the same texture from the cache, under the item's preview name.
        EXPECT_EQ(TextureOf(game.GetLevelPreview(four, L"CLASSIC")), texture);
        // One name after two requests: the second one found the cached entry and added none.
        EXPECT_EQ(game.GetPreviewNames(), std::vector<std::wstring>{four->GetPreviewFileName(L"CLASSIC")});
        // The preview recorded nothing into the item and left the options as they were.
        EXPECT_EQ(four->GetDescription().stoneCount, 0);
        EXPECT_TRUE(game.GetOptions()->GetSettings().showNotMoveable);
    });
}

// The dragon's and the pharaoh's levels are built for their previews as for play: the pharaoh's
// areas in windows copied from their template into the preview's board window.
TEST(Previews, TheDragonsAndThePharaohsLevelsGivePreviewsWithTheirTiles)
{
    WithGame([](MyEngine&, MahjonggGame& game, const TestSupport::TempFolder&) {
        const struct {
            const char* kind;
            const wchar_t* level;
        } cases[] = {
            {"dragon", L"<LEVEL TYPE=\"DRAGON\" LEVEL_FILE=\"Boards\\meadow.brd\" DRAGON_SPEED=\"0.02\"/>"},
            {"pharaoh", L"<LEVEL TYPE=\"PHARAO\" LEVEL_FILE=\"Boards\\pharao_field_small.brd\" PHARAO_STONE_COUNT=\"-1\"/>"},
        };
        // Each kind goes through the same two checks: a texture exists at all, and enough light
        // pixels are on it. An empty board window would pass the first but not the second.
        for (const auto& row : cases) {
            SCOPED_TRACE(row.kind);
            const std::shared_ptr<Engine::Texture2D> texture = TextureOf(game.GetLevelPreview(LevelItem(row.level), L"CLASSIC"));
            ASSERT_NE(texture, nullptr);
            EXPECT_GT(CountFaces(Read(*texture)), 1000) << "the tiles' faces";
        }
    });
}

TEST(Previews, SixLevelPreviewsDropTheFirstDrawnWhichIsDrawnAgainWhenAskedFor)
{
    WithGame([](MyEngine&, MahjonggGame& game, const TestSupport::TempFolder&) {
        // Items and textures are both kept for the whole test: the items to ask for the same
        // preview again, the textures so that comparing their addresses stays meaningful.
        std::vector<std::shared_ptr<MahjonggLevelCategories>> items;
        std::vector<std::shared_ptr<Engine::Texture2D>> textures;
        for (int gap = 1; gap <= 6; ++gap) {
            // The boards differ only in the second tile's place, 4 for "pair1" up to 14 for
            // "pair6", so each item needs a preview of its own.
            items.push_back(LevelItem(L"<LEVEL LEVEL_FILE=\"Boards\\pair" + std::to_wstring(gap) + L".brd\"/>"));
            textures.push_back(TextureOf(game.GetLevelPreview(items.back(), L"CLASSIC")));
            ASSERT_NE(textures.back(), nullptr) << gap;
        }
        // Five of the six previews remain, the newest in front. With the items numbered from 0,
        // item 5 leads and item 0 is gone.
        std::vector<std::wstring> names = game.GetPreviewNames();
        ASSERT_EQ(names.size(), 5u);
        EXPECT_EQ(names.front(), items[5]->GetPreviewFileName(L"CLASSIC"));
        EXPECT_EQ(std::count(names.begin(), names.end(), items[0]->GetPreviewFileName(L"CLASSIC")), 0);

        // Item 0 is no longer in the cache, so this draws it anew, puts it in front and pushes out
        // item 1, which is now the oldest.
        const std::shared_ptr<Engine::Texture2D> again = TextureOf(game.GetLevelPreview(items[0], L"CLASSIC"));
        ASSERT_NE(again, nullptr);
        // The list above still holds the dropped texture, so the new one cannot have been given
        // the same address by chance.
        EXPECT_NE(again, textures[0]);
        names = game.GetPreviewNames();
        EXPECT_EQ(names.front(), items[0]->GetPreviewFileName(L"CLASSIC"));
        EXPECT_EQ(std::count(names.begin(), names.end(), items[1]->GetPreviewFileName(L"CLASSIC")), 0);
    });
}

// The picture on the preview window's background layer.
std::shared_ptr<Engine::Texture2D> ShownTileSetPreview(MyEngine& engine)
{
    // Null stands for two cases, a window that is not found and a background layer without a
    // picture.
    const auto window = engine.GetGUISystem()->FindWindow(L"V_VORSCHAU");
    if (!window)
        return nullptr;
    const auto& layer = window->GetActualState().Layer(Engine::GUIAnimKind::BACKGROUND);
    // Takes the first animation without asking how many there are, so the layer must have at least
    // one entry, which may be null.
    return TextureOf(layer.GetAnimations(0)[0]);
}

TEST(Previews, ThePreviewScreenShowsTheTileSetAndDrawsItAgainAfterADisplayModeChange)
{
    WithGame([](MyEngine& engine, MahjonggGame& game, const TestSupport::TempFolder&) {
        ASSERT_NE(game.GetMenuManager(), nullptr);
        // Without a player no tile set is chosen, and the window stays as it is.
        game.ShowTileSetPreview();
        EXPECT_EQ(ShownTileSetPreview(engine), nullptr);
        // Storing the player is what gives the game a selected tile set; the steps below need one
        // before the screen is opened.
        ASSERT_TRUE(Mahjongg::NewProfil::Store(*game.GetProfilManager(), L"ANNA"));
        ASSERT_NE(game.GetStones()->GetSelected(), nullptr);
        game.GetMenuManager()->SetActiveMenu(L"VORSCHAU", 0.0);
        // The test runs the update step itself. After this one step the opened window shows the
        // picture.
        game.onUpdate(engine.GetUpdateTimer());
        const std::shared_ptr<Engine::Texture2D> shown = ShownTileSetPreview(engine);
        ASSERT_NE(shown, nullptr);
        // The texture carries the tile set's name, which tells that the preview belongs to the set
        // selected for the new player.
        EXPECT_EQ(shown->GetName(), L"CLASSIC");
        const Pixels pixels = Read(*shown);
        EXPECT_EQ(pixels.width, 480);
        EXPECT_EQ(pixels.height, 240);
        EXPECT_GT(CountFaces(pixels), 1000) << "the faces of the preview board's tiles";
        // Held while the tile set stays.
        EXPECT_EQ(TextureOf(game.GetTileSetPreview(L"CLASSIC")), shown);

        // A level preview is put into the cache first, so that the empty name list after the mode
        // change shows that something was really dropped.
        const auto four = LevelItem(L"<LEVEL LEVEL_FILE=\"Boards\\four.brd\"/>");
        ASSERT_NE(game.GetLevelPreview(four, L"CLASSIC"), nullptr);
        // Emitting the signal takes the place of a real mode change. The name list is checked
        // before the next update, so the cache has to be emptied by the signal itself.
        engine.GetDisplay()->ModeChangedSignal.emit(Engine::DisplayModeFullscreen());
        EXPECT_TRUE(game.GetPreviewNames().empty());
        // The next frame draws it anew.
        game.onUpdate(engine.GetUpdateTimer());
        const std::shared_ptr<Engine::Texture2D> redrawn = ShownTileSetPreview(engine);
        ASSERT_NE(redrawn, nullptr);
        // The old texture is still held by this test, so a different address means a picture drawn
        // anew, not the old one put back.
        EXPECT_NE(redrawn, shown);
        EXPECT_GT(CountFaces(Read(*redrawn)), 1000);
    });
}

// Takes plain int values and narrows them to the 16-bit fields, so the calls need no casts. Fields
// not set here keep their defaults.
Platform::LocalTime At(int year, int month, int day, int hour, int minute, int second)
{
    Platform::LocalTime time;
    time.year = static_cast<std::uint16_t>(year);
    time.month = static_cast<std::uint16_t>(month);
    time.day = static_cast<std::uint16_t>(day);
    time.hour = static_cast<std::uint16_t>(hour);
    time.minute = static_cast<std::uint16_t>(minute);
    time.second = static_cast<std::uint16_t>(second);
    return time;
}

TEST(Previews, AnInGameScreenshotIsAPngOfTheBoardWindowNamedAfterTheLocalTime)
{
    // Numbers are written without leading zeros: 3 February 2025, 09:05:07 becomes
    // "2025.2.3_9.5.7".
    EXPECT_EQ(MahjonggGame::IngameScreenshotName(At(2025, 2, 3, 9, 5, 7)), L"Screenshot_Ingame_2025.2.3_9.5.7.png");
    EXPECT_EQ(MahjonggGame::IngameScreenshotName(At(2031, 12, 24, 23, 59, 30)), L"Screenshot_Ingame_2031.12.24_23.59.30.png");

    WithGame([](MyEngine&, MahjonggGame& game, const TestSupport::TempFolder& folder) {
        EXPECT_FALSE(game.TakeIngameScreenshot()) << "no board before a level runs";
        game.GetMenuManager()->SetActiveMenu(L"INGAME", 0.0);
        ASSERT_TRUE(game.StartLevel(LevelItem(L"<LEVEL LEVEL_FILE=\"Boards\\four.brd\"/>")));
        ASSERT_TRUE(game.GetLevelStarter() && game.GetLevelStarter()->GetLevel());
        // The tiles at their places.
        bool settle = true;
        game.GetLevelStarter()->GetLevel()->SkipAnimations(settle);
        const auto board = game.GetLevelStarter()->GetBoardWindow();
        // The window's bounds are taken before the shot; the picture must have this width and
        // height, with fractions of a pixel cut off.
        const Engine::RECTANGLE<float> bounds = board->GetQuad().GetBoundingRect();

        // The fixed time makes the file name predictable. The clock lives to the end of these
        // checks, so it covers both the request and the deferred step that writes the file.
        Platform::FakeClock clock;
        clock.SetLocalTime(At(2025, 2, 3, 9, 5, 7));
        const std::filesystem::path file =
            folder.Path() / "data" / "Verdalune Mahjong" / "Screenshot_Ingame_2025.2.3_9.5.7.png";
        // With the loops on workers the key's step hands it to the next update step.
        Engine::LoopChanges::SetDeferred(true);
        // True here means that the request was accepted, not that the file exists: it appears only
        // when the pending changes are applied below.
        EXPECT_TRUE(game.TakeIngameScreenshot());
        EXPECT_FALSE(std::filesystem::exists(file));
        Engine::LoopChanges::Update().ApplyPending();
        // The switch is shared by the whole process, so it is set back before the next ASSERT,
        // which could leave the function early.
        Engine::LoopChanges::SetDeferred(false);
        ASSERT_TRUE(std::filesystem::exists(file));
        const ProgramRun::Screenshot shot = ProgramRun::DecodeScreenshot(folder, file);
        EXPECT_EQ(shot.width, static_cast<int>(bounds.R - bounds.L));
        EXPECT_EQ(shot.height, static_cast<int>(bounds.B - bounds.T));
        // Counts over the whole picture with the same brightness limit as CountFaces, but without
        // looking at alpha.
        EXPECT_GT(shot.Count(0, 0, shot.width, shot.height,
                             [](const ProgramRun::Pixel& p) { return std::min({p.r, p.g, p.b}) > 170; }),
                  1000)
            << "the four tiles' faces";
    });
}

TEST(Previews, ALevelThatCannotBeBuiltGivesNoPreviewAndAnErrorNamingItsBoard)
{
    WithGame([](MyEngine& engine, MahjonggGame& game, const TestSupport::TempFolder& folder) {
        // Not boards; a dragon that finds no tile for its first segment.
        folder.Write("Boards/broken.brd", "<BOARD><STEIN POSITION=");
        folder.Write("Boards/empty.brd", "<BOARD/>");
        // Overwritten while the game is already running. The preview still fails on it, so the
        // board is read when the preview is asked for, not when the game loads.
        folder.Write("StonePreview.cfg", "<BOARD><STEIN");
        // An empty level text selects the tile-set preview; the others are built into level items.
        // The board is the name expected in the error line.
        const struct {
            const char* name;
            std::wstring level;
            std::wstring board;
        } cases[] = {
            {"a broken tile-set preview board", L"", L"StonePreview.cfg"},
            {"a broken board", L"<LEVEL LEVEL_FILE=\"Boards\\broken.brd\"/>", L"Boards\\broken.brd"},
            {"a level that throws", L"<LEVEL TYPE=\"DRAGON\" LEVEL_FILE=\"Boards\\empty.brd\"/>",
             L"Boards\\empty.brd"},
        };
        // This option and the orientation are noted before the failures, so that each case can
        // check that a preview given up halfway puts both back.
        game.GetOptions()->GetSettings().showNotMoveable = true;
        const Engine::DisplayOrientation::Enumeration orientation = engine.GetDisplay()->GetOrientation();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A new capture for each case, so an error line from an earlier case cannot satisfy a
            // later one.
            Engine::LogCapture capture;
            const bool tileSet = c.level.empty();
            EXPECT_EQ(tileSet ? game.GetTileSetPreview(L"CLASSIC") : game.GetLevelPreview(LevelItem(c.level), L"CLASSIC"),
                      nullptr);
            // The line has to begin with method and board, for example
            // Mahjongg::MahjonggGame::GetLevelPreview "Boards\broken.brd"; the text after that is
            // left open.
            const std::wstring method = tileSet ? L"GetTileSetPreview" : L"GetLevelPreview";
            bool named = false;
            for (const std::wstring& line : TestSupport::LogMessages(capture))
                named = named || line.starts_with(L"Mahjongg::MahjonggGame::" + method + L" \"" + c.board + L"\"");
            EXPECT_TRUE(named);
            // A failed preview must not leave an entry behind, or later requests would get the
            // failure from the cache.
            EXPECT_TRUE(game.GetPreviewNames().empty());
            EXPECT_TRUE(game.GetOptions()->GetSettings().showNotMoveable);
            EXPECT_EQ(engine.GetDisplay()->GetOrientation(), orientation);
        }
        // Nothing was left held: a good level draws after them.
        EXPECT_NE(game.GetLevelPreview(LevelItem(L"<LEVEL LEVEL_FILE=\"Boards\\four.brd\"/>"), L"CLASSIC"), nullptr);
    });
}

TEST(Previews, APreviewWindowBelowAPixelOrBeyondTheTextureLimitGivesNoPreview)
{
    // Less than one pixel wide, no height at all, and far wider than a texture can be.
    for (const char* size : {"R=\"0.5\" B=\"240\"", "R=\"320\" B=\"0\"", "R=\"100000\" B=\"240\""}) {
        SCOPED_TRACE(size);
        const auto resize = [size](const TestSupport::TempFolder& folder) {
            // Changes the first window in the file with exactly this size text, which must be the
            // level preview's.
            std::string gui = folder.Read("gui/previews.gui");
            const std::string from = "R=\"320\" B=\"240\"";
            const std::size_t at = gui.find(from);
            // Without this check a changed size in the bundled file would leave the window as it
            // is. The ASSERT leaves only this lambda, so the game still starts, but the test is
            // marked as failed.
            ASSERT_NE(at, std::string::npos);
            gui.replace(at, from.size(), size);
            folder.Write("gui/previews.gui", gui);
        };
        // Each size needs a game of its own, because the window is made from the gui file during
        // loading.
        WithGame(
            [](MyEngine&, MahjonggGame& game, const TestSupport::TempFolder&) {
                EXPECT_EQ(game.GetLevelPreview(LevelItem(L"<LEVEL LEVEL_FILE=\"Boards\\four.brd\"/>"), L"CLASSIC"),
                          nullptr);
                EXPECT_TRUE(game.GetPreviewNames().empty());
            },
            resize);
    }
}

} // namespace PreviewsTests

namespace PreviewsProgramTests {

// Relative to the test's folder; the in-game screenshot is expected in the same place.
const std::filesystem::path kSaveFolder = std::filesystem::path("data") / "Verdalune Mahjong";

// The bundled menus with the preview screen, opened on the screen given for Anna, who chose no tile set (the
// catalog's default is selected for her).
void PrepareScreen(const TestSupport::TempFolder& folder, const char* firstScreen)
{
    std::vector<const char*> content = ProgramRun::kGameContent;
    content.insert(content.end(), {"menu_previews.mnu", "texte_previews.lng", "StonePreview.cfg"});
    ProgramRun::CopyContent(folder, content);
    // This file defines no menu of its own; it only names the screen to open first, so a test
    // reaches its screen without clicking through the others.
    folder.Write("menu_previews_open.mnu", std::string("<MENUS ACTIVE_MENU=\"") + firstScreen + "\"/>");
    // A stored and active player keeps the start from asking for a new name, and with the
    // tutorials off no tutorial should cover the screen under test.
    folder.Write((kSaveFolder / "profile.prf").string(),
                 R"(<PROFILMANAGER><PROFIL><NAME>"|Anna|"</NAME><VALUE NAME="SHOW_TUTORIALS" VALUE="0"/></PROFIL>)"
                 R"(<ACTIVE_PROFIL>"|Anna|"</ACTIVE_PROFIL></PROFILMANAGER>)");
}

// Runs of columns with face pixels between the rows; a face's dark strokes may cut a column,
// so gaps narrower than a tile's quarter do not part two tiles.
int CountTiles(const ProgramRun::Screenshot& shot, int top, int bottom)
{
    // In columns of the screenshot. It has to stay below the space between two neighbouring tiles,
    // or they would be counted as one.
    constexpr int kSmallGap = 12;
    int tiles = 0;
    // Starts as a full gap, so a face that begins in the very first column counts as a tile.
    int gap = kSmallGap;
    for (int x = 0; x < shot.width; ++x) {
        // Looks at a strip one pixel wide; a single face pixel between the two rows is enough.
        const bool face = shot.Count(x, top, x + 1, bottom, BoardFaces::IsFace) > 0;
        // Faces in columns 10 to 40 and 49 to 60 are one tile, as only 8 columns lie between them;
        // were the second run to start at column 53, the 12 empty columns would make it a second
        // tile.
        if (face && gap >= kSmallGap)
            ++tiles;
        gap = face ? 0 : gap + 1;
    }
    return tiles;
}

TEST(Program, ThePreviewScreenShowsTheSixTilesOfThePreviewBoardInBothLoopModes)
{
    ProgramRun::StepScript script(ProgramRun::kStarted + ProgramRun::Wait("WINDOW V_VORSCHAU"));
    // The screen blends in.
    script.Pause(600);
    script.Screenshot();
    script.Close();
    const auto prepare = [](const TestSupport::TempFolder& folder) { PrepareScreen(folder, "VORSCHAU"); };
    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 60 * ProgramRun::kTimeScale, prepare)) {
        SCOPED_TRACE(run.name);
        ASSERT_EQ(run.exitValue, 0) << run.folder->Read("program.out");
        // Ends the test when no picture was taken, since front() on an empty list is undefined.
        ASSERT_EQ(run.shots.size(), 1u) << run.folder->Read("Logs/log.log");
        const ProgramRun::Screenshot& shot = run.shots.front();
        // "V_VORSCHAU" lies between 30 % and 85 % of the screen's height.
        EXPECT_EQ(CountTiles(shot, static_cast<int>(shot.height * 0.3), static_cast<int>(shot.height * 0.85)), 6)
            << run.folder->Read("Logs/MahjonggGame.log");
    }
}

// The options' "Preview" button opens the preview screen on the chosen tile set; its "Back"
// button returns to the options.
TEST(Program, TheOptionsPreviewButtonOpensThePreviewScreenWhoseBackButtonReturns)
{
    // On a screen of 1024 x 768: the options' preview button beside the tile-set choice, the
    // preview screen's back button below the picture.
    constexpr double kPreviewX = 823, kPreviewY = 465;
    constexpr double kBackX = 512, kBackY = 684;
    // The options are the first screen here, so their preview button appearing means that the
    // click below can find it.
    ProgramRun::StepScript script(ProgramRun::kStarted + ProgramRun::Wait("WINDOW O_PREVIEW"));
    script.Pause(600);
    script.Move(kPreviewX, kPreviewY);
    script.Click(kPreviewX, kPreviewY);
    // Waits for the other screen's button before the pause, so the screenshot shows the preview
    // screen and not the options blending out.
    script.Until("WINDOW V_BACK");
    script.Pause(600);
    script.Screenshot();
    script.Move(kBackX, kBackY);
    script.Click(kBackX, kBackY);
    // The program is closed only after the options are back, so the return is in the log before
    // the run ends.
    script.Until("WINDOW O_PREVIEW");
    script.Close();
    const auto prepare = [](const TestSupport::TempFolder& folder) { PrepareScreen(folder, "OPTIONEN"); };
    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 60 * ProgramRun::kTimeScale, prepare)) {
        SCOPED_TRACE(run.name);
        ASSERT_EQ(run.exitValue, 0) << run.folder->Read("program.out");
        const std::string menus = run.folder->Read("Logs/Menumanager.log");
        // The return is searched for from this position on, so an entry from before the preview
        // screen opened does not count. It is logged as an undo of the last menu, not as a new
        // SetActiveMenu.
        const std::size_t opened = menus.find("SetActiveMenu VORSCHAU");
        ASSERT_NE(opened, std::string::npos) << menus;
        EXPECT_NE(menus.find("UndoLastActiveMenu OPTIONEN", opened), std::string::npos) << menus;
        ASSERT_EQ(run.shots.size(), 1u) << run.folder->Read("Logs/log.log");
        const ProgramRun::Screenshot& shot = run.shots.front();
        // At a height of 768 this looks at rows 230 to 652 (768 * 0.3 = 230.4 and 768 * 0.85 =
        // 652.8, both cut off), which leaves out the back button at 684.
        EXPECT_EQ(CountTiles(shot, static_cast<int>(shot.height * 0.3), static_cast<int>(shot.height * 0.85)), 6)
            << run.folder->Read("Logs/MahjonggGame.log");
        ProgramRun::ExpectNoGUIError(*run.folder);
    }
}

} // namespace PreviewsProgramTests
