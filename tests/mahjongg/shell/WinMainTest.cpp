#include "mahjongg/shell/WinMain.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
        {"quote and backslashes", {"a \"b\"", "c\\ d\\"}, "\"a \\\"b\\\"\" \"c\\ d\\\\\""},
        {"UTF-8 to Windows-1252", {"-LANGUAGE", "Fran\xC3\xA7" "ais", "\xE2\x82\xAC", "\xE4\xB8\xAD"},
         "-LANGUAGE Fran\xE7" "ais \x80 ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WinMainCommandLine(c.arguments), c.line);
    }
}

// The real program, headless, from a temporary install folder: a scripted close or a
// termination signal ends it normally, and the configuration is saved.
int RunProgram(const TestSupport::TempFolder& folder, const std::string& script, const std::string& launcher)
{
    folder.Write("input.txt", script);
    const std::string command = "cd '" + folder.Path().string() + "' && XDG_DATA_HOME='" +
                                (folder.Path() / "data").string() + "' VERDALUNE_INPUT_SCRIPT='" +
                                (folder.Path() / "input.txt").string() + "' " + launcher + " '" +
                                VERDALUNE_EXECUTABLE + "' -DEBUG > program.out 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

TEST(Program, EndsWithTheMainLoopsExitValue)
{
    struct {
        const char* name;
        const char* script;
        const char* launcher;
        int exitValue;
        // In the engine's log, when given.
        const char* stopLine;
    } cases[] = {
        {"closed by the script", "200 CLOSE\n", "", 0, nullptr},
        {"quit by the script", "200 QUIT 5\n", "", 5, nullptr},
        {"terminated", "", "timeout --preserve-status -s TERM 1", 0, nullptr},
        // The console opens in debug mode and runs the typed line; the timeout only ends a
        // program that never saw it.
        {"exit typed into the console",
         "100 KEYDOWN 0xDC\n120 KEYUP 0xDC\n200 CHAR E_Exit 1\n300 KEYDOWN 0x0D\n320 KEYUP 0x0D\n", "timeout -s KILL 20",
         0, "Engine::MyEngine::Stop Return Value0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempFolder folder;
        folder.Write("Logs/.keep", "");
        EXPECT_EQ(RunProgram(folder, c.script, c.launcher), c.exitValue) << folder.Read("program.out");
        const std::string endLine = "MainLoop ended with:" + std::to_string(c.exitValue) + "\n";
        EXPECT_NE(folder.Read("Logs/MyEngine.log").find(endLine), std::string::npos)
            << folder.Read("program.out");
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / "data" / "Verdalune Mahjong" / "config.cfg"));
        if (c.stopLine != nullptr) {
            EXPECT_NE(folder.Read("Logs/MyEngine.log").find(c.stopLine), std::string::npos)
                << folder.Read("Logs/MyEngine.log");
        }
    }
}

} // namespace
