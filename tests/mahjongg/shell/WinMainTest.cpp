#include "mahjongg/shell/WinMain.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "support/TempFolder.h"

namespace {

TEST(WinMainCommandLine, QuotesWhatWouldSplitAndConvertsToTheAnsiCodePage)
{
    struct {
        const char* name;
        std::vector<std::string_view> arguments;
        std::string line;
    } cases[] = {
        {"none", {}, ""},
        {"plain", {"-DEBUG", "-MAX_FPS", "60"}, "-DEBUG -MAX_FPS 60"},
        {"blank inside", {"-ADD_FILESYSTEM", "NATIVE 1 my folder"}, "-ADD_FILESYSTEM \"NATIVE 1 my folder\""},
        {"empty", {"-A", ""}, "-A \"\""},
        {"hyphen inside", {"-EFFECT_ROOT_FOLDER", "my-fx"}, "-EFFECT_ROOT_FOLDER \"my-fx\""},
        {"negative number", {"-P", "-5", "-.5"}, "-P \"-5\" \"-.5\""},
        {"own quotes kept, runs around them quoted", {"a \"b\"", "\"c-d\"", "x\"y z\"-w"},
         "\"a \"\"b\" \"c-d\" x\"y z\"\"-w\""},
        {"an open quote is closed", {"-A", "x\"y", "-B"}, "-A x\"y\" -B"},
        {"backslashes are plain", {"c:\\my\\", "\\\""}, "c:\\my\\ \\\"\""},
        {"UTF-8 to Windows-1252", {"-LANGUAGE", "Fran\xC3\xA7" "ais", "\xE2\x82\xAC", "\xE4\xB8\xAD"},
         "-LANGUAGE Fran\xE7" "ais \x80 ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WinMainCommandLine(c.arguments), c.line);
    }
}

// What the shell hands main comes back from the engine's splitter as the options it meant.
TEST(WinMainCommandLine, TheEnginesSplitterGivesBackEachArgument)
{
    struct {
        const char* name;
        std::vector<std::string_view> arguments;
        Engine::StartOptions options;
    } cases[] = {
        {"flags and a value", {"-DEBUG", "-SHOW_CONSOLE", "0"}, {{L"DEBUG", L"1"}, {L"SHOW_CONSOLE", L"0"}}},
        {"hyphenated folder", {"-ADD_FILESYSTEM", "NATIVE", "5", "ex-tra"},
         {{L"ADD_FILESYSTEM", L"NATIVE 5 \"ex-tra\""}}},
        {"hyphenated folder quoted for the engine", {"-ADD_FILESYSTEM", "NATIVE", "5", "\"ex-tra\""},
         {{L"ADD_FILESYSTEM", L"NATIVE 5 \"ex-tra\""}}},
        {"folder with a blank, negative priority", {"-ADD_FILESYSTEM", "NATIVE", "-5", "My Games"},
         {{L"ADD_FILESYSTEM", L"NATIVE \"-5\" \"My Games\""}}},
        {"category list", {"-LOG_TO_CONSOLE_CAT_DISABLE", "GUI&MENU"}, {{L"LOG_TO_CONSOLE_CAT_DISABLE", L"GUI&MENU"}}},
        {"category list quoted for the engine", {"-LOG_TO_CONSOLE_CAT_DISABLE", "\"GUI&MENU\""},
         {{L"LOG_TO_CONSOLE_CAT_DISABLE", L"\"GUI&MENU\""}}},
        {"loop names as one value", {"-THREADS", "RENDER UPDATE INPUT", "-DEBUG"},
         {{L"THREADS", L"\"RENDER UPDATE INPUT\""}, {L"DEBUG", L"1"}}},
        {"loop names as words", {"-THREADS", "RENDER", "INPUT"}, {{L"THREADS", L"RENDER INPUT"}}},
        {"an open quote does not swallow the next option", {"-LANGUAGE", "de\"", "-DEBUG"},
         {{L"LANGUAGE", L"de\"\""}, {L"DEBUG", L"1"}}},
        {"empty value", {"-LANGUAGE", "", "-DEBUG"}, {{L"LANGUAGE", L"\"\""}, {L"DEBUG", L"1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = WinMainCommandLine(c.arguments);
        EXPECT_EQ(Engine::MyEngine::SplitCommandLine(Engine::ToWideString(line, 0)), c.options) << line;
    }
}

TEST(WinMainCommandLine, TheIssuesExamplesTakeEffect)
{
    const auto options = [](std::vector<std::string_view> arguments) {
        return Engine::MyEngine::SplitCommandLine(Engine::ToWideString(WinMainCommandLine(arguments), 0));
    };

    for (const std::string_view categories : {"GUI&MENU", "\"GUI&MENU\""}) {
        SCOPED_TRACE(categories);
        Engine::Log::ApplyParams(options({"-LOG_TO_CONSOLE_CAT_DISABLE", categories}));
        EXPECT_FALSE(Engine::Log::IsConsoleEnabled(L"GUI"));
        EXPECT_FALSE(Engine::Log::IsConsoleEnabled(L"MENU"));
        Engine::Log::SetConsoleCategory(L"GUI", true);
        Engine::Log::SetConsoleCategory(L"MENU", true);
    }

    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    const int threads = engine.GetLoopThreads();
    engine.ApplyCommandLine(options({"-THREADS", "RENDER UPDATE INPUT"}));
    EXPECT_EQ(engine.GetLoopThreads(), 7);
    engine.SetLoopThreads(threads);
}

// The real program, headless, from a temporary install folder: a scripted close or a
// termination signal ends it normally, and the configuration is saved. The output goes where
// `output` sends it (a shell redirection, run by bash); the program's exit value is returned.
int RunProgram(const TestSupport::TempFolder& folder, const std::string& script, const std::string& launcher,
               const std::string& output = "> program.out 2>&1")
{
    folder.Write("input.txt", script);
    folder.Write("run.sh", "cd '" + folder.Path().string() + "' && XDG_DATA_HOME='" +
                               (folder.Path() / "data").string() + "' VERDALUNE_INPUT_SCRIPT='" +
                               (folder.Path() / "input.txt").string() + "' " + launcher + " '" +
                               VERDALUNE_EXECUTABLE + "' -DEBUG " + output + "\nexit ${PIPESTATUS[0]}\n");
    const std::string command = "bash '" + (folder.Path() / "run.sh").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

std::filesystem::path SavedConfig(const TestSupport::TempFolder& folder)
{
    return folder.Path() / "data" / "Verdalune Mahjong" / "config.cfg";
}

// Opens the console, types the line and runs it.
std::string TypeIntoConsole(const std::string& line)
{
    return "100 KEYDOWN 0xDC\n120 KEYUP 0xDC\n200 CHAR " + line + "\n300 KEYDOWN 0x0D\n320 KEYUP 0x0D\n";
}

TEST(Program, EndsWithTheMainLoopsExitValue)
{
    struct {
        const char* name;
        const char* script; // null: "E_Exit 1" typed into the console
        const char* launcher;
        int exitValue;
        // In the engine's log, when given.
        const char* stopLine;
    } cases[] = {
        {"closed by the script", "200 CLOSE\n", "", 0, nullptr},
        {"quit by the script", "200 QUIT 5\n", "", 5, nullptr},
        // SIGTERM once the main loop has started, however long the start-up takes.
        {"terminated", "", "bash terminate-when-started.sh", 0, nullptr},
        // The console opens in debug mode and runs the typed line; the timeout only ends a
        // program that never saw it.
        {"exit typed into the console", nullptr, "timeout -s KILL 20", 0, "Engine::MyEngine::Stop Return Value0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempFolder folder;
        folder.Write("Logs/.keep", "");
        folder.Write("terminate-when-started.sh",
                     "\"$@\" & program=$!\n"
                     "for _ in $(seq 600); do grep -qs 'Engine::MyEngine::Start$' Logs/MyEngine.log && break; "
                     "sleep 0.05; done\n"
                     "kill -TERM $program\nwait $program\n");
        const std::string script = c.script != nullptr ? c.script : TypeIntoConsole("E_Exit 1");
        EXPECT_EQ(RunProgram(folder, script, c.launcher), c.exitValue) << folder.Read("program.out");
        const std::string endLine = "MainLoop ended with:" + std::to_string(c.exitValue) + "\n";
        EXPECT_NE(folder.Read("Logs/MyEngine.log").find(endLine), std::string::npos)
            << folder.Read("program.out");
        EXPECT_TRUE(std::filesystem::exists(SavedConfig(folder)));
        if (c.stopLine != nullptr) {
            EXPECT_NE(folder.Read("Logs/MyEngine.log").find(c.stopLine), std::string::npos)
                << folder.Read("Logs/MyEngine.log");
        }
    }
}

// The key left of the digit row, pressed on the real window (SDL's offscreen driver), opens the
// debug console, which then runs what is typed into it.
TEST(Program, TheConsoleKeyPressedOnTheRealWindowOpensTheDebugConsole)
{
    TestSupport::TempFolder folder;
    folder.Write("Logs/.keep", "");
    const std::string script = "100 SCANDOWN 0x29\n120 SCANUP 0x29\n200 CHAR E_Exit 1\n300 KEYDOWN 0x0D\n320 KEYUP 0x0D\n";
    EXPECT_EQ(RunProgram(folder, script, "SDL_VIDEODRIVER=offscreen timeout -s KILL 20"), 0) << folder.Read("program.out");
    EXPECT_NE(folder.Read("Logs/MyEngine.log").find("Engine::MyEngine::Stop Return Value0\n"), std::string::npos)
        << folder.Read("Logs/MyEngine.log");
}

TEST(Program, AFailedSaveAnswersNotSavedAndTheGameRunsOn)
{
    TestSupport::TempFolder folder;
    folder.Write("Logs/.keep", "");
    // The users' data folder is a file: no save folder can be made below it.
    folder.Write("data", "not a folder");
    EXPECT_EQ(RunProgram(folder, TypeIntoConsole("E_SaveConfig") + "1500 CLOSE\n", "timeout -s KILL 20"), 0)
        << folder.Read("program.out");
    const std::string log = folder.Read("Logs/log.log");
    EXPECT_NE(log.find("Console Command Typed:\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Not saved!\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Saved!\n"), std::string::npos) << log;
    // The close came after the command, and the save at exit failed as well, with a line.
    EXPECT_NE(folder.Read("Logs/MyEngine.log").find("MainLoop ended with:0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("WinMain SaveConfig config.cfg not saved!\n"), std::string::npos) << log;
}

TEST(Program, ABrokenOrClosedStderrNeitherKillsNorConfusesIt)
{
    struct {
        const char* name;
        const char* output;
    } cases[] = {
        // The reader goes away after the first byte; every later console line meets a closed pipe.
        {"stderr into a pipe that closes", "2>&1 >/dev/null | head -c1 > head.out"},
        {"stderr closed", "> program.out 2>&-"},
        {"all three closed", "<&- >&- 2>&-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempFolder folder;
        folder.Write("Logs/.keep", "");
        EXPECT_EQ(RunProgram(folder, "500 CLOSE\n", "timeout -s KILL 20", c.output), 0);
        const std::string engineLog = folder.Read("Logs/MyEngine.log");
        EXPECT_NE(engineLog.find("MainLoop ended with:0\n"), std::string::npos) << engineLog;
        EXPECT_TRUE(std::filesystem::exists(SavedConfig(folder)));
        // No log file took the place of stderr: the engine's own holds its own lines only.
        std::istringstream lines(engineLog);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.starts_with("ENGINE    T:")) << line;
    }
}

// Ends the update step of the main thread with an exception at its third call.
// Closes a program whose third update step did not end it. The time counts from the window's
// making, so it leaves room for a start-up under ThreadSanitizer on a busy machine.
constexpr const char* kCloseWhenStuck = "30000 CLOSE\n";

class FailingStep : public SigSlot::has_slots {
public:
    explicit FailingStep(std::function<void()> fail) : m_fail(std::move(fail)) {}
    int onUpdate(Engine::Timer&)
    {
        if (++m_calls == 3)
            m_fail();
        return 0;
    }

private:
    std::function<void()> m_fail;
    int m_calls = 0;
};

// The main log is checked through a capture: the log file may have been opened by an earlier
// test of this process, in another folder.
TEST(WinMain, AnyExceptionFromAMainThreadStepEndsCleanlyWithTheConfigurationSaved)
{
    struct {
        const char* name;
        std::function<void()> fail;
        const wchar_t* logLine;
    } cases[] = {
        {"standard exception", [] { throw std::runtime_error("broken step"); }, L"WinMain broken step\n"},
        {"engine error", [] { throw Engine::error(L"broken engine step"); }, L"WinMain broken engine step\n"},
        {"anything else", [] { throw 42; }, L"WinMain unknown exception\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempFolder folder;
        // Only a program that never fails is closed by this.
        folder.Write("input.txt", kCloseWhenStuck);
        EXPECT_EXIT(
            {
                if (chdir(folder.Path().c_str()) != 0)
                    std::_Exit(2);
                setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
                setenv("VERDALUNE_INPUT_SCRIPT", (folder.Path() / "input.txt").c_str(), 1);
                FailingStep step(c.fail);
                Engine::MyEngine::Instance().SignalUpdate.connect(&step, &FailingStep::onUpdate);
                Engine::LogCapture capture;
                if (WinMain(nullptr, nullptr, "", 1) != -1)
                    std::_Exit(3);
                bool logged = false;
                for (const std::wstring& line : capture.Lines()) {
                    logged = logged || line.ends_with(c.logLine);
                    // The loop was left by the exception, not ended.
                    if (line.find(L"MainLoop ended with:") != std::wstring::npos)
                        std::_Exit(4);
                }
                std::_Exit(logged ? 0 : 5);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_TRUE(std::filesystem::exists(SavedConfig(folder)));
    }
}

TEST(WinMain, TheProgramRunsWithSpriteModesDisabled)
{
    TestSupport::TempFolder folder;
    folder.Write("input.txt", kCloseWhenStuck);
    EXPECT_EXIT(
        {
            if (chdir(folder.Path().c_str()) != 0)
                std::_Exit(2);
            setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
            setenv("VERDALUNE_INPUT_SCRIPT", (folder.Path() / "input.txt").c_str(), 1);
            // Ends the program at its third update step with what a sprite parameter made there holds.
            FailingStep step([] {
                const Engine::SpriteParam param(0, 3, cml::vector4f(1, 1, 1, 1));
                std::_Exit(Engine::SpriteModesDisabled() && param.mode == 0 ? 0 : 6);
            });
            Engine::MyEngine::Instance().SignalUpdate.connect(&step, &FailingStep::onUpdate);
            WinMain(nullptr, nullptr, "", 1);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// The game's start file with a windowed 800 x 600 and every adapter size usable, so the
// smallest window (640 x 480 on the headless 1024 x 768 desktop) differs from the start.
constexpr const char* kWindowedStart =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ROOT><DEFAULT_CONFIG><DISPLAY>"
    "<ACTUAL_MODE RESOLUTION=\"800 600\" FORMAT=\"UNKNOWN\" REFRESH_RATE=\"0\" WINDOW_SIZE=\"800 600\" "
    "FULLSCREEN=\"0\" RENDERER_WINDOW_DEPEDENCY=\"SYNC\"/><DIMENSIONS USE_RES_TO_USE=\"0\"/>"
    "</DISPLAY></DEFAULT_CONFIG></ROOT>\n";

// The saved configuration as text (it is written in UTF-16LE; its characters are ASCII).
std::string SavedConfigText(const TestSupport::TempFolder& folder)
{
    std::string text;
    const std::string bytes = folder.Read(std::filesystem::relative(SavedConfig(folder), folder.Path()).string());
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        text += bytes[i];
    return text;
}

std::string SavedWindowSize(const TestSupport::TempFolder& folder)
{
    const std::string text = SavedConfigText(folder);
    const std::size_t key = text.find("WINDOW_SIZE=\"");
    if (key == std::string::npos)
        return "none in: " + text;
    const std::size_t start = key + 13;
    return text.substr(start, text.find('"', start) - start);
}

// Whatever size the player or a typed command gives the window, it is at least the smallest
// one, and that is what is kept for the next start.
TEST(Program, TinyAndNegativeWindowSizesAreRaisedAndSavedRaised)
{
    const struct {
        const char* name;
        std::string script;
        const char* saved;
        // In the log, when given.
        const char* reply;
    } cases[] = {
        {"typed 1 x 1", TypeIntoConsole("D_SetWindowSize 1 1"), "640 480", ":    Set!\n"},
        {"typed 1 x 1 with the render resolution", TypeIntoConsole("D_SetDisplayMode 1 1 0"), "640 480", nullptr},
        {"typed negative", TypeIntoConsole("D_SetWindowSize -5 -5"), "800 600",
         ":    D_SetWindowSize x y; Windowsize auf x/y setzen\n"},
        {"typed zero", TypeIntoConsole("D_SetDisplayMode 0 0 0"), "800 600", nullptr},
        {"resized to 1 x 1", "500 SIZE 1 1\n", "640 480", nullptr},
        // WM_SIZE carries 16 bits a side: the window can be no larger than the work area.
        {"resized negative", "500 SIZE -5 -5\n", "1024 745", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempFolder folder;
        folder.Write("Logs/.keep", "");
        folder.Write("Init.ini", kWindowedStart);
        EXPECT_EQ(RunProgram(folder, c.script + "1500 CLOSE\n", "timeout -s KILL 20"), 0) << folder.Read("program.out");
        EXPECT_EQ(SavedWindowSize(folder), c.saved);
        if (c.reply != nullptr) {
            EXPECT_NE(folder.Read("Logs/log.log").find(c.reply), std::string::npos) << folder.Read("Logs/log.log");
        }
    }
}

TEST(Program, AConfigurationWithATinyWindowOpensTheSmallestSize)
{
    for (const char* size : {"1 1", "-5 -5", "0 0"}) {
        SCOPED_TRACE(size);
        TestSupport::TempFolder folder;
        folder.Write("Logs/.keep", "");
        folder.Write("Init.ini", kWindowedStart);
        folder.Write("data/Verdalune Mahjong/config.cfg",
                     std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CONFIG><DISPLAY><ACTUAL_MODE RESOLUTION=\"") +
                         size + "\" FORMAT=\"XRGB8_U\" REFRESH_RATE=\"0\" WINDOW_SIZE=\"" + size +
                         "\" FULLSCREEN=\"0\" RENDERER_WINDOW_DEPEDENCY=\"SYNC\"/></DISPLAY></CONFIG>\n");
        EXPECT_EQ(RunProgram(folder, "800 CLOSE\n", "timeout -s KILL 20"), 0) << folder.Read("program.out");
        const std::string displayLog = folder.Read("Logs/Display.log");
        EXPECT_NE(displayLog.find("CHOSEN MODE:\nResolution: 640x480\nFormat: XRGB8_U\nRefreshRate: 0\nWindowSize: 640x480\n"),
                  std::string::npos)
            << displayLog;
        EXPECT_EQ(SavedWindowSize(folder), "640 480");
    }
}

TEST(Program, AStartFileThatCannotBeReadStartsInAWindowWithAWarning)
{
    const std::string start = kWindowedStart;
    for (const std::string& broken : {start.substr(0, 120), std::string("\xFF\xFE<\0R\0O", 7)}) {
        TestSupport::TempFolder folder;
        folder.Write("Logs/.keep", "");
        folder.Write("Init.ini", broken);
        EXPECT_EQ(RunProgram(folder, "800 CLOSE\n", "timeout -s KILL 20"), 0) << folder.Read("program.out");
        EXPECT_NE(folder.Read("Logs/log.log")
                      .find("Engine::MyEngine::Init Init.ini could not be read! Starting with the defaults in a window.\n"),
                  std::string::npos)
            << folder.Read("Logs/log.log");
        EXPECT_NE(SavedConfigText(folder).find("FULLSCREEN=\"0\""), std::string::npos) << SavedConfigText(folder);
    }
}

} // namespace
