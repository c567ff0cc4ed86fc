#pragma once
// Running the real program headless in a folder of its own, with an input script, and reading
// the PNG screenshots it took with CTRL+F7 and the sound it played when captured; several runs at
// once, such as one per loop mode; the fixtures and script steps several program tests share.

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/TempFolder.h"

namespace ProgramRun {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's builds run the program several times slower: they stretch the runs' time limits
// and the pauses a script makes for the game's own time (an animation, a hover's delay) by this.
// A script waits for the program's states (WAIT) for everything else.
inline constexpr int kTimeScale = 10;
#else
inline constexpr int kTimeScale = 1;
#endif

struct Pixel {
    int r = 0;
    int g = 0;
    int b = 0;
};

struct Screenshot {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;

    // Fractional coordinates name the pixel they fall in.
    Pixel At(double x, double y) const
    {
        const auto column = static_cast<std::size_t>(x);
        const auto row = static_cast<std::size_t>(y);
        const std::uint8_t* p = rgba.data() + (row * static_cast<std::size_t>(width) + column) * 4;
        return {p[0], p[1], p[2]};
    }
    // How many pixels of the rectangle pass the test.
    template <class Test>
    int Count(int left, int top, int right, int bottom, Test test) const
    {
        int count = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
            for (int x = std::max(left, 0); x < std::min(right, width); ++x)
                count += test(At(x, y)) ? 1 : 0;
        }
        return count;
    }
};

