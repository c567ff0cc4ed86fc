#pragma once
// Running the real program headless in a folder of its own, with an input script, and reading
// the PNG screenshots it took with CTRL+F7; several runs at once, such as one per loop mode.

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/resources/FileBuffer.h"
#include "support/TempFolder.h"

namespace ProgramRun {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The scripts' times count from the window's making, and a sanitizer's start-up takes seconds:
// its builds stretch the times and the timeouts by this.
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

// Copies the named files and folders of the bundled content into the folder, with a Logs
// folder, so that the program writes its logs there.
inline void CopyContent(const TestSupport::TempFolder& folder, const std::vector<const char*>& names)
{
    const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
    for (const char* name : names) {
        const std::filesystem::path target = folder.Path() / name;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy(content / name, target, std::filesystem::copy_options::recursive);
    }
    folder.Write("Logs/.keep", "");
}

// Starts the program in the folder with the script and the arguments after -DEBUG, on no
// window system and no sound device, dealing as seed 0 does; its exit value.
inline int RunProgram(const TestSupport::TempFolder& folder, const std::string& script, const std::string& arguments,
                      int timeoutSeconds)
{
    folder.Write("input.txt", script);
    folder.Write("run.sh", "cd '" + folder.Path().string() + "' && XDG_DATA_HOME='" + (folder.Path() / "data").string() +
                               "' VERDALUNE_INPUT_SCRIPT='" + (folder.Path() / "input.txt").string() +
                               "' VERDALUNE_SEED=0 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null timeout -s KILL " +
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

// The designer's options with the tiles' entry ten times as fast and a short start wait, so that
// a busy machine still has the board at rest when the script clicks.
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
}

// Script lines: CTRL+F7 at the time, and a message with a position.
inline std::string TakeScreenshot(int time)
{
    return std::to_string(time) + " KEYDOWN 0x11\n" + std::to_string(time + 20) + " KEYDOWN 0x76\n" +
           std::to_string(time + 40) + " KEYUP 0x76\n" + std::to_string(time + 60) + " KEYUP 0x11\n";
}

// Fractional coordinates are cut to whole pixels.
inline std::string Line(int time, const char* message, double x, double y)
{
    return std::to_string(time) + " " + message + " " + std::to_string(static_cast<int>(x)) + " " +
           std::to_string(static_cast<int>(y)) + "\n";
}

// An input script written in steps: each line comes the step's milliseconds (times the scale)
// after the one before. A move changes one axis at a time: with the input loop on a worker the
// cursor may miss the second axis of a move that changes both.
struct StepScript {
    // The first step counts from the start time.
    explicit StepScript(int start, int stepScale = 1) : time(start), scale(stepScale) {}

    std::string text;
    // Of the last line.
    int time;
    int scale;
    // Where the last move left the cursor's row; the window's middle at first.
    double lastY = 384;

    void At(int step, const char* message, double x, double y)
    {
        time += step * scale;
        text += Line(time, message, x, y);
    }
    void Move(int step, double x, double y)
    {
        At(step, "MOUSEMOVE", x, lastY);
        At(100, "MOUSEMOVE", x, y);
        lastY = y;
    }
    // CTRL+F7 the step after the last line; the next step counts from the wait after it.
    void Screenshot(int step, int wait)
    {
        time += step * scale;
        text += TakeScreenshot(time);
        time += wait * scale;
    }
};

} // namespace ProgramRun
