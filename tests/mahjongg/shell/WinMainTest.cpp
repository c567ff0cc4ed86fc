#include "mahjongg/shell/WinMain.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "EngineProcess.h"
#include "ProgramRun.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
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
// termination signal ends it normally, and the configuration is saved. The script begins once
// the main loop runs. The output goes where `output` sends it (a shell redirection, run by
// bash); the program's exit value is returned. The arguments follow -DEBUG, each as one word
// (no single quote inside).
int RunProgram(const TestSupport::TempFolder& folder, const std::string& script, const std::string& launcher,
               const std::string& output = "> program.out 2>&1", const std::vector<std::string>& arguments = {})
{
    std::string words;
    for (const std::string& argument : arguments)
        words += " '" + argument + "'";
    folder.Write("input.txt", "WAIT MAINLOOP\n" + script);
    folder.Write("run.sh", "cd '" + folder.Path().string() + "' && XDG_DATA_HOME='" +
                               (folder.Path() / "data").string() + "' VERDALUNE_INPUT_SCRIPT='" +
                               (folder.Path() / "input.txt").string() + "' " + launcher + " '" +
                               VERDALUNE_EXECUTABLE + "' -DEBUG" + words + " " + output + "\nexit ${PIPESTATUS[0]}\n");
    const std::string command = "bash '" + (folder.Path() / "run.sh").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

std::filesystem::path SavedConfig(const TestSupport::TempFolder& folder)
{
    return folder.Path() / "data" / "Verdalune Mahjong" / "config.cfg";
}

// The launcher that closes the program, as a termination signal does, once its main loop runs:
// a close while it loads ends it before the game has read the files a test looks at. The
// program's output goes to program.out.
std::string CloseWhenStarted(const TestSupport::TempFolder& folder)
{
    folder.Write("close-when-started.sh",
                 "\"$@\" & program=$!\n"
                 "for _ in $(seq 1200); do grep -qs 'Engine::MyEngine::Start$' program.out && break; sleep 0.05; "
                 "done\nkill -TERM $program\nwait $program\n");
    return "bash close-when-started.sh";
}

// Opens the console, types the line and runs it. The messages reach the console in their order
// however many of them one step takes (a test's loops may run once a second).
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

// The key left of the digit row opens the debug console without typing its own character, so
// the first line typed into it runs: pressed on the real window (SDL's offscreen driver, which
// also types the key's '`'), and as the messages of a keyboard whose key types '`'.
TEST(Program, TheConsoleKeyOpensTheDebugConsoleAndTheFirstTypedCommandRuns)
{
    struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"through SDL", "100 SCANDOWN 0x29\n120 SCANUP 0x29\n"},
        {"as window messages", "100 KEYDOWN 0xDC\n100 CHAR `\n110 KEYDOWN 0xDC\n110 CHAR `\n120 KEYUP 0xDC\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempFolder folder;
        folder.Write("Logs/.keep", "");
        const std::string script = std::string(c.key) + "200 CHAR E_Exit 1\n300 KEYDOWN 0x0D\n320 KEYUP 0x0D\n";
        EXPECT_EQ(RunProgram(folder, script, "SDL_VIDEODRIVER=offscreen timeout -s KILL 20"), 0)
            << folder.Read("program.out");
        EXPECT_NE(folder.Read("Logs/MyEngine.log").find("Engine::MyEngine::Stop Return Value0\n"), std::string::npos)
            << folder.Read("Logs/MyEngine.log");
        EXPECT_NE(folder.Read("Logs/log.log").find(">    E_Exit 1\n"), std::string::npos) << folder.Read("Logs/log.log");
    }
}

