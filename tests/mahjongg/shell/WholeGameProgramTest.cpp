// The real program, headless, on the whole bundled game with no player yet, played from its start
// to its end as a player would: the start screen, the new player's name, the main menu with its
// strip, the options where the tutorials are turned off, the level selection, a board of four
// tiles whose own strip still shows once (the level's clock stands while it is open), won with a
// mismatching click, a hint, an undo and a redo on the way; the evaluation screen with its stars
// (the helps cost the third) and the silver medal's sound; the statistics, the level's with
// Anna's highscore and its detail; back to the main menu and out by its exit button. Each screen
// is kept as a screenshot beside the test; the player, her won level and her highscore are in the
// profile file, the options in theirs.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoardFaces.h"
#include "ProgramRun.h"
#include "engine/engine/foundation/Node.h"
#include "support/SoundFixtures.h"
#include "support/TempFolder.h"

namespace WholeGameProgramTests {

using BoardFaces::Face;
using ProgramRun::Pixel;

// Every file and folder of the bundled game.
const std::vector<const char*> kContent = {
    "Init.ini", "splash.spl", "branding", "Fonts", "Effects", "gui", "input.put", "cursor.cur", "Stones.stn",
    "StonePreview.cfg", "Tiles", "default_propertys.cfg", "sounds.tload", "Sounds", "music.msc", "Boards", "level",
    "backgrounds.bg", "Backgrounds", "font.fnt", "font_auswertung.fnt", "font_profile.fnt", "font_selection.fnt",
    "font_statistics.fnt", "texte.lng", "texte_auswertung.lng", "texte_ingame.lng", "texte_previews.lng",
    "texte_profile.lng", "texte_resolution.lng", "texte_selection.lng", "texte_statistics.lng", "texte_tutorial.lng",
    "menu.mnu", "menu_auswertung.mnu", "menu_previews.mnu", "menu_profile.mnu", "menu_resolution.mnu",
    "menu_selection.mnu", "menu_start.mnu", "menu_statistics.mnu", "tutorial.tut"};
const std::filesystem::path kSaveFolder = std::filesystem::path("data") / "Verdalune Mahjong";

// In a window of 1024 x 768: the main menu's options, statistics and exit buttons; the options'
// tutorials box; the in-game display's hint, undo and redo buttons; the statistics' button to the
// level's, the level's first highscore and its way back, the detail's way back.
constexpr double kMenuX = 512;
constexpr double kOptionsY = 400;
constexpr double kStatisticsY = 691;
constexpr double kExitY = 599;
constexpr double kTutorialsBoxX = 139;
constexpr double kTutorialsBoxY = 427;
constexpr double kHudButtonY = 737;
constexpr double kHintX = 220;
constexpr double kUndoX = 363;
constexpr double kRedoX = 507;
constexpr double kStatisticsButtonX = 721;
constexpr double kStatisticsButtonY = 675;
constexpr double kHighscoreX = 704;
constexpr double kHighscoreY = 314;
constexpr double kDetailBackX = 512;
constexpr double kDetailBackY = 533;

// The in-game display's time left to the time goal.
constexpr int kClockLeft = 246;
constexpr int kClockTop = 8;
constexpr int kClockRight = 471;
constexpr int kClockBottom = 46;

// The screens in the order of their screenshots, which keep these names beside the test.
enum Shot { START, NEW_PLAYER, MAIN_MENU, OPTIONS, SELECTION, STRIP, STRIP_LATER, BOARD, EVALUATION, STATISTICS,
            LEVEL_STATISTICS, HIGHSCORE_DETAIL, SHOT_COUNT };
constexpr const char* kShotNames[] = {"start",     "new-player",  "main-menu", "options",    "selection",
                                      "strip",     "strip-later", "board",     "evaluation", "statistics",
                                      "level-statistics", "highscore-detail"};
static_assert(std::size(kShotNames) == SHOT_COUNT);

// The mismatch's and the medals' sounds replaced by tones of their own, each at a frequency
// between the notes of the game's music and sounds, so that the capture tells which one played.
struct Tone {
    const char* file;
    double frequency;
};
constexpr Tone kNoMatch = {"Sounds/no_match.wav", 2900.0};
constexpr Tone kSilver = {"Sounds/silber.wav", 3300.0};
constexpr Tone kOtherMedals[] = {{"Sounds/bronze.wav", 3700.0}, {"Sounds/gold.wav", 4100.0}};

// The bundled game with no profile file, the four-tile board as the first classic level, the
// tones, the sound captured.
void Prepare(const TestSupport::TempFolder& folder)
{
    ProgramRun::CopyContent(folder, kContent);
    ProgramRun::QuickEntry(folder);
    ProgramRun::WriteFourTileLevel(folder);
    std::vector<Tone> tones = {kNoMatch, kSilver};
    tones.insert(tones.end(), std::begin(kOtherMedals), std::end(kOtherMedals));
    for (const Tone& tone : tones) {
        const TestSupport::Bytes wave = TestSupport::WavFile(TestSupport::Sine(0.6, tone.frequency, 0.5));
        folder.Write(tone.file, std::string(wave.begin(), wave.end()));
    }
    ProgramRun::CaptureSound(folder);
}

// A key pressed and let go, and frames that took it.
void PressKey(ProgramRun::StepScript& script, int key)
{
    script.text += std::to_string(script.time) + " KEYDOWN " + std::to_string(key) + "\n" +
                   std::to_string(script.time + 50) + " KEYUP " + std::to_string(key) + "\n";
    script.Frames(3);
}
constexpr int kEscape = 0x1B;
constexpr int kReturn = 0x0D;

void ClickAt(ProgramRun::StepScript& script, double x, double y)
{
    script.Move(x, y);
    script.Click(x, y);
}

// A click onto another screen: the wait for its window, then the time its windows blend in.
void ClickInto(ProgramRun::StepScript& script, double x, double y, const std::string& window)
{
    ClickAt(script, x, y);
    script.Until("WINDOW " + window);
    script.Pause(1000);
}

// A look at the board at rest, for the faces: Anna, stored with tutorials off, plays from the
// main menu (the board lies as it does for a new player).
std::vector<Face> LookAtTheBoard()
{
    TestSupport::TempFolder look;
    Prepare(look);
    look.Write((kSaveFolder / "profile.prf").string(),
               R"(<PROFILMANAGER><PROFIL><NAME>"|Anna|"</NAME><VALUE NAME="SHOW_TUTORIALS" VALUE="0"/></PROFIL>)"
               R"(<ACTIVE_PROFIL>"|Anna|"</ACTIVE_PROFIL></PROFILMANAGER>)");
    // Without the strips, and without the splash screen, which only costs the look time.
    for (const char* name : {"tutorial.tut", "splash.spl", "branding"})
        std::filesystem::remove_all(look.Path() / name);
    return BoardFaces::FindInGameFaces(ProgramRun::ShotOfTheBoardAtRest(look));
}

// The whole game, the faces found by the look.
std::string PlayTheWholeGame(const std::vector<Face>& faces)
{
    ProgramRun::StepScript script(ProgramRun::kStarted + ProgramRun::Wait("WINDOW START_LOGO"));
    script.Screenshot();
    ProgramRun::TypeNewPlayerName(script, "Anna");
    script.Screenshot();
    ProgramRun::ConfirmNewPlayer(script);
    // The main menu's own strip for the new player, turned to its end.
    script.Until("WINDOW TUT_WINDOW");
    script.Pause(1000);
    PressKey(script, kReturn);
    script.Pause(1500);
    script.Screenshot();

    // The options: no tutorials.
    ClickInto(script, kMenuX, kOptionsY, "OPTIONS");
    ClickAt(script, kTutorialsBoxX, kTutorialsBoxY);
    script.Pause(500);
    script.Screenshot();
    PressKey(script, kEscape);
    script.Until("WINDOW HM_PLAY");

    // The level's strip shows all the same; the clock stands while it is open.
    ProgramRun::OpenTheLevelSelection(script);
    script.Pause(1500);
    script.Screenshot();
    ProgramRun::StartTheMarkedLevel(script, "WINDOW TUT_WINDOW");
    script.Pause(1000);
    script.Screenshot();
    script.Pause(1500);
    script.Screenshot();
    // Its pages, turned by Return as by their "next" buttons, which each page places anew.
    for (int page = 0; page < 3; ++page)
        PressKey(script, kReturn);
    script.Until("LEVEL");
    script.Pause(1500);
    script.Screenshot();

    // A mismatch (the outer and the inner kind), which marks the inner tile: its partner takes the
    // pair. A hint, its undo and redo; the outer pair wins.
    BoardFaces::ClickTiles(script, faces, {0, 1, 2});
    script.Pause(1000);
    for (const double x : {kHintX, kUndoX, kRedoX}) {
        ClickAt(script, x, kHudButtonY);
        script.Pause(1000);
    }
    BoardFaces::ClickTiles(script, faces, {0, 3});
    script.Until("WINDOW A_STAR_UNDO_MIX_TIPP_NORMAL");
    script.Pause(1500);
    script.Screenshot();
    PressKey(script, kEscape);

    // The statistics, the level's, the highscore's detail, and back one screen at a time.
    script.Until("WINDOW HM_STATISTICS");
    script.Pause(1500);
    ClickInto(script, kMenuX, kStatisticsY, "ST_LEVEL");
    script.Screenshot();
    ClickInto(script, kStatisticsButtonX, kStatisticsButtonY, "LS_BACK");
    script.Screenshot();
    ClickInto(script, kHighscoreX, kHighscoreY, "HD_BACK");
    script.Screenshot();
    ClickInto(script, kDetailBackX, kDetailBackY, "LS_BACK");
    ClickInto(script, kStatisticsButtonX, kStatisticsButtonY, "ST_LEVEL");
    PressKey(script, kEscape);
    script.Until("WINDOW HM_EXIT");
    script.Pause(1500);
    ClickAt(script, kMenuX, kExitY);
    return script.text;
}

bool White(const Pixel& p) { return std::min({p.r, p.g, p.b}) > 200; }
bool Cream(const Pixel& p) { return std::min({p.r, p.g, p.b}) > 190; }
bool Orange(const Pixel& p) { return p.r > 200 && p.g > 100 && p.g < 200 && p.b < 80; }
bool Yellow(const Pixel& p) { return p.r > 180 && p.g > 150 && p.b < 120; }
// White text under the strip's darkening.
bool Grey(const Pixel& p) { return std::min({p.r, p.g, p.b}) > 70; }

// A few pixels of each screen: how many of a rectangle's pass the test.
struct ScreenCheck {
    const char* what;
    Shot shot;
    int left, top, right, bottom;
    bool (*test)(const Pixel&);
    int least;
    int most;
};
constexpr int kAny = 1 << 30;
const ScreenCheck kScreenChecks[] = {
    {"the start screen's title", START, 358, 330, 666, 365, White, 300, kAny},
    {"the typed name", NEW_PLAYER, 480, 385, 545, 410, White, 40, kAny},
    {"the main menu's greeting of the new player", MAIN_MENU, 380, 205, 644, 235, White, 150, kAny},
    {"the three tutorial boxes unticked", OPTIONS, 118, 355, 160, 445, Yellow, 0, 0},
    {"the tiles of the level's preview", SELECTION, 745, 305, 880, 345, Cream, 200, kAny},
    {"the strip's arrow at the board", STRIP, 495, 300, 530, 380, Orange, 300, kAny},
    {"the clock's digits under the strip", STRIP, kClockLeft, kClockTop, kClockRight, kClockBottom, Grey, 100, kAny},
    {"the classic kind's trophy lit", STATISTICS, 660, 300, 725, 360, Yellow, 1000, kAny},
    {"Anna's highscore", LEVEL_STATISTICS, 530, 300, 880, 330, Yellow, 150, kAny},
    {"the highscore's detail", HIGHSCORE_DETAIL, 248, 385, 771, 420, White, 300, kAny},
};

// The loudest amplitude of the frequency in any tenth of a second of the capture (Goertzel).
double ToneLevel(const ProgramRun::Wave& wave, double frequency)
{
    const std::size_t window = wave.rate / 10;
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / wave.rate);
    double loudest = 0.0;
    for (std::size_t start = 0; start + window <= wave.samples.size(); start += window / 2) {
        double previous = 0.0;
        double beforePrevious = 0.0;
        for (std::size_t i = start; i < start + window; ++i) {
            const double next = wave.samples[i] + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = next;
        }
        const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
        loudest = std::max(loudest, 2.0 * std::sqrt(std::max(power, 0.0)) / window);
    }
    return loudest;
}