inline std::string Describe(const Pixel& p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

// The bundled content a GUI screen loads: start file, fonts, texts, effects and GUI files.
inline const std::vector<const char*> kGUIContent = {"Init.ini", "font.fnt", "texte.lng", "Fonts", "Effects", "gui"};
// With the input controls and the cursor, for a script that uses the mouse.
inline const std::vector<const char*> kMouseGUIContent = {
    "Init.ini", "font.fnt", "texte.lng", "Fonts", "Effects", "gui", "input.put", "cursor.cur"};
// With the tiles, the designer's options and the sounds, for a level.
inline const std::vector<const char*> kLevelContent = {
    "Init.ini", "font.fnt", "texte.lng", "Fonts", "Effects", "gui", "input.put", "cursor.cur", "Stones.stn", "Tiles",
    "default_propertys.cfg", "sounds.tload", "Sounds"};

// The bundled game: the level's content with the boards, the level categories and the menus.
inline const std::vector<const char*> kGameContent = {
    "Init.ini", "font.fnt", "texte.lng", "Fonts", "Effects", "gui", "input.put", "cursor.cur", "Stones.stn", "Tiles",
    "default_propertys.cfg", "sounds.tload", "Sounds", "Boards", "level", "menu.mnu"};

// The bundled game with its start screen and the players' screens, without tutorials.
inline const std::vector<const char*> kPlayersGameContent = {
    "Init.ini", "font.fnt", "font_profile.fnt", "texte.lng", "texte_profile.lng", "Fonts", "Effects", "gui",
    "input.put", "cursor.cur", "Stones.stn", "Tiles", "default_propertys.cfg", "sounds.tload", "Sounds", "Boards",
    "level", "menu.mnu", "menu_profile.mnu", "menu_start.mnu"};

// The tests' menu files (data/menus): each one's "ACTIVE_MENU" shows its screen as the program
// starts. The test screen with the widgets' strip; the panels in place of the strip; the options
// screen over the test screen; a start screen that chooses a level kind and starts the active
// level of its category tree (the fixture's "ACTIVE_CATECORY") on the board screen, one per
// kind; a screen without windows.
inline constexpr const char* kTestScreenMenu = "menu_testscreen.mnu";
inline constexpr const char* kPanelsMenu = "menu_panels.mnu";
inline constexpr const char* kOptionsMenu = "menu_options.mnu";
inline constexpr const char* kBoardMenu = "menu_ingame.mnu";
inline constexpr const char* kDragonBoardMenu = "menu_ingame_dragon.mnu";
inline constexpr const char* kPharaoBoardMenu = "menu_ingame_pharao.mnu";
inline constexpr const char* kBlankMenu = "menu_blank.mnu";

// Copies the named files and folders of the bundled content into the folder, with a Logs
// folder, so that the program writes its logs there; then the test menu file, when one is named,
// which the program loads as one of its "menu*.mnu".
inline void CopyContent(const TestSupport::TempFolder& folder, const std::vector<const char*>& names,
                        const char* menu = nullptr)
{
    const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
    for (const char* name : names) {
        const std::filesystem::path target = folder.Path() / name;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy(content / name, target, std::filesystem::copy_options::recursive);
    }
    if (menu != nullptr)
        std::filesystem::copy_file(std::filesystem::path(VERDALUNE_TEST_MENUS_DIR) / menu, folder.Path() / menu);
    // A press is a click only when the GUI's update time between the press and the release stays
    // under the click time. A sanitizer's build can run a step or two between a script's press and
    // release, each as long as the update timer's longest step: its test screens get the click time
    // stretched like the scripts' pauses.
    const std::string testScreen = "gui/testscreen.gui";
    if (kTimeScale > 1 && std::filesystem::exists(folder.Path() / testScreen)) {
        std::string gui = folder.Read(testScreen);
        const std::string clickTicks = "CLICK_TICKS=\"";
        if (const std::size_t at = gui.find(clickTicks); at != std::string::npos) {
            const std::size_t digits = at + clickTicks.size();
            const std::size_t end = gui.find('"', digits);
            const long ticks = std::strtol(gui.c_str() + digits, nullptr, 10);
            gui.replace(digits, end - digits, std::to_string(ticks * kTimeScale));
            folder.Write(testScreen, gui);
        }
    }
    folder.Write("Logs/.keep", "");
}

// The sound the program plays, written by OpenAL Soft's wave writer into "sound.wav" of the
// folder in place of the silent device: ChildEnvironment chooses it when the folder holds this
// configuration.
inline void CaptureSound(const TestSupport::TempFolder& folder)
{
    folder.Write("alsoft.conf", "[general]\ndrivers=wave\nfrequency=44100\n[wave]\nfile=" +
                                    (folder.Path() / "sound.wav").string() + "\n");
}

struct Wave {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    // The first channel, as values from -1 to 1.
    std::vector<double> samples;
};

// The unsigned little-endian number of the size in bytes at the offset.
inline std::uint32_t Little(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// A WAV file's samples: 16-bit or 32-bit float PCM, plain or extensible; empty on anything else.
inline Wave ReadWave(const std::string& bytes)
{
    Wave wave;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return wave;
    std::uint16_t format = 0;
    std::uint16_t bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        // The writer leaves the sizes open while it runs; a data chunk goes to the end.
        std::size_t size = Little(bytes, at + 4, 4);
        if (id == "data" || at + 8 + size > bytes.size())
            size = bytes.size() - at - 8;
        if (id == "fmt " && size >= 16) {
            format = static_cast<std::uint16_t>(Little(bytes, at + 8, 2));
            wave.channels = static_cast<std::uint16_t>(Little(bytes, at + 10, 2));
            wave.rate = Little(bytes, at + 12, 4);
            bits = static_cast<std::uint16_t>(Little(bytes, at + 22, 2));
            if (format == 0xFFFE && size >= 26)
                format = static_cast<std::uint16_t>(Little(bytes, at + 32, 2));
        }
        if (id == "data" && wave.channels > 0) {
            const std::size_t frameBytes = std::size_t(wave.channels) * bits / 8;
            for (std::size_t frame = at + 8; frame + frameBytes <= at + 8 + size; frame += frameBytes) {
                if (format == 1 && bits == 16)
                    wave.samples.push_back(static_cast<std::int16_t>(Little(bytes, frame, 2)) / 32768.0);
                else if (format == 3 && bits == 32) {
                    float value = 0.0f;
                    const std::uint32_t raw = Little(bytes, frame, 4);
                    std::memcpy(&value, &raw, 4);
                    wave.samples.push_back(value);
                }
            }
        }
        at += 8 + size + (size & 1);
    }
    return wave;
}

// The environment the program runs in, as shell assignments: its save folder in the folder, the
// script, dealing as seed 0 does (the deal the tests' tile positions were measured on), no window
// system and no sound device, or the wave writer when the folder captures the sound.
inline std::string ChildEnvironment(const TestSupport::TempFolder& folder)
{
    const std::filesystem::path soundConfiguration = folder.Path() / "alsoft.conf";
    const std::string sound = std::filesystem::exists(soundConfiguration)
                                  ? "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + soundConfiguration.string() + "'"
                                  : "ALSOFT_DRIVERS=null";
    return "XDG_DATA_HOME='" + (folder.Path() / "data").string() + "' VERDALUNE_INPUT_SCRIPT='" +
           (folder.Path() / "input.txt").string() + "' VERDALUNE_SEED=0 SDL_VIDEODRIVER=offscreen " + sound;
}

// Starts the program in the folder with the script and the arguments after -DEBUG; its exit
// value. The time limit only ends a run whose script waits for what never comes.
inline int RunProgram(const TestSupport::TempFolder& folder, const std::string& script, const std::string& arguments,
                      int timeoutSeconds)
{
    folder.Write("input.txt", script);
    folder.Write("run.sh", "cd '" + folder.Path().string() + "' && " + ChildEnvironment(folder) + " timeout -s KILL " +
                               std::to_string(timeoutSeconds) + " '" + VERDALUNE_EXECUTABLE + "' -DEBUG " + arguments +
                               " > program.out 2>&1\n");
    const std::string command = "bash '" + (folder.Path() / "run.sh").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

inline Screenshot DecodeScreenshot(const TestSupport::TempFolder& folder, const std::filesystem::path& path)
{
    const std::string bytes = folder.Read(std::filesystem::relative(path, folder.Path()).string());
    auto file = std::make_shared<Engine::FileBuffer>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                     static_cast<std::uint32_t>(bytes.size()));
    const Engine::DecodedImage image =
        Engine::ImageLibrary::Instance().DecodeImage(file, cml::vector2i(0, 0), Engine::TextureFilter::NONE, false);
    if (!image.ok)
        return {};
    Screenshot shot;
    shot.width = image.width;
    shot.height = image.height;
    shot.rgba.assign(image.pixels->GetData(), image.pixels->GetData() + image.pixels->GetSize());
    return shot;
}

// The PNG screenshots in the save folder, oldest first.
inline std::vector<std::filesystem::path> ScreenshotFiles(const TestSupport::TempFolder& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code noFolder;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder.Path() / "data" / "Verdalune Mahjong", noFolder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("Screenshot_") && name.ends_with(".PNG"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
    });
    return files;
}

