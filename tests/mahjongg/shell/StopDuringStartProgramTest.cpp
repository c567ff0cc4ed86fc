// A stop while the game starts: a close, a quit message or a termination signal during the intro,
// the splash or the loading ends the real program with the stop's exit value, as at any end.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "support/TempFolder.h"

namespace {

// The bundled game without the intro and the splash's logos, which the phases add.
const std::vector<const char*> kGame = {"Init.ini",     "font.fnt",     "texte.lng",  "Fonts",  "Effects",
                                        "gui",          "input.put",    "cursor.cur", "Stones.stn",
                                        "Tiles",        "Boards",       "level",      "default_propertys.cfg",
                                        "sounds.tload", "Sounds",       "music.msc",  "splash.spl"};

// SIGTERM is sent once the line is in the engine's log: the window is open then, so the signal
// closes it.
constexpr const char* kStarted = "Engine::MyEngine::Init Succeded!";

struct StartStop {
    const char* name;
    // The input script; its lines at time 0 are handled by the first look at the window.
    const char* script;
    // SIGTERM once kStarted is logged.
    bool terminate;
    int exitValue;
};

struct StartPhase {
    // Besides kGame.
    std::vector<const char*> content;
    // What the log holds when the stop came in this phase, if anything does.
    const char* proof;
};

std::filesystem::path StoppedRunSaveFolder(const TestSupport::TempFolder& folder)
{
    return folder.Path() / "data" / "Verdalune Mahjong";
}

int RunStopped(const TestSupport::TempFolder& folder, const StartStop& stop)
{
    folder.Write("input.txt", stop.script);
    std::string run = "cd '" + folder.Path().string() + "'\nXDG_DATA_HOME='" + (folder.Path() / "data").string() +
                      "' VERDALUNE_INPUT_SCRIPT='" + (folder.Path() / "input.txt").string() +
                      "' SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null timeout -s KILL " +
                      std::to_string(60 * ProgramRun::kTimeScale) + " '" + VERDALUNE_EXECUTABLE +
                      "' -DEBUG > program.out 2>&1 &\nprogram=$!\n";
    if (stop.terminate)
        run += "for _ in $(seq 1200); do grep -qs '" + std::string(kStarted) +
               "' Logs/MyEngine.log && break; sleep 0.05; done\nkill -TERM $program\n";
    run += "wait $program\n";
    folder.Write("run.sh", run);
    const std::string command = "bash '" + (folder.Path() / "run.sh").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

// Every error line of the log, but a save file a first start does not find.
std::string ErrorLines(const std::string& log)
{
    std::istringstream lines(log);
    std::string errors;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" ERR ") != std::string::npos && !line.ends_with(" not found!"))
            errors += line + "\n";
    }
    return errors;
}

// Each stop in the phase, all at once, each in a folder of its own whose save folder holds the
// player's game options.
void ExpectStopsEndTheStart(const StartPhase& phase, const std::vector<StartStop>& stops)
{
    // A whole options file (a stop that comes after the loading read it must find nothing wrong
    // with it), which no save of the game writes.
    const std::string playersOptions = "<PROPERTYS NOTE=\"the player's own options, never written over unread\"/>\n";
    std::vector<std::unique_ptr<TestSupport::TempFolder>> folders;
    std::vector<std::future<int>> exitValues;
    for (const StartStop& stop : stops) {
        folders.push_back(std::make_unique<TestSupport::TempFolder>());
        const TestSupport::TempFolder& folder = *folders.back();
        std::vector<const char*> content = kGame;
        content.insert(content.end(), phase.content.begin(), phase.content.end());
        ProgramRun::CopyContent(folder, content, ProgramRun::kBoardMenu);
        folder.Write("data/Verdalune Mahjong/propertys.cfg", playersOptions);
        exitValues.push_back(
            std::async(std::launch::async, [&folder, &stop] { return RunStopped(folder, stop); }));
    }
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const StartStop& stop = stops[i];
        SCOPED_TRACE(stop.name);
        const TestSupport::TempFolder& folder = *folders[i];
        EXPECT_EQ(exitValues[i].get(), stop.exitValue) << folder.Read("program.out");
        const std::string log = folder.Read("Logs/log.log");
        EXPECT_EQ(ErrorLines(log), "") << log;
        EXPECT_TRUE(std::filesystem::exists(StoppedRunSaveFolder(folder) / "config.cfg")) << log;
        // A scripted stop lands in the phase for certain: the rest of the start never ran.
        if (stop.terminate)
            continue;
        if (phase.proof != nullptr) {
            EXPECT_NE(log.find(phase.proof), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("Mahjongg::MahjonggGame::StartLevel"), std::string::npos) << log;
        EXPECT_EQ(folder.Read("data/Verdalune Mahjong/propertys.cfg"), playersOptions);
    }
}

TEST(StopDuringStart, DuringTheIntro)
{
    // The clip may show its first picture before the window's first look at its messages.
    ExpectStopsEndTheStart({{"intro.wmv"}, "frames shown, the window was closed"},
                           {{"quit message", "0 QUIT 5\n", false, 5}, {"window closed", "0 CLOSE\n", false, 0}});
}

TEST(StopDuringStart, DuringTheSplash)
{
    // The first logo shows for seconds: the signal lands while it does, or later in the start.
    ExpectStopsEndTheStart({{"branding"}, nullptr},
                           {{"quit message", "0 QUIT 6\n", false, 6},
                            {"window closed", "0 CLOSE\n", false, 0},
                            {"terminated", "", true, 0}});
}

TEST(StopDuringStart, DuringTheLoading)
{
    ExpectStopsEndTheStart({{}, nullptr},
                           {{"quit message", "0 QUIT 7\n", false, 7}, {"terminated", "", true, 0}});
}

} // namespace
