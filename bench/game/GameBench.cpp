// The game on the machine's GL (llvmpipe when headless), on the bundled content without the intro:
//   start   from exec to the first presented frame of the first level (tile set and level loaded
//           and drawn), the effect cache warm; median of five starts; and to the first frame of
//           the GUI test screen (the tests' menu file that shows it). A busy machine stretches both as it stretches the
//           bare GL program's first frame (a window, a context, one drawn and one shown quad):
//           the budget is the game's share, the level's median less the bare program's (<= 80 ms).
//           The level's start is shown split into exec to main, the engine's start, the game's
//           construction and its first frame (medians), and one more start prints the rows of
//           its construction as "rows" does
//   idle    the game's frame at 1024 x 768 with the still GUI test screen drawn back to back, as
//           with the render rate uncapped (>= 400 frames per second once the GUI system drew the
//           screen into its cache texture), each drawn in full (the device told to redraw)
//   reused  the same frame when the device finds it the same as the last one and shows it
//           again without drawing: CPU time of the whole process per frame, at most a tenth of
//           a drawn frame's
//   rows    the game's construction on all the bundled content (its menus too) step by step:
//           the time of each row of the loading, as the game logs it with the splash's progress
//   players a screen change into the players' screen, which refills its list with a button per
//           player, with 5 players: median of 20 (<= 2 ms)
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
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/rendering/SpriteParam.h"
#include "engine/engine/resources/FileSystemType.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "mahjongg/menus/MenuManager.h"
#include "mahjongg/shell/MahjonggGame.h"
#include "misc/BaseProfil.h"
#include "misc/ProfilManager.h"
#include "mahjongg/shell/STATIC_INIT.h"
#include "platform/gfx/GfxDevice.h"
#include "support/LevelContent.h"

extern char** environ;