// What one run of the program left: its folder, its exit value and its screenshots, oldest
// first, decoded (one that does not decode is empty).
struct Run {
    // Of the run's case, for the failures' trace.
    std::string name;
    std::unique_ptr<TestSupport::TempFolder> folder;
    int exitValue = -1000;
    std::vector<Screenshot> shots;
};

using Prepare = std::function<void(const TestSupport::TempFolder&)>;

// One case of a table of runs: its name, the arguments after -DEBUG, and what its folder gets
// before the start.
struct Start {
    std::string name;
    std::string arguments;
    Prepare prepare;
};

// Plays the script once per case, all at the same time, each in a folder of its own; what each
// left, in the cases' order, once all have ended.
inline std::vector<Run> RunAtOnce(const std::vector<Start>& starts, const std::string& script, int timeoutSeconds)
{
    std::vector<Run> runs;
    // Declared after the folders: leaving early waits for the programs before removing them.
    std::vector<std::future<int>> exitValues;
    for (const Start& start : starts) {
        Run& run = runs.emplace_back();
        run.name = start.name;
        run.folder = std::make_unique<TestSupport::TempFolder>();
        start.prepare(*run.folder);
        exitValues.push_back(std::async(
            std::launch::async, [folder = run.folder.get(), &script, arguments = start.arguments, timeoutSeconds] {
                return RunProgram(*folder, script, arguments, timeoutSeconds);
            }));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        runs[i].exitValue = exitValues[i].get();
        for (const std::filesystem::path& file : ScreenshotFiles(*runs[i].folder))
            runs[i].shots.push_back(DecodeScreenshot(*runs[i].folder, file));
    }
    return runs;
}

// The loops a run puts on workers (-THREADS), and the name of its case.
struct WorkerLoops {
    const char* name;
    const char* threads;
};
inline constexpr WorkerLoops kAllLoopsOnWorkers = {"render, update and input loops on workers",
                                                   "RENDER UPDATE INPUT"};

