// The game on the machine's GL (llvmpipe when headless), in the bundled content folder:
//   start   from exec to the first presented frame, the effect cache warm; median of five starts
//           (<= 250 ms)
//   idle    the game's frame at 1024 x 768 drawn back to back, as with the render rate uncapped
//           (>= 400 frames per second)
// Each start is a fresh process (this program run with "--start"), which goes through the
// program's own start-up: engine, plug-ins, display, device, effects, sound, then the game.
// The save folder (and with it the effect cache) is a temporary one, warmed by one start first.
// Run with SDL_VIDEODRIVER=offscreen and LP_NUM_THREADS set to the core count.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Timer.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/engine/resources/FileSystemType.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "mahjongg/shell/STATIC_INIT.h"

extern char** environ;

namespace {

constexpr int kStarts = 5;
constexpr double kStartBudgetMs = 250.0;
constexpr double kMinIdleFramesPerSecond = 400.0;
constexpr int kIdleFrames = 400;

double Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// In the child: the program's start-up as WinMain does it, one frame, then (when asked) the
// idle frames. Prints "<first frame time> <idle frames per second>" on stdout.
int RunGame(bool measureIdle)
{
    Engine::DisableSpriteModes();
    static STATIC_INIT registration(Engine::MyEngine::Instance());
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::MyEngineInitParams params;
    params.saveFolderFileSystemType = Engine::FileSystemType::NATIVE;
    params.fileSystems.push_back({Engine::FileSystemType::GOB, 0, L"mahjong*.gob", false});
    if (!engine.Init(params))
        return 2;
    double firstFrame = 0.0;
    double idle = 0.0;
    {
        Mahjongg::MahjonggGame game(false);
        game.onRender(engine.GetRenderTimer());
        firstFrame = Now();
        if (measureIdle) {
            const auto start = std::chrono::steady_clock::now();
            for (int frame = 0; frame < kIdleFrames; ++frame)
                game.onRender(engine.GetRenderTimer());
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            idle = kIdleFrames / took.count();
        }
    }
    engine.Release();
    std::printf("%.3f %.1f\n", firstFrame, idle);
    std::fflush(stdout);
    return 0;
}

struct StartResult {
    double ms = -1.0;
    double idle = 0.0;
};

StartResult Start(const char* self, bool measureIdle)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The engine's log lines would cost the measured process its time on a terminal.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string mode = measureIdle ? "--start-idle" : "--start";
    char* argv[] = {const_cast<char*>(self), mode.data(), nullptr};
    const double before = Now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    if (spawned != 0)
        return {};
    int status = 0;
    waitpid(child, &status, 0);
    StartResult result;
    double firstFrame = 0.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lf %lf", &firstFrame, &result.idle) != 2)
        return {};
    result.ms = firstFrame - before;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::string(argv[1]) == "--start" || std::string(argv[1]) == "--start-idle"))
        return RunGame(std::string(argv[1]) == "--start-idle");

    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    char folder[] = "/tmp/verdalune-game-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 2;
    setenv("XDG_DATA_HOME", folder, 1);
    std::filesystem::create_directories(std::filesystem::path(VERDALUNE_CONTENT_DIR) / "Logs");
    if (chdir(VERDALUNE_CONTENT_DIR) != 0)
        return 2;

    // The first start fills the effect cache.
    const StartResult cold = Start(self.c_str(), false);
    std::vector<double> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.push_back(Start(self.c_str(), false).ms);
    const StartResult idle = Start(self.c_str(), true);
    std::filesystem::remove_all(folder);

    std::sort(starts.begin(), starts.end());
    const double median = starts[kStarts / 2];
    const bool startOk = starts.front() >= 0.0 && median <= kStartBudgetMs;
    const bool idleOk = idle.ms >= 0.0 && idle.idle >= kMinIdleFramesPerSecond;
    std::printf("start (cold cache)      %8.1f ms\n", cold.ms);
    std::printf("start (warm), median    %8.1f ms  (of", median);
    for (const double ms : starts)
        std::printf(" %.1f", ms);
    std::printf(")  budget %.0f ms  %s\n", kStartBudgetMs, startOk ? "ok" : "MISSED");
    std::printf("idle frame, 1024 x 768  %8.1f frames/s  budget %.0f  %s\n", idle.idle, kMinIdleFramesPerSecond,
                idleOk ? "ok" : "MISSED");
    return startOk && idleOk ? 0 : 1;
}
