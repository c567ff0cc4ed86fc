// The program at rest: verdalune-mahjong in the bundled content folder showing its first level,
// with nothing moving on it, for 10 s after the tiles have flown in:
//   cpu     CPU time of the whole process (its GL driver's threads included) per second of wall
//           time, at the default 120 steps per second (<= 2 % of a core, with 4 and with 2
//           llvmpipe threads) and at "-MAX_FPS 30"; on the X server, its CPU time as well
//           (<= 1 % of a core): a frame the same as the last one is neither drawn nor shown
//   memory  peak RSS (VmHWM) at the end (<= 120 MiB, the GL driver included), and what it is
//           made of: the GL driver's libraries (Mesa's *_dri.so and the LLVM it compiles shaders
//           with), the other libraries and the program, the heap (where llvmpipe keeps its
//           textures, buffers and compiled shaders too) and the rest (thread stacks, other
//           mappings). The peak less the driver's code has a budget of its own (<= 60 MB).
//           These runs use a mirror of the content folder without the intro clip; one more run
//           with the clip shows what playing it adds to the peak (the decoders' libraries stay
//           mapped, their memory goes back when the clip ends). Figures are MiB.
// Each runs headless (SDL's offscreen driver) and, when Xvfb is installed, on an X server of its
// own with SDL's x11 driver. The save folder is a temporary one. An argument names another
// build of the program to measure instead (to compare with an earlier one).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LevelContent.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// The level's start: its deal-in flight, with time to spare on a busy machine.
constexpr auto kSettle = 8s;
constexpr auto kMeasured = 10s;
constexpr double kMaxCpuShare = 0.02;
constexpr double kMaxServerCpuShare = 0.01;
constexpr double kMaxPeakMb = 120.0;
constexpr double kMaxOwnPeakMb = 60.0;

std::optional<pid_t> Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                           int outputTo = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputTo >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputTo, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // The engine's log lines would cost the measured process its time on a terminal.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.emplace_back(*variable);
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (const std::string& variable : variables)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    return pid;
}

void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    for (int tries = 0; tries < 50; ++tries) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(100ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

// utime + stime of every thread, in seconds.
std::optional<double> CpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The command name may hold blanks: the fields count from its closing parenthesis.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14 || index == 15)
            ticks += std::stod(field);
        if (index == 15)
            return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    return std::nullopt;
}

double PeakMb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return -1.0;
}

struct Resident {
    double driverMb = 0.0;
    double librariesMb = 0.0;
    double heapMb = 0.0;
    double restMb = 0.0;
};

Resident ResidentParts(pid_t pid)
{
    Resident parts;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string mapping;
    for (std::string line; std::getline(smaps, line);) {
        const std::size_t dash = line.find('-');
        if (dash != std::string::npos && dash > 0 && line.find_first_not_of("0123456789abcdef") == dash) {
            const std::size_t slash = line.find('/');
            mapping = slash != std::string::npos                 ? line.substr(slash)
                      : line.find("[heap]") != std::string::npos ? std::string("[heap]")
                                                                 : std::string();
            continue;
        }
        if (line.rfind("Rss:", 0) != 0)
            continue;
        const double mb = std::stod(line.substr(4)) / 1024.0;
        if (mapping.find("libLLVM") != std::string::npos || mapping.find("_dri.so") != std::string::npos)
            parts.driverMb += mb;
        else if (mapping == "[heap]")
            parts.heapMb += mb;
        else if (!mapping.empty() && mapping.find(".so") != std::string::npos)
            parts.librariesMb += mb;
        else if (!mapping.empty() && std::filesystem::path(mapping).filename() == "verdalune-mahjong")
            parts.librariesMb += mb;
        else
            parts.restMb += mb;
    }
    return parts;
}

struct Measured {
    double cpuShare = -1.0;
    double serverCpuShare = -1.0;
    double peakMb = -1.0;
    Resident parts;
};

// server: the X server the program shows its window on, 0 for none.
Measured Measure(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, pid_t server)
{
    const std::optional<pid_t> pid = Spawn(arguments, environment);
    if (!pid)
        return {};
    std::this_thread::sleep_for(kSettle);
    const std::optional<double> before = CpuSeconds(*pid);
    const std::optional<double> serverBefore = server != 0 ? CpuSeconds(server) : std::nullopt;
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kMeasured);
    const std::optional<double> after = CpuSeconds(*pid);
    const std::optional<double> serverAfter = server != 0 ? CpuSeconds(server) : std::nullopt;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    Measured result;
    if (serverBefore && serverAfter)
        result.serverCpuShare = (*serverAfter - *serverBefore) / took.count();
    if (before && after) {
        result.cpuShare = (*after - *before) / took.count();
        result.peakMb = PeakMb(*pid);
        result.parts = ResidentParts(*pid);
    }
    Stop(*pid);
    return result;
}

// An X server of its own: Xvfb picks a free display and writes its number to the pipe.
struct XServer {
    pid_t pid = 0;
    std::string display;
};