// Plays the script twice at once in folders prepared alike: with the loops on the main thread,
// then with the loops named on workers.
inline std::vector<Run> RunInBothLoopModes(const std::string& script, const std::string& arguments, int timeoutSeconds,
                                           const Prepare& prepare, const WorkerLoops& workers = kAllLoopsOnWorkers)
{
    const std::string threads = "-THREADS '" + std::string(workers.threads) + "'";
    return RunAtOnce({{"loops on the main thread", arguments, prepare},
                      {workers.name, arguments.empty() ? threads : arguments + " " + threads, prepare}},
                     script, timeoutSeconds);
}

// The GUI's logs hold no error line.
inline void ExpectNoGUIError(const TestSupport::TempFolder& folder)
{
    const std::string guiLog = folder.Read("Logs/GUIWindow.log") + folder.Read("Logs/GUISystem.log");
    EXPECT_EQ(guiLog.find("ERR"), std::string::npos) << guiLog;
}

// The designer's options with the tiles' entry ten times as fast and a short start wait: the
// scripts wait for the level at rest (WAIT LEVEL), which then comes sooner.
inline void QuickEntry(const TestSupport::TempFolder& folder)
{
    std::string options = folder.Read("default_propertys.cfg");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"START_WAIT_PAUSE=\"3\"", "START_WAIT_PAUSE=\"0.5\""},
                                   {"START_MOVE_SPEED=\"1\"", "START_MOVE_SPEED=\"0.1\""}}) {
        const std::size_t at = options.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        options.replace(at, from.size(), to);
    }
    folder.Write("default_propertys.cfg", options);
    // The game draws fewer body slices at low frame rates, which moves the board's fit by a
    // pixel or two: at the high quality at both ends, a busy machine's board lies where a quiet
    // one's does.
    std::string sets = folder.Read("Tiles/tilesets.lst");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"SLICE_EVERY_N_PIXEL=\"2 1\"", "SLICE_EVERY_N_PIXEL=\"1 1\""},
                                   {"MAX_SLICES=\"4 12\"", "MAX_SLICES=\"12 12\""},
                                   {"MIN_SLICES=\"2 4\"", "MIN_SLICES=\"4 4\""}}) {
        const std::size_t at = sets.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        sets.replace(at, from.size(), to);
    }
    folder.Write("Tiles/tilesets.lst", sets);
}

// A player, active, who chose the automatic zoom (a small board fills the board window, as
// the tests' tile positions were measured) and no tutorials.
inline void ZoomingPlayer(const TestSupport::TempFolder& folder)
{
    folder.Write("data/Verdalune Mahjong/profile.prf",
                 R"(<PROFILMANAGER><PROFIL><NAME>"|Tester|"</NAME><VALUE NAME="AUTOZOOM" VALUE="1"/>)"
                 R"(<VALUE NAME="SHOW_TUTORIALS" VALUE="0"/></PROFIL><ACTIVE_PROFIL>"|Tester|"</ACTIVE_PROFIL>)"
                 R"(</PROFILMANAGER>)");
}

// Script lines that wait for the program (WAIT, platform/window/InputScript.h); the times of the
// lines below a wait count from the moment it was met.
inline std::string Wait(const std::string& what) { return "WAIT " + what + "\n"; }
// The main loop runs: the start is over.
inline const std::string kStarted = Wait("MAINLOOP");
// What the lines above did is on the screen: whole frames, each after an input and an update
// step.
inline const std::string kDrawn = Wait("FRAMES 3");
// Screenshots within one second share a name and the later one replaces the earlier: the lines
// after a screenshot come this long after it was written.
inline constexpr int kScreenshotGap = 1000;

// CTRL+F7 at the time, then the wait for the screenshot, the number-th of the run, to be written.
inline std::string TakeScreenshot(int number, int time = 0)
{
    return std::to_string(time) + " KEYDOWN 0x11\n" + std::to_string(time + 20) + " KEYDOWN 0x76\n" +
           std::to_string(time + 40) + " KEYUP 0x76\n" + std::to_string(time + 60) + " KEYUP 0x11\n" +
           Wait("SCREENSHOTS " + std::to_string(number));
}