// Values that hold a '-' or a blank reach the engine quoted; each option takes the value within.
TEST(Program, OptionValuesWithHyphensAndBlanksTakeEffect)
{
    const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
    struct {
        const char* name;
        std::vector<std::string> arguments;
        // Copied from the bundled content into the install folder: source, target.
        std::vector<std::pair<const char*, const char*>> copies;
        std::string script;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        // Below one step a second the loops run once a second.
        {"negative frame rate", {"-MAX_FPS", "-5"}, {}, TypeIntoConsole("E_SetMaxFPS"),
         {"FPS Render: 1FPS Update: 1FPS Input: 1\n"}, {}},
        {"effect folder with a hyphen", {"-EFFECT_ROOT_FOLDER", "my-fx"}, {{"Effects", "my-fx"}}, "",
         {"INF 0  Engine::EffectManager::Load "}, {"sprite_dx9.eff not found!", "postprocess_dx9.eff not found!"}},
        {"file system folder with a blank and a hyphen", {"-ADD_FILESYSTEM", "NATIVE", "5", "my ex-tra"},
         {{"cursor.cur", "my ex-tra/cursor.cur"}}, "", {}, {"cursor.cur not found!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempFolder folder;
        folder.Write("Logs/.keep", "");
        for (const auto& [source, target] : c.copies) {
            std::filesystem::create_directories((folder.Path() / target).parent_path());
            std::filesystem::copy(content / source, folder.Path() / target, std::filesystem::copy_options::recursive);
        }
        EXPECT_EQ(RunProgram(folder, c.script + "1500 CLOSE\n", "timeout -s KILL 20", "> program.out 2>&1", c.arguments),
                  0)
            << folder.Read("program.out");
        const std::string log = folder.Read("Logs/log.log");
        for (const std::string& line : c.present)
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        for (const std::string& line : c.absent)
            EXPECT_EQ(log.find(line), std::string::npos) << line << "\n" << log;
    }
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
    // The close came after the command, and the save at exit failed as well: its line names the
    // file and the reason, as the entry function reports an error.
    EXPECT_NE(folder.Read("Logs/MyEngine.log").find("MainLoop ended with:0\n"), std::string::npos) << log;
    std::string path = "Z:" + SavedConfig(folder).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    EXPECT_NE(log.find("ERR 0  WinMain FOPEN_S " + path + " Failed! Not a directory\n"), std::string::npos) << log;
}

// On a copy of the bundled content the game loads the tile sets and, at the end, saves the
// player's options naming the current one into the save folder.
TEST(Program, SavesTheGameOptionsWithTheBundledTileSet)
{
    TestSupport::TempFolder folder;
    std::filesystem::copy(VERDALUNE_CONTENT_DIR, folder.Path(), std::filesystem::copy_options::recursive);
    // Without the intro and the branding images the close reaches the running game, not the
    // video or the splash's images.
    std::filesystem::remove(folder.Path() / "intro.wmv");
    std::filesystem::remove_all(folder.Path() / "branding");
    EXPECT_EQ(RunProgram(folder, "", CloseWhenStarted(folder)), 0) << folder.Read("program.out");
    const std::string saved = folder.Read("data/Verdalune Mahjong/propertys.cfg");
    Engine::XML::Node options;
    ASSERT_TRUE(Engine::XML::NodeFile::FromBytes(
        options, std::span(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size())))
        << folder.Read("program.out");
    EXPECT_EQ(options.GetName(), L"PROPERTYS");
    std::wstring set;
    EXPECT_TRUE(options.GetAttribute(set, L"ACTUAL_STEINSET"));
    EXPECT_EQ(set, L"CLASSIC");
}

// The players are read from "profile.prf" in the save folder when the game starts, here from a
// plain file, and written back compressed when it ends; the manager logs to "Logs\Profil.log".
TEST(Program, KeepsItsPlayersInTheProfileFile)
{
    TestSupport::TempFolder folder;
    std::filesystem::copy(VERDALUNE_CONTENT_DIR, folder.Path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(folder.Path() / "intro.wmv");
    std::filesystem::remove_all(folder.Path() / "branding");
    folder.Write("Logs/.keep", "");
    folder.Write("data/Verdalune Mahjong/profile.prf",
                 R"(<PROFILMANAGER><PROFIL><NAME>"|Bert|"</NAME></PROFIL><PROFIL><NAME>"|Anna|"</NAME>)"
                 R"(<VALUE NAME="SOUND_VOLUME" VALUE="80"/></PROFIL><ACTIVE_PROFIL>"|Anna|"</ACTIVE_PROFIL>)"
                 R"(</PROFILMANAGER>)");
    EXPECT_EQ(RunProgram(folder, "", CloseWhenStarted(folder)), 0) << folder.Read("program.out");
    const std::string saved = folder.Read("data/Verdalune Mahjong/profile.prf");
    // A zlib stream begins 0x78.
    ASSERT_TRUE(saved.starts_with("\x78")) << folder.Read("program.out");
    Engine::XML::Node root;
    ASSERT_TRUE(Engine::XML::NodeFile::FromBytes(
        root, std::span(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size())));
    EXPECT_EQ(root.GetName(), L"PROFILMANAGER");
    const auto profiles = root.GetChildren(L"PROFIL");
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0]->GetChild(L"NAME")->GetProperties().front().GetText(), L"Bert");
    // Anna's volume as read; the options that follow the player add their defaults.
    std::map<std::wstring, std::wstring> values;
    for (const Engine::XML::Node* value : profiles[1]->GetChildren(L"VALUE"))
        values[value->FindAttribute(L"NAME")->GetText()] = value->FindAttribute(L"VALUE")->GetText();
    EXPECT_EQ(values[L"SOUND_VOLUME"], L"80");
    EXPECT_EQ(values[L"MUSIC_VOLUME"], L"50");
    EXPECT_EQ(values[L"SHOW_TUTORIALS"], L"1");
    EXPECT_EQ(root.GetChild(L"ACTIVE_PROFIL")->GetProperties().front().GetText(), L"Anna");
    const std::string log = folder.Read("Logs/Profil.log");
    EXPECT_NE(log.find("Misc::ProfilManager<class Misc::BaseProfil>::LoadFromDisc\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Misc::ProfilManager<class Misc::BaseProfil>::SaveToDisc\n"), std::string::npos) << log;
}

// The bundled level categories keep each player's unlocked categories in the profile file: the
// second normal category is locked by default and Anna's stored node unlocks it. The trees read
// her node at start and store it again at the end, in its own form; a category the content no
// longer has keeps its state; a player who unlocked nothing gets no node.
TEST(Program, KeepsEachPlayersUnlockedCategoriesInTheProfileFile)
{
    const std::string canonical = R"(<LEVEL_CATEGORIES_NORMAL NAME="ROOT">)"
                                  R"(<LEVEL_CATEGORIES_NORMAL UNLOCKED="1" NAME="NORMAL_2"/></LEVEL_CATEGORIES_NORMAL>)";
    struct {
        const char* what;
        const char* active;
        std::string annasNode;
        // Anna's node after the run.
        std::string saved;
    } cases[] = {
        {"Anna plays: her node stays as it was", "Anna", canonical, canonical},
        {"Anna plays: a default state is not kept, an unknown category is", "Anna",
         R"(<LEVEL_CATEGORIES_NORMAL NAME="ROOT"><LEVEL_CATEGORIES_NORMAL UNLOCKED="1" NAME="NORMAL_1"/>)"
         R"(<LEVEL_CATEGORIES_NORMAL UNLOCKED="1" NAME="GONE"/>)"
         R"(<LEVEL_CATEGORIES_NORMAL UNLOCKED="1" NAME="NORMAL_2"/></LEVEL_CATEGORIES_NORMAL>)",
         R"(<LEVEL_CATEGORIES_NORMAL NAME="ROOT"><LEVEL_CATEGORIES_NORMAL UNLOCKED="1" NAME="GONE"/>)"
         R"(<LEVEL_CATEGORIES_NORMAL UNLOCKED="1" NAME="NORMAL_2"/></LEVEL_CATEGORIES_NORMAL>)"},
        {"Bert plays: nothing is written for him", "Bert", canonical, canonical},
    };
    const auto read = [](const std::string& bytes) {
        Engine::XML::Node node;
        EXPECT_TRUE(Engine::XML::NodeFile::FromBytes(
            node, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        return node;
    };
    const auto text = [](const Engine::XML::Node* node) {
        std::wstring out;
        if (node != nullptr)
            Engine::XML::NodeFile::Serialize(*node, out);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempFolder folder;
        std::filesystem::copy(VERDALUNE_CONTENT_DIR, folder.Path(), std::filesystem::copy_options::recursive);
        std::filesystem::remove(folder.Path() / "intro.wmv");
        std::filesystem::remove_all(folder.Path() / "branding");
        folder.Write("data/Verdalune Mahjong/profile.prf",
                     R"(<PROFILMANAGER><PROFIL><NAME>"|Anna|"</NAME><VARIABLES>)" + c.annasNode +
                         R"(</VARIABLES></PROFIL><PROFIL><NAME>"|Bert|"</NAME></PROFIL><ACTIVE_PROFIL>"|)" +
                         c.active + R"(|"</ACTIVE_PROFIL></PROFILMANAGER>)");
        EXPECT_EQ(RunProgram(folder, "", CloseWhenStarted(folder)), 0) << folder.Read("program.out");
        const Engine::XML::Node saved = read(folder.Read("data/Verdalune Mahjong/profile.prf"));
        const auto profiles = saved.GetChildren(L"PROFIL");
        ASSERT_EQ(profiles.size(), 2u);
        const Engine::XML::Node expected = read(c.saved);
        EXPECT_EQ(text(profiles[0]->GetChild(L"VARIABLES")->GetChild(L"LEVEL_CATEGORIES_NORMAL")), text(&expected));
        EXPECT_EQ(profiles[1]->GetChild(L"VARIABLES")->GetChild(L"LEVEL_CATEGORIES_NORMAL"), nullptr);
        EXPECT_EQ(saved.GetChild(L"ACTIVE_PROFIL")->GetProperties().front().GetText(),
                  std::wstring(c.active, c.active + std::char_traits<char>::length(c.active)));
    }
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

// The bundled content asks for ENG, the texts bring GER first; a saved configuration and the
// command line ask for another language.
TEST(Program, TheLanguageFollowsInitIniTheSavedConfigurationAndTheCommandLine)
{
    struct {
        const char* name;
        const char* savedConfig; // null: none, the save folder is empty
        std::vector<std::string> arguments;
        const wchar_t* saved;
    } cases[] = {
        {"Init.ini's request takes over when its texts load", nullptr, {}, L"ENG"},
        {"the command line", nullptr, {"-LANGUAGE", "GER"}, L"GER"},
        {"the saved configuration", "<CONFIG><LANGUAGE ACTIVE_LANGUAGE=\"GER\"/></CONFIG>", {}, L"GER"},
        {"the command line over the saved configuration", "<CONFIG><LANGUAGE ACTIVE_LANGUAGE=\"GER\"/></CONFIG>",
         {"-LANGUAGE", "ENG"}, L"ENG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempFolder folder;
        for (const char* name : {"Init.ini", "texte.lng"})
            std::filesystem::copy_file(std::filesystem::path(VERDALUNE_CONTENT_DIR) / name, folder.Path() / name);
        if (c.savedConfig != nullptr)
            folder.Write("data/Verdalune Mahjong/config.cfg", c.savedConfig);
        ASSERT_EQ(RunProgram(folder, "", CloseWhenStarted(folder), "> program.out 2>&1", c.arguments), 0)
            << folder.Read("program.out");

        const std::string bytes = folder.Read("data/Verdalune Mahjong/config.cfg");
        Engine::XML::Node config;
        ASSERT_TRUE(Engine::XML::NodeFile::FromBytes(
            config, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        const Engine::XML::Node* language = config.GetChild(L"LANGUAGE");
        ASSERT_NE(language, nullptr);
        const Engine::XML::Attribute* active = language->FindAttribute(L"ACTIVE_LANGUAGE");
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->GetText(), c.saved);
    }
}

// The real program on the SDL window (offscreen), with its loops on worker threads and on the
// main thread, takes a screenshot, changes the display mode from the debug console, takes another
// and is ended from the console. The sanitizer builds run it too: a finding ends the program with
// the sanitizer's exit value.
TEST(Program, TakesScreenshotsAndChangesTheModeWithAndWithoutLoopThreads)
{
    constexpr int kScale = ProgramRun::kTimeScale;
    // Each screenshot once what comes before is drawn, the next step once it is written.
    const std::string script = ProgramRun::kDrawn + ProgramRun::TakeScreenshot(1) + TypeIntoConsole("D_SetDisplayMode 800 600 0") +
                               // SHIFT+F7: a JPG of the new mode.
                               ProgramRun::kDrawn + "0 KEYDOWN 0x10\n20 KEYDOWN 0x76\n40 KEYUP 0x76\n60 KEYUP 0x10\n" +
                               ProgramRun::Wait("SCREENSHOTS 2") + "0 CHAR E_Exit 1\nWAIT FRAMES 1\n0 KEYDOWN 0x0D\n20 KEYUP 0x0D\n";

    struct {
        const char* name;
        const char* launcher;
    } cases[] = {
        {"loops on workers", "bash with-loop-threads.sh"},
        {"loops on the main thread", ""},
    };
    // Both run at once: each waits for its script most of the time.
    std::vector<std::unique_ptr<TestSupport::TempFolder>> folders;
    std::vector<std::future<int>> exitValues;
    for (const auto& c : cases) {
        folders.push_back(std::make_unique<TestSupport::TempFolder>());
        const TestSupport::TempFolder& folder = *folders.back();
        folder.Write("Logs/.keep", "");
        folder.Write("with-loop-threads.sh", "exec \"$@\" -THREADS \"RENDER UPDATE INPUT\"\n");
        const std::string launcher = "SDL_VIDEODRIVER=offscreen timeout -s KILL " + std::to_string(20 * kScale) + " " +
                                     c.launcher;
        exitValues.push_back(std::async(std::launch::async, [&folder, &script, launcher] {
            return RunProgram(folder, script, launcher);
        }));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const TestSupport::TempFolder& folder = *folders[i];
        const int exitValue = exitValues[i].get();
        EXPECT_EQ(exitValue, 0) << folder.Read("program.out");
        if (exitValue != 0)
            continue;
        const std::string log = folder.Read("Logs/log.log");
        EXPECT_NE(log.find("D_SetDisplayMode 800 600 0\n:    Set!\n"), std::string::npos) << log;
        // The size follows the display's rules; that the command asked for a window is certain.
        const std::size_t changed = log.find("Engine::Display::SetMode Changed To\n");
        const std::string mode =
            changed == std::string::npos ? "" : log.substr(changed, log.find("DisplayMode Changed!", changed) - changed);
        EXPECT_NE(mode.find("\nFullscreen: 0\n"), std::string::npos) << log;
        EXPECT_NE(folder.Read("Logs/MyEngine.log").find("MainLoop ended with:0\n"), std::string::npos) << log;
        // No screenshot failed; each was taken in a step of its own.
        EXPECT_EQ(log.find("Engine::MyEngine::SaveScreenshot"), std::string::npos) << log;
        int screenshots = 0;
        std::error_code noFolder;
        for (const auto& entry : std::filesystem::directory_iterator(SavedConfig(folder).parent_path(), noFolder)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with("Screenshot_"))
                continue;
            ++screenshots;
            const std::string bytes = folder.Read(std::filesystem::relative(entry.path(), folder.Path()).string());
            const std::string_view signature = name.ends_with(".PNG") ? "\x89PNG" : "\xFF\xD8\xFF";
            EXPECT_TRUE(bytes.starts_with(signature)) << name;
        }
        EXPECT_EQ(screenshots, 2);
    }
}

// Ends the update step of the main thread with an exception at its third call.
// Closes a program whose third update step did not end it.
constexpr const char* kCloseWhenStuck = "WAIT MAINLOOP\nWAIT FRAMES 100\n0 CLOSE\n";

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
        EngineProcess::InInstallFolder(folder, [&] {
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
        });
        EXPECT_TRUE(std::filesystem::exists(SavedConfig(folder)));
    }
}

TEST(WinMain, TheProgramRunsWithSpriteModesDisabled)
{
    TestSupport::TempFolder folder;
    folder.Write("input.txt", kCloseWhenStuck);
    EngineProcess::InInstallFolder(folder, [&folder] {
        setenv("VERDALUNE_INPUT_SCRIPT", (folder.Path() / "input.txt").c_str(), 1);
        // Ends the program at its third update step with what a sprite parameter made there holds.
        FailingStep step([] {
            const Engine::SpriteParam param(0, 3, cml::vector4f(1, 1, 1, 1));
            std::_Exit(Engine::SpriteModesDisabled() && param.mode == 0 ? 0 : 6);
        });
        Engine::MyEngine::Instance().SignalUpdate.connect(&step, &FailingStep::onUpdate);
        WinMain(nullptr, nullptr, "", 1);
        std::_Exit(7);
    });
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