std::optional<XServer> StartXvfb()
{
    int numbers[2];
    if (pipe(numbers) != 0)
        return std::nullopt;
    const std::optional<pid_t> pid =
        Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, numbers[1]);
    close(numbers[1]);
    std::string text;
    char buffer[32];
    for (ssize_t got; pid && text.find('\n') == std::string::npos &&
                      (got = read(numbers[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(numbers[0]);
    if (!pid)
        return std::nullopt;
    if (text.empty() || text.find_first_not_of("0123456789\n") != std::string::npos) {
        Stop(*pid);
        return std::nullopt;
    }
    return XServer{*pid, ":" + text.substr(0, text.find('\n'))};
}

} // namespace

int main(int argc, char** argv)
{
    const std::string game = argc > 1 ? std::filesystem::absolute(argv[1]).string() : VERDALUNE_GAME;
    char folder[] = "/tmp/verdalune-idle-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 2;
    std::filesystem::create_directories(std::filesystem::path(VERDALUNE_CONTENT_DIR) / "Logs");
    // The level as the player sees it after the intro, without the intro's own peak; and with
    // the intro.
    const std::filesystem::path withoutIntro = std::filesystem::path(folder) / "content";
    const std::filesystem::path withIntro = std::filesystem::path(folder) / "content-intro";
    for (const std::filesystem::path& mirror : {withoutIntro, withIntro})
        BenchSupport::MirrorLevelContent(mirror, VERDALUNE_CONTENT_DIR, VERDALUNE_TEST_MENUS_DIR, mirror == withIntro);
    // Every run deals the same board.
    const std::vector<std::string> common = {std::string("XDG_DATA_HOME=") + folder, "ALSOFT_DRIVERS=null",
                                             "VERDALUNE_SEED=0"};

    struct Screen {
        std::string name;
        std::vector<std::string> environment;
        pid_t server;
    };
    std::vector<Screen> screens = {{"offscreen", {"SDL_VIDEODRIVER=offscreen"}, 0}};
    std::optional<XServer> xserver = StartXvfb();
    if (xserver)
        screens.push_back(
            {"x11 (Xvfb " + xserver->display + ")", {"SDL_VIDEODRIVER=x11", "DISPLAY=" + xserver->display}, xserver->pid});
    else
        std::printf("(no Xvfb: the x11 runs are left out)\n");

    bool ok = true;
    for (const Screen& screen : screens) {
        std::vector<std::string> environment = common;
        environment.insert(environment.end(), screen.environment.begin(), screen.environment.end());
        struct Rate {
            const char* name;
            std::vector<std::string> arguments;
            bool budgeted;
            bool intro;
            const char* threads;
        } rates[] = {{"120 steps/s", {game}, true, false, nullptr},
                     {"2 GL threads", {game}, true, false, "LP_NUM_THREADS=2"},
                     {"-MAX_FPS 30", {game, "-MAX_FPS", "30"}, false, false, nullptr},
                     {"after the intro", {game}, false, true, nullptr}};
        for (const Rate& rate : rates) {
            if (chdir(rate.intro ? withIntro.c_str() : withoutIntro.c_str()) != 0)
                return 2;
            std::vector<std::string> rateEnvironment = environment;
            if (rate.threads != nullptr)
                rateEnvironment.emplace_back(rate.threads);
            const Measured measured = Measure(rate.arguments, rateEnvironment, screen.server);
            const bool serverOk = screen.server == 0 || !rate.budgeted ||
                                  (measured.serverCpuShare >= 0.0 && measured.serverCpuShare <= kMaxServerCpuShare);
            const bool cpuOk = measured.cpuShare >= 0.0 &&
                               (!rate.budgeted || measured.cpuShare <= kMaxCpuShare);
            const double ownMb = measured.peakMb - measured.parts.driverMb;
            const bool peakOk = measured.peakMb >= 0.0 && (!rate.budgeted || measured.peakMb <= kMaxPeakMb);
            const bool ownOk = measured.peakMb >= 0.0 && (rate.intro || ownMb <= kMaxOwnPeakMb);
            const bool memoryOk = peakOk && ownOk;
            ok = ok && cpuOk && serverOk && memoryOk;
            std::printf("%-22s %-15s CPU %5.1f %% of a core", screen.name.c_str(), rate.name, measured.cpuShare * 100.0);
            if (rate.budgeted)
                std::printf("  budget %.0f %%  %s", kMaxCpuShare * 100.0, cpuOk ? "ok" : "MISSED");
            if (screen.server != 0)
                std::printf("  X server %.2f %%%s", measured.serverCpuShare * 100.0,
                            rate.budgeted ? (serverOk ? " (budget 1 %) ok" : " (budget 1 %) MISSED") : "");
            std::printf("\n%-38s peak RSS %6.1f MB", "", measured.peakMb);
            if (rate.budgeted)
                std::printf("  budget %.0f MB  %s", kMaxPeakMb, peakOk ? "ok" : "MISSED");
            std::printf("\n%-38s now GL driver %.1f, other libraries %.1f, heap %.1f, the rest %.1f\n", "",
                        measured.parts.driverMb, measured.parts.librariesMb, measured.parts.heapMb,
                        measured.parts.restMb);
            std::printf("%-38s without the GL driver %6.1f MB", "", ownMb);
            if (rate.intro)
                std::printf(" (now %.1f MB)\n",
                            measured.parts.librariesMb + measured.parts.heapMb + measured.parts.restMb);
            else
                std::printf("  budget %.0f MB  %s\n", kMaxOwnPeakMb, ownOk ? "ok" : "MISSED");
        }
    }
    if (xserver)
        Stop(xserver->pid);
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