// Fractional coordinates are cut to whole pixels.
inline std::string Line(int time, const char* message, double x, double y)
{
    return std::to_string(time) + " " + message + " " + std::to_string(static_cast<int>(x)) + " " +
           std::to_string(static_cast<int>(y)) + "\n";
}

// From the time on: the console opened, the line typed and run, the console closed. The console
// takes its keys in their order however long a step takes.
inline std::string ConsoleKeys(int time, const std::string& line)
{
    const auto at = [time](int offset) { return std::to_string(time + offset); };
    return at(0) + " KEYDOWN 0xDC\n" + at(20) + " KEYUP 0xDC\n" + at(100) + " CHAR " + line + "\n" + at(200) +
           " KEYDOWN 0x0D\n" + at(220) + " KEYUP 0x0D\n" + at(300) + " KEYDOWN 0xDC\n" + at(320) + " KEYUP 0xDC\n";
}

// The modes the display changed to, as the log describes them, in order.
inline std::vector<std::string> ModeChanges(const std::string& log)
{
    std::vector<std::string> modes;
    const std::string head = "Engine::Display::SetMode Changed To\n";
    for (std::size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        const std::size_t start = at + head.size();
        modes.push_back(log.substr(start, log.find("DISPLAY", start) - start));
    }
    return modes;
}

// An input script written in steps, each waiting for the program to have taken the one before:
// a line, a frame, the next line. Pauses are the game's own time.
struct StepScript {
    explicit StepScript(const std::string& start = kStarted) : text(start) {}

    std::string text;
    // Of the next line, since the last wait.
    int time = 0;
    int screenshots = 0;
    // Where the last move left the cursor's row; the window's middle at first.
    double lastY = 384;
    // Nothing came since the last screenshot's wait, whose time the next line keeps.
    bool justShot = false;

    void At(const char* message, double x, double y)
    {
        text += Line(time, message, x, y);
        justShot = false;
    }
    // A wait for the program (WAIT <what>); the next line counts from it.
    void Until(const std::string& what)
    {
        text += Wait(what);
        time = 0;
        justShot = false;
    }
    void Frames(int count) { Until("FRAMES " + std::to_string(count)); }
    // The game's own time: stretched on the sanitizer builds.
    void Pause(int milliseconds) { time += milliseconds * kTimeScale; }
    // A line, then a frame that took it.
    void Step(const char* message, double x, double y)
    {
        At(message, x, y);
        Frames(1);
    }
    // One axis at a time: with the input loop on a worker the cursor may miss the second axis of
    // a move that changes both.
    void Move(double x, double y)
    {
        Step("MOUSEMOVE", x, lastY);
        Step("MOUSEMOVE", x, y);
        lastY = y;
    }
    // A click where the cursor is: the release 50 ms after the press, without a wait between. The
    // mouse's messages reach the GUI in their order however many one step takes, and a press
    // held over frames of a loaded machine would outlast the GUI's click time.
    void Click(double x, double y)
    {
        At("LBUTTONDOWN", x, y);
        time += 50;
        Step("LBUTTONUP", x, y);
    }
    // CTRL+F7 once what the lines before did is on the screen (and a pause made before it is
    // over); the next line comes the screenshot gap after it was written.
    void Screenshot()
    {
        if (!justShot) {
            // A pause before it still counts, from the frames on.
            const int pause = time;
            text += kDrawn;
            time = pause;
        }
        text += TakeScreenshot(++screenshots, time);
        time = kScreenshotGap;
        justShot = true;
    }
    void Close() { text += std::to_string(time) + " CLOSE\n"; }
};

// The new player's screen, once it comes: the name typed into its field.
inline void TypeNewPlayerName(StepScript& script, const std::string& name)
{
    constexpr double kFieldX = 512;
    constexpr double kFieldY = 396;
    script.Until("WINDOW NP_NAMENSEINGABE");
    script.Pause(1000);
    script.Move(kFieldX, kFieldY);
    script.Click(kFieldX, kFieldY);
    script.text += std::to_string(script.time) + " CHAR " + name + "\n";
    script.Frames(2);
}

// The new player's OK button: the typed name becomes the active player.
inline void ConfirmNewPlayer(StepScript& script)
{
    constexpr double kOkX = 512;
    constexpr double kOkY = 522;
    script.Move(kOkX, kOkY);
    script.Click(kOkX, kOkY);
}