// The value of the player's option, empty when she has none.
std::wstring OptionValue(const Engine::XML::Node& player, const std::wstring& option)
{
    std::wstring value;
    for (const Engine::XML::Node* child : player.GetChildren(L"VALUE")) {
        std::wstring name;
        if (child->GetAttribute(name, L"NAME") && name == option)
            child->GetAttribute(value, L"VALUE");
    }
    return value;
}

// The folder beside the test that keeps a run's screenshots, under its case's name.
std::filesystem::path ArtefactFolder(const ProgramRun::Run& run)
{
    std::string caseName = run.name;
    std::replace_if(caseName.begin(), caseName.end(), [](char c) { return c == ' ' || c == ','; }, '-');
    return std::filesystem::current_path() / "WholeGameProgramTest" / caseName;
}

void KeepScreenshots(const ProgramRun::Run& run)
{
    const std::filesystem::path kept = ArtefactFolder(run);
    std::filesystem::remove_all(kept);
    std::filesystem::create_directories(kept);
    const std::vector<std::filesystem::path> files = ProgramRun::ScreenshotFiles(*run.folder);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = i < SHOT_COUNT ? kShotNames[i] : "extra";
        std::filesystem::copy_file(files[i], kept / (std::to_string(i + 1) + "-" + name + ".png"));
    }
}