namespace {

constexpr int kStarts = 5;
constexpr double kStartShareBudgetMs = 80.0;
// The test screen caches its still GUI as one texture (CACHE_TEXTURE after 100 ms).
constexpr double kMinIdleFramesPerSecond = 400.0;
constexpr double kMaxCacheWaitMs = 3000.0;
constexpr int kIdleFrames = 400;
constexpr double kMaxReusedShare = 0.10;
constexpr int kPlayerScreenRounds = 20;
constexpr double kPlayerScreenBudgetMs = 2.0;

double Clock(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

double Now()
{
    return Clock(CLOCK_MONOTONIC);
}

// Milliseconds of CPU time of every thread of the process, the driver's included.
double ProcessCpu()
{
    return Clock(CLOCK_PROCESS_CPUTIME_ID);
}

// The construction's rows among the log lines, with the time each took.
void PrintRows(const std::vector<std::wstring>& lines)
{
    for (const std::wstring& line : lines) {
        const std::size_t at = line.find(L"progress ");
        if (at != std::wstring::npos)
            std::printf("  %s", Engine::ToNarrowString(line.substr(at), 65001).c_str());
    }
    std::fflush(stdout);
}

// In the child: the program's start-up as WinMain does it, one frame, then (when asked) the
// idle frames, drawn and reused. Prints "<first frame time> <drawn frames per second> <CPU ms
// per drawn frame> <CPU ms per reused frame>" on stdout.
// The screen is the one the menu files of the folder it runs in show first.
int RunGame(bool measureIdle, bool rows)
{
    const double entered = Now();
    Engine::DisableSpriteModes();
    static STATIC_INIT registration(Engine::MyEngine::Instance());
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::MyEngineInitParams params;
    params.saveFolderFileSystemType = Engine::FileSystemType::NATIVE;
    params.fileSystems.push_back({Engine::FileSystemType::GOB, 0, L"mahjong*.gob", false});
    if (!engine.Init(params))
        return 2;
    const double engineStarted = Now();
    double constructed = 0.0;
    double firstFrame = 0.0;
    double idle = 0.0;
    double drawnCpu = 0.0;
    double reusedCpu = 0.0;
    {
        std::optional<Engine::LogCapture> capture;
        if (rows) {
            Engine::Log::ReportingLevel(Engine::LogSeverity::DBG).store(Engine::LogLevel::L1);
            capture.emplace();
        }
        Mahjongg::MahjonggGame game(false);
        constructed = Now();
        if (capture) {
            Engine::Log::ReportingLevel(Engine::LogSeverity::DBG).store(Engine::LogLevel::OFF);
            PrintRows(capture->Lines());
            return 0;
        }
        game.onRender(engine.GetRenderTimer());
        firstFrame = Now();
        auto* renderer = dynamic_cast<D3D9::D3D9Renderer*>(engine.GetRenderer());
        Platform::GfxDevice* device = renderer != nullptr ? renderer->GetDevice() : nullptr;
        if (measureIdle && device != nullptr) {
            // Nothing updates the GUI here, so it stays still and is cached after its delay.
            const Engine::GUISystem& gui = *engine.GetGUISystem();
            // The game draws a frame only when something changed: each of these is asked for.
            for (const double waitStart = Now(); gui.GetCachingStatus() != L"GUI cached!" && Now() - waitStart < kMaxCacheWaitMs;) {
                engine.RequestFrame();
                game.onRender(engine.GetRenderTimer());
            }
            if (gui.GetCachingStatus() != L"GUI cached!")
                std::fprintf(stderr, "the test screen was not cached\n");
            const auto start = std::chrono::steady_clock::now();
            const double cpuBefore = ProcessCpu();
            for (int frame = 0; frame < kIdleFrames; ++frame) {
                device->RequestRedraw();
                engine.RequestFrame();
                game.onRender(engine.GetRenderTimer());
            }
            drawnCpu = (ProcessCpu() - cpuBefore) / kIdleFrames;
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            idle = kIdleFrames / took.count();
            const Platform::GfxFrameCounters counters = device->GetFrameCounters();
            const double reusedBefore = ProcessCpu();
            for (int frame = 0; frame < kIdleFrames; ++frame) {
                engine.RequestFrame();
                game.onRender(engine.GetRenderTimer());
            }
            reusedCpu = (ProcessCpu() - reusedBefore) / kIdleFrames;
            // Every one of those frames must have been reused, else the figure says nothing.
            if (device->GetFrameCounters().reusedFrames - counters.reusedFrames != kIdleFrames)
                reusedCpu = -1.0;
        }
    }
    engine.Release();
    std::printf("%.3f %.1f %.4f %.4f %.3f %.3f %.3f\n", firstFrame, idle, drawnCpu, reusedCpu, entered, engineStarted,
                constructed);
    std::fflush(stdout);
    return 0;
}

// In the child, in a mirror of all the bundled content: the construction's rows as the game
// logs them, then the players' screen entered with 5 players. Prints its own lines; answers 1
// when the screen change missed its budget.
int RunRows()
{
    Engine::DisableSpriteModes();
    static STATIC_INIT registration(Engine::MyEngine::Instance());
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::MyEngineInitParams params;
    params.saveFolderFileSystemType = Engine::FileSystemType::NATIVE;
    if (!engine.Init(params))
        return 2;
    bool ok = true;
    {
        Engine::Log::ReportingLevel(Engine::LogSeverity::DBG).store(Engine::LogLevel::L1);
        Engine::LogCapture capture;
        const double before = Now();
        Mahjongg::MahjonggGame game(false);
        const double constructed = Now() - before;
        Engine::Log::ReportingLevel(Engine::LogSeverity::DBG).store(Engine::LogLevel::OFF);
        std::printf("construction on all the bundled content %8.1f ms, by row (progress after the row):\n",
                    constructed);
        PrintRows(capture.Lines());

        auto& profiles = *game.GetProfilManager();
        for (const wchar_t* name : {L"Anna", L"Bert", L"Carla", L"Dora", L"Emil"})
            profiles.AddProfil(false, std::make_shared<Misc::BaseProfil>(name));
        profiles.SetActiveProfilByName(L"Carla");
        Menues::MenuManager& menus = *game.GetMenuManager();
        std::vector<double> changes;
        for (int round = 0; round < kPlayerScreenRounds; ++round) {
            menus.SetActiveMenu(L"HAUPTMENU", 0.0);
            const double start = Now();
            menus.SetActiveMenu(L"PROFIL", 0.0);
            changes.push_back(Now() - start);
        }
        std::sort(changes.begin(), changes.end());
        const double median = changes[changes.size() / 2];
        ok = median <= kPlayerScreenBudgetMs && menus.GetActiveMenuName() == L"PROFIL";
        std::printf("players' screen with 5 players refilled %8.3f ms  (median of %d)  budget %.0f ms  %s\n", median,
                    kPlayerScreenRounds, kPlayerScreenBudgetMs, ok ? "ok" : "MISSED");
        std::fflush(stdout);
    }
    engine.Release();
    return ok ? 0 : 1;
}

// In the child: the bare GL start, printed as RunGame prints its first frame.
int RunFloor()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 2;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
    if (window == nullptr || SDL_GL_CreateContext(window) == nullptr)
        return 2;
    const char* vertexSource = "#version 330 core\nout vec2 uv;\nvoid main() {\n"
                               "vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
                               "uv = p; gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
    const char* fragmentSource = "#version 330 core\nin vec2 uv; uniform sampler2D picture; out vec4 colour;\n"
                                 "void main() { colour = texture(picture, uv) * vec4(uv, 1.0, 1.0); }\n";
    const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(vertex, 1, &vertexSource, nullptr);
    glShaderSource(fragment, 1, &fragmentSource, nullptr);
    glCompileShader(vertex);
    glCompileShader(fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glUseProgram(program);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    std::vector<std::uint32_t> texels(64 * 64, 0xff80c040u);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 768, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
    glViewport(0, 0, 1024, 768);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(window);
    glFinish();
    std::printf("%.3f 0.0 0.0 0.0\n", Now());
    std::fflush(stdout);
    // Ends without tidying up: only the time to the frame counts.
    std::_Exit(0);
}

struct StartResult {
    double ms = -1.0;
    double idle = 0.0;
    double drawnCpu = 0.0;
    double reusedCpu = 0.0;
    // Of the level's start: exec to main, the engine's start, the game's construction and its
    // first frame (the floor's own start reports none of these).
    double toMain = 0.0;
    double engine = 0.0;
    double construction = 0.0;
    double frame = 0.0;
};

// mode: "--start", "--start-testscreen" or "--start-idle".
StartResult Start(const char* self, std::string mode)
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
    double entered = 0.0;
    double engineStarted = 0.0;
    double constructed = 0.0;
    const int fields = std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf %lf %lf", &firstFrame, &result.idle,
                                   &result.drawnCpu, &result.reusedCpu, &entered, &engineStarted, &constructed);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || fields < 4)
        return {};
    result.ms = firstFrame - before;
    if (fields == 7) {
        result.toMain = entered - before;
        result.engine = engineStarted - entered;
        result.construction = constructed - engineStarted;
        result.frame = firstFrame - constructed;
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--start" || mode == "--start-testscreen" || mode == "--start-idle" || mode == "--start-rows")
        return RunGame(mode == "--start-idle", mode == "--start-rows");
    if (mode == "--rows")
        return RunRows();
    if (mode == "--floor")
        return RunFloor();

    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    char folder[] = "/tmp/verdalune-game-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 2;
    setenv("XDG_DATA_HOME", folder, 1);
    // Every start deals the same board.
    setenv("VERDALUNE_SEED", "0", 1);
    // The game runs in a mirror of the content folder without the intro clip, the branding
    // images and the menus: the start is timed to the level's first frame, not the video's,
    // the images' or the main menu's.
    // The splash screen's loading frames are part of it; a second mirror without "splash.spl"
    // tells what they cost. The test screen and the idle frames run in a third one whose menu
    // file is the tests' that shows the GUI test screen.
    const auto mirror = [&folder](const char* name, const char* without, const char* menuFile) {
        const std::filesystem::path content = std::filesystem::path(folder) / name;
        BenchSupport::MirrorLevelContent(content, VERDALUNE_CONTENT_DIR, VERDALUNE_TEST_MENUS_DIR, false, {without},
                                         menuFile);
        return content;
    };
    const std::filesystem::path content = mirror("content", "", "menu_ingame.mnu");
    const std::filesystem::path bare = mirror("content-without-splash", "splash.spl", "menu_ingame.mnu");
    const std::filesystem::path testScreen = mirror("content-testscreen", "", "menu_testscreen.mnu");
    // The construction's rows and the players' screen on all the bundled content, menus too.
    const std::filesystem::path all = std::filesystem::path(folder) / "content-all";
    std::filesystem::create_directories(all / "Logs");
    for (const auto& entry : std::filesystem::directory_iterator(VERDALUNE_CONTENT_DIR)) {
        const std::string file = entry.path().filename().string();
        if (file != "intro.wmv" && file != "branding" && file != "Logs")
            std::filesystem::create_symlink(entry.path(), all / file);
    }
    if (chdir(all.c_str()) != 0)
        return 2;
    // Its lines go straight to this program's output; the engine's log lines do not.
    const int rows = std::system(("'" + self.string() + "' --rows 2>/dev/null").c_str());
    const bool rowsOk = rows == 0;
    if (chdir(content.c_str()) != 0)
        return 2;

    // The first start fills the effect cache.
    const StartResult cold = Start(self.c_str(), "--start");
    std::vector<StartResult> levelStarts;
    for (int i = 0; i < kStarts; ++i)
        levelStarts.push_back(Start(self.c_str(), "--start"));
    std::vector<double> starts;
    for (const StartResult& start : levelStarts)
        starts.push_back(start.ms);
    const auto medianOf = [&levelStarts](double StartResult::*part) {
        std::vector<double> values;
        for (const StartResult& start : levelStarts)
            values.push_back(start.*part);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("the level start's construction by row (progress after the row):\n");
    std::fflush(stdout);
    std::system(("'" + self.string() + "' --start-rows 2>/dev/null").c_str());
    std::vector<double> testScreenStarts;
    if (chdir(testScreen.c_str()) != 0)
        return 2;
    for (int i = 0; i < kStarts; ++i)
        testScreenStarts.push_back(Start(self.c_str(), "--start-testscreen").ms);
    const StartResult idle = Start(self.c_str(), "--start-idle");
    std::vector<double> floorStarts;
    for (int i = 0; i < kStarts; ++i)
        floorStarts.push_back(Start(self.c_str(), "--floor").ms);
    std::vector<double> bareStarts;
    if (chdir(bare.c_str()) != 0)
        return 2;
    Start(self.c_str(), "--start");
    for (int i = 0; i < kStarts; ++i)
        bareStarts.push_back(Start(self.c_str(), "--start").ms);
    std::filesystem::remove_all(folder);
    std::sort(bareStarts.begin(), bareStarts.end());
    std::sort(floorStarts.begin(), floorStarts.end());
    std::sort(testScreenStarts.begin(), testScreenStarts.end());
    const double testScreenMedian = testScreenStarts[kStarts / 2];
    const bool testScreenOk = testScreenStarts.front() >= 0.0;
    const double floorMedian = floorStarts[kStarts / 2];

    std::sort(starts.begin(), starts.end());
    const double median = starts[kStarts / 2];
    const double share = median - floorMedian;
    const bool startOk = starts.front() >= 0.0 && floorStarts.front() >= 0.0 && share <= kStartShareBudgetMs;
    const bool idleOk = idle.ms >= 0.0 && idle.idle >= kMinIdleFramesPerSecond;
    const double reusedShare = idle.drawnCpu > 0.0 ? idle.reusedCpu / idle.drawnCpu : -1.0;
    const bool reusedOk = idle.reusedCpu >= 0.0 && reusedShare >= 0.0 && reusedShare <= kMaxReusedShare;
    std::printf("start (cold cache)      %8.1f ms\n", cold.ms);
    std::printf("level start (warm), med %8.1f ms  (of", median);
    for (const double ms : starts)
        std::printf(" %.1f", ms);
    std::printf(")\n");
    std::printf("  exec to main %.1f, engine's start %.1f, game's construction %.1f, first frame %.1f ms (medians)\n",
                medianOf(&StartResult::toMain), medianOf(&StartResult::engine),
                medianOf(&StartResult::construction), medianOf(&StartResult::frame));
    std::printf("  without the splash    %8.1f ms  (median)\n", bareStarts[kStarts / 2]);
    std::printf("start of the test screen %7.1f ms  (median)  %s\n", testScreenMedian, testScreenOk ? "ok" : "FAILED");
    std::printf("bare GL program (floor) %8.1f ms  (median; window, context, one drawn and one shown quad)\n",
                floorMedian);
    std::printf("level start less floor  %8.1f ms  budget %.0f ms  %s\n", share, kStartShareBudgetMs,
                startOk ? "ok" : "MISSED");
    std::printf("idle frame, 1024 x 768  %8.1f frames/s  budget %.0f  %s\n", idle.idle, kMinIdleFramesPerSecond,
                idleOk ? "ok" : "MISSED");
    std::printf("CPU per drawn frame     %8.3f ms (all threads)\n", idle.drawnCpu);
    std::printf("CPU per reused frame    %8.3f ms  %.1f %% of a drawn one  budget %.0f %%  %s\n", idle.reusedCpu,
                reusedShare * 100.0, kMaxReusedShare * 100.0, reusedOk ? "ok" : "MISSED");
    return startOk && testScreenOk && idleOk && reusedOk && rowsOk ? 0 : 1;
}