// Four free tiles in a row as the board "Boards\four.brd", one tile width apart, of the kinds
// named in their order; a tile without a kind named takes the one the deal gives it.
inline void WriteFourTileBoard(const TestSupport::TempFolder& folder, const std::vector<std::string>& kinds = {})
{
    std::string board = "<BOARD SIZE_FREE=\"1.25\">";
    for (std::size_t i = 0; i < 4; ++i) {
        board += "<STEIN POSITION=\"" + std::to_string(2 * i) + " 0\" EBENE=\"0\"" +
                 (i < kinds.size() ? " STEIN_NAME=\"" + kinds[i] + "\"" : "") + "/>";
    }
    folder.Write("Boards/four.brd", board + "</BOARD>");
}

// The level kind's ("NORMAL", "DRAGON") only level "FOUR", on "Boards\four.brd" with the
// attributes, as the active one of its category.
inline void WriteOnlyLevel(const TestSupport::TempFolder& folder, const std::string& kind,
                           const std::string& attributes)
{
    folder.Write("level/categories.cat", "<CATEGORIES><CATEGORIES_" + kind + " SAVE_NAME=\"LEVEL_CATEGORIES_" + kind +
                                             "\" ACTIVE_CATECORY=\"FOUR\"><CATEGORY_" + kind +
                                             " NAME=\"ONLY\" DEFAULT_UNLOCKED=\"1\" VAR_NAME=\"LEVEL\">"
                                             "<LEVEL NAME=\"FOUR\" TYPE=\"" +
                                             kind + "\" LEVEL_FILE=\"Boards\\four.brd\" " + attributes +
                                             "/></CATEGORY_" + kind + "></CATEGORIES_" + kind + "></CATEGORIES>");
}

// The outer pair one kind and the inner another: removing the inner pair first leaves the
// board's extent, so the outer tiles stay where they were.
inline const std::vector<std::string> kFourTileKinds = {"WIND_EAST", "DRAGON_RED", "DRAGON_RED", "WIND_EAST"};
// A win within ten minutes with less than three helps.
inline const std::string kFourTileGoals = "TIME_TO_BEAT=\"600\" TIPP_UNDO_MIX_TO_BEAT=\"3\"";

// Four free tiles in a row of the kinds above as the classic kind's only level "FOUR", with the
// attributes: by default the goals above.
inline void WriteFourTileLevel(const TestSupport::TempFolder& folder, const std::string& attributes = kFourTileGoals)
{
    WriteOnlyLevel(folder, "NORMAL", attributes);
    WriteFourTileBoard(folder, kFourTileKinds);
}

// A dragon's speeds (tiles a second of the game's time), stretched with the script's pauses on
// the sanitizer builds.
inline std::string DragonSpeed(double speed)
{
    const std::string scaled = std::to_string(speed / kTimeScale);
    return "DRAGON_SPEED=\"" + scaled + "\" DRAGON_SPEED_FIRST_TILE=\"" + scaled + "\"";
}

// The bundled tile set's list, naming instead a set of the same name with a single kind, so
// that every tile matches every other.
inline void WriteOneKindTileSet(const TestSupport::TempFolder& folder)
{
    std::string list = folder.Read("Tiles/tilesets.lst");
    const std::string bundled = "Tiles\\Classic\\classic.set";
    list.replace(list.find(bundled), bundled.size(), "Tiles\\One\\one.set");
    folder.Write("Tiles/tilesets.lst", list);
    folder.Write("Tiles/One/one.set",
                 "<STEINSET NAME=\"CLASSIC\" SHIFT_IN_EBENE=\"48 64\" SIZE=\"48 64\" TEXTUR_SHADOW=\"CLASSIC_SHADOW\" "
                 "TEXTUR_MARK=\"CLASSIC_MARK\" TEXTUR_HOVER=\"CLASSIC_HOVER\" TEXTUR_TIP=\"CLASSIC_TIP\" "
                 "TEXTUR_NEUTRAL=\"CLASSIC_BACK\">"
                 "<TEXTURE_FILE FILE_NAME=\"Tiles\\Classic\\textures.tex\"/>"
                 "<TYP NAME=\"WIND_EAST\" TEXTUR_NORMAL=\"CLASSIC_1F000\" TEXTUR_BONUS=\"CLASSIC_1F000_BONUS\" "
                 "TEXTUR_GOAL=\"CLASSIC_1F000_GOAL\" TEXTUR_PRECAP_NORMAL=\"CLASSIC_BACK\"/></STEINSET>");
}