TEST(Program, AWholeGameFromTheStartScreenToTheExitButton)
{
    const std::vector<Face> faces = LookAtTheBoard();
    ASSERT_EQ(faces.size(), 4u) << "the faces of the board at rest";

    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(PlayTheWholeGame(faces), "", 240 * ProgramRun::kTimeScale, Prepare)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        KeepScreenshots(run);
        ASSERT_EQ(run.exitValue, 0) << "the exit button ends the game\n" << folder.Read("program.out");
        ProgramRun::ExpectInOrder(
            folder.Read("Logs/Menumanager.log"),
            {"SetActiveMenu START", "SetActiveMenu PROFILANLEGEN", "SetActiveMenu HAUPTMENU", "SetActiveMenu TUTORIAL",
             "SetActiveMenu OPTIONEN", "UndoLastActiveMenu HAUPTMENU", "SetActiveMenu SPIELAUSWAHL",
             "ThrowEvent START_GAME", "SetActiveMenu INGAME", "SetActiveMenu TUTORIAL", "UndoLastActiveMenu INGAME", "ThrowEvent TIPP",
             "ThrowEvent UNDO", "ThrowEvent REDO", "SetActiveMenu AUSWERTUNG", "SetActiveMenu HAUPTMENU",
             "SetActiveMenu STATISTIKEN", "SetActiveMenu LEVELSTATISTIKEN", "SetActiveMenu HIGHSCOREDETAIL",
             "UndoLastActiveMenu LEVELSTATISTIKEN", "UndoLastActiveMenu STATISTIKEN", "UndoLastActiveMenu HAUPTMENU",
             "ThrowEvent EXIT"});
        const std::string log = folder.Read("Logs/MahjonggGame.log");
        EXPECT_NE(log.find("won: 1 tiles left: 0"), std::string::npos) << log;
        // The hint, the undo and the redo reach the level's limit of help: its goal is missed.
        EXPECT_NE(log.find("Mahjongg::MahjonggGame::ShowEvaluation stars: 2 goals: 5"), std::string::npos) << log;
        ProgramRun::ExpectNoGUIError(folder);

        // The mismatch and the silver medal were heard; no other medal.
        const ProgramRun::Wave wave = ProgramRun::ReadWave(folder.Read("sound.wav"));
        ASSERT_GT(wave.rate, 0u) << "no sound written";
        double otherMedals = 0.0;
        for (const Tone& tone : kOtherMedals)
            otherMedals = std::max(otherMedals, ToneLevel(wave, tone.frequency));
        const double noMatch = ToneLevel(wave, kNoMatch.frequency);
        const double silver = ToneLevel(wave, kSilver.frequency);
        EXPECT_GT(noMatch, 5.0 * otherMedals) << noMatch << " against " << otherMedals;
        EXPECT_GT(silver, 5.0 * otherMedals) << silver << " against " << otherMedals;
        // The capture runs to tens of megabytes: kept only to listen to a failure.
        if (HasFailure())
            std::filesystem::copy_file(folder.Path() / "sound.wav", ArtefactFolder(run) / "sound.wav");

        ASSERT_EQ(run.shots.size(), static_cast<std::size_t>(SHOT_COUNT)) << folder.Read("Logs/Menumanager.log");
        for (const ProgramRun::Screenshot& shot : run.shots)
            ASSERT_EQ(shot.width, 1024);
        for (const ScreenCheck& check : kScreenChecks) {
            SCOPED_TRACE(check.what);
            const int count = run.shots[check.shot].Count(check.left, check.top, check.right, check.bottom, check.test);
            EXPECT_GE(count, check.least);
            EXPECT_LE(count, check.most);
        }
        // The clock stood while the strip was open: its digits are the same pixels.
        const auto clockPixels = [](const ProgramRun::Screenshot& shot) {
            std::vector<int> values;
            for (int y = kClockTop; y < kClockBottom; ++y)
                for (int x = kClockLeft; x < kClockRight; ++x) {
                    const Pixel p = shot.At(x, y);
                    values.push_back(p.r + p.g + p.b);
                }
            return values;
        };
        EXPECT_EQ(clockPixels(run.shots[STRIP]), clockPixels(run.shots[STRIP_LATER]));
        EXPECT_EQ(BoardFaces::FindInGameFaces(run.shots[BOARD]).size(), 4u);
        // The stars standing out of the evaluation's panel; the help's star stays dark.
        const std::vector<int> stars = BoardFaces::StarContrasts(run.shots[EVALUATION]);
        EXPECT_GT(stars[0], 90) << "the first star";
        EXPECT_GT(stars[1], 90) << "the second star";
        EXPECT_LT(stars[2], 60) << "the help's star";

        // Anna with tutorials off, her won level, its statistic and her highscore; the options file.
        const Engine::XML::Node saved = ProgramRun::ReadNode(folder.Read((kSaveFolder / "profile.prf").string()));
        const Engine::XML::Node* anna = saved.GetChild(L"PROFIL");
        ASSERT_NE(anna, nullptr);
        std::vector<std::wstring> name;
        if (const Engine::XML::Node* child = anna->GetChild(L"NAME"))
            child->ForEachProperty(name);
        EXPECT_EQ(name, (std::vector<std::wstring>{L"Anna"}));
        EXPECT_EQ(OptionValue(*anna, L"SHOW_TUTORIALS"), L"0");
        const Engine::XML::Node* variables = anna->GetChild(L"VARIABLES");
        ASSERT_NE(variables, nullptr);
        std::vector<std::wstring> strips;
        if (const Engine::XML::Node* shown = variables->GetChild(L"SHOWN_TUTORIALSTRIPS"))
            shown->ForEachProperty(strips);
        EXPECT_EQ(strips, (std::vector<std::wstring>{L"HAUPTMENU", L"TUT_NORMAL_GOALS"}));
        const ProgramRun::LevelRecords four = ProgramRun::ReadLevelRecords(saved, *anna, L"FOUR");
        EXPECT_EQ(four.stars, 2u);
        EXPECT_EQ(four.beaten, 5u) << "the time's and the win's goals";
        EXPECT_EQ(four.wins, 1.0);
        EXPECT_EQ(four.highscores, (std::vector<std::wstring>{L"Anna"}));
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / kSaveFolder / "propertys.cfg"));
    }
}

} // namespace WholeGameProgramTests