// A board of empty places in a row.
inline std::string Places(int count)
{
    std::string board = "<BOARD>";
    for (int i = 0; i < count; ++i)
        board += "<STEIN POSITION=\"" + std::to_string(i) + " 0\" EBENE=\"0\" TYP=\"LEER\"/>";
    return board + "</BOARD>";
}

// A category file whose only level is a pharaoh level: a field of three stones two places apart
// with two empty places after them, the same distance apart (no place is beside another, so
// the pharaoh takes any free one), hands and next stones of two places, 20 stones.
inline void WritePharaoLevel(const TestSupport::TempFolder& folder)
{
    folder.Write("level/categories.cat",
                 "<CATEGORIES><CATEGORIES_PHARAO SAVE_NAME=\"LEVEL_CATEGORIES_PHARAO\" ACTIVE_CATECORY=\"ROW\">"
                 "<CATEGORY_PHARAO NAME=\"ONLY\" DEFAULT_UNLOCKED=\"1\" VAR_NAME=\"LEVEL\">"
                 "<LEVEL NAME=\"ROW\" TYPE=\"PHARAO\" LEVEL_FILE=\"Boards\\field.brd\" PHARAO_STONE_COUNT=\"20\">"
                 "<ADDITIONAL_FILES>\"|Boards\\player.brd|\" \"|Boards\\pharao.brd|\" \"|Boards\\next.brd|\" "
                 "\"|Boards\\pile.brd|\"</ADDITIONAL_FILES>"
                 "</LEVEL></CATEGORY_PHARAO></CATEGORIES_PHARAO></CATEGORIES>");
    std::string field = "<BOARD SIZE_FREE=\"1.25\">";
    for (int x = 0; x <= 8; x += 2) {
        field += "<STEIN POSITION=\"" + std::to_string(x) + " 0\" EBENE=\"0\"" + (x >= 6 ? " TYP=\"LEER\"" : "") +
                 "/>";
    }
    folder.Write("Boards/field.brd", field + "</BOARD>");
    folder.Write("Boards/player.brd", Places(2));
    folder.Write("Boards/pharao.brd", Places(2));
    folder.Write("Boards/next.brd", Places(2));
    folder.Write("Boards/pile.brd", "<BOARD/>");
}

// The lines of the log in their order: each found after the one before.
inline void ExpectInOrder(const std::string& log, const std::vector<const char*>& lines)
{
    std::size_t at = 0;
    for (const char* line : lines) {
        const std::size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << log;
        if (found != std::string::npos)
            at = found;
    }
}

// A node file's bytes (a profile file) read; a failure is the test's.
inline Engine::XML::Node ReadNode(const std::string& bytes)
{
    Engine::XML::Node node;
    EXPECT_TRUE(Engine::XML::NodeFile::FromBytes(node, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                                 bytes.size())));
    return node;
}

// The first node below (depth first) whose "NAME" is the name.
inline const Engine::XML::Node* FindNamed(const Engine::XML::Node& node, const std::wstring& name)
{
    for (const Engine::XML::Node& child : node.GetChildNodes()) {
        std::wstring own;
        if (child.GetAttribute(own, L"NAME") && own == name)
            return &child;
        if (const Engine::XML::Node* found = FindNamed(child, name))
            return found;
    }
    return nullptr;
}

// The names of the players the run saved, in the file's order; none without a profile file.
inline std::vector<std::wstring> SavedPlayers(const TestSupport::TempFolder& folder)
{
    const std::string bytes = folder.Read("data/Verdalune Mahjong/profile.prf");
    if (bytes.empty())
        return {};
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root,
                                          std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())))
        return {L"(unreadable profile file)"};
    std::vector<std::wstring> names;
    for (const Engine::XML::Node* profil : root.GetChildren(L"PROFIL")) {
        std::vector<std::wstring> name;
        if (const Engine::XML::Node* child = profil->GetChild(L"NAME"))
            child->ForEachProperty(name);
        names.push_back(name.empty() ? L"" : name.front());
    }
    return names;
}

// What a saved profile file keeps of a level the player played: the stars and beaten goals and
// the wins in the player's data, and the names of the level's highscores in the global data. A
// node missing on the way fails the test.
struct LevelRecords {
    std::uint32_t stars = 0;
    std::uint32_t beaten = 0;
    double wins = 0.0;
    std::vector<std::wstring> highscores;
};

inline LevelRecords ReadLevelRecords(const Engine::XML::Node& saved, const Engine::XML::Node& player,
                                     const std::wstring& level)
{
    LevelRecords records;
    const Engine::XML::Node* variables = player.GetChild(L"VARIABLES");
    const Engine::XML::Node* own = variables != nullptr ? FindNamed(*variables, level) : nullptr;
    if (own == nullptr) {
        ADD_FAILURE() << "no node of the level in the player's data";
    } else {
        own->GetAttribute(records.stars, L"STARS");
        own->GetAttribute(records.beaten, L"BEATEN");
        if (const Engine::XML::Node* statistic = own->GetChild(L"STATISTIK"))
            statistic->GetAttribute(records.wins, L"WIN");
        else
            ADD_FAILURE() << "no statistic of the level in the player's data";
    }
    const Engine::XML::Node* global = saved.GetChild(L"VARIABLES");
    const Engine::XML::Node* shared = global != nullptr ? FindNamed(*global, level) : nullptr;
    const Engine::XML::Node* highscores = shared != nullptr ? shared->GetChild(L"HIGHSCORES") : nullptr;
    if (highscores == nullptr) {
        ADD_FAILURE() << "no highscores of the level in the global data";
        return records;
    }
    for (const Engine::XML::Node* entry : highscores->GetChildren(L"HIGHSCORE")) {
        std::wstring name;
        entry->GetAttribute(name, L"NAME");
        records.highscores.push_back(name);
    }
    return records;
}

// What the bundled level selection needs besides the main menu's content.
inline const std::vector<const char*> kSelectionContent = {"menu_selection.mnu", "texte_selection.lng",
                                                           "font_selection.fnt"};

// From the bundled main menu (its buttons on the screen) to the level selection, in a window of
// 1024 x 768: the play button.
inline void OpenTheLevelSelection(StepScript& script)
{
    // The buttons blend in after the frame.
    script.Pause(1500);
    script.Move(512, 300);
    script.Click(512, 300);
    script.Until("WINDOW SA_START");
}

// The level selection's play button starts the level marked there (the category tree's active
// one); then the wait for what comes: the level dealt and at rest at first.
inline void StartTheMarkedLevel(StepScript& script, const std::string& until = "LEVEL")
{
    script.Pause(1500);
    script.Move(819, 707);
    script.Click(819, 707);
    script.Until(until);
}

// From the bundled main menu onto the board: the play button opens the level selection, whose
// play button starts the level marked there.
inline void PlayFromTheMainMenu(StepScript& script)
{
    OpenTheLevelSelection(script);
    StartTheMarkedLevel(script);
}

// From the start onto the board, once the bundled main menu's buttons are there.
inline StepScript PlayFromTheStart()
{
    StepScript script(kStarted + Wait("WINDOW HM_PLAY"));
    PlayFromTheMainMenu(script);
    return script;
}

// One run of the script, which takes one screenshot and closes: the screenshot, decoded; empty,
// with the test failed, when the run failed or took another number of them.
inline Screenshot RunForOneScreenshot(const TestSupport::TempFolder& folder, const std::string& script)
{
    EXPECT_EQ(RunProgram(folder, script, "", 60 * kTimeScale), 0) << folder.Read("program.out");
    const std::vector<std::filesystem::path> shots = ScreenshotFiles(folder);
    EXPECT_EQ(shots.size(), 1u) << folder.Read("Logs/log.log");
    return shots.size() == 1u ? DecodeScreenshot(folder, shots.front()) : Screenshot{};
}

// The board at rest in a run of its own in the folder, played onto from the start through the
// bundled main menu.
inline Screenshot ShotOfTheBoardAtRest(const TestSupport::TempFolder& folder)
{
    StepScript script = PlayFromTheStart();
    script.Pause(1500);
    script.Screenshot();
    script.Close();
    return RunForOneScreenshot(folder, script.text);
}

} // namespace ProgramRun
