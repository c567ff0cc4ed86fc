#pragma once
// An X server of the test's own (Xvfb on a display it picks itself) and the pieces a test needs
// to run one of its own tests again as a child on that display.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace TestSupport::Xvfb {

// Everything the file descriptor gives until its end.
inline std::string ReadAll(int descriptor)
{
    std::string text;
    char buffer[256];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return text;
    }
}

// Reads up to the first line end: what a child says once it is ready.
inline std::string ReadLine(int descriptor)
{
    std::string line;
    char c = 0;
    while (read(descriptor, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// Whether the process ended within the bound (a guard against a hang, not a measured time);
// its wait status in `status`.
inline bool WaitForEnd(pid_t pid, int& status, std::chrono::seconds bound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

inline std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Xvfb on a display it picks itself; -1 when it cannot run here.
inline pid_t Start(int& display)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x480x24"};
    std::vector<char*> argv = Pointers(arguments);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    const std::string number = failed == 0 ? ReadLine(ready[0]) : std::string();
    close(ready[0]);
    if (failed != 0)
        return -1;
    if (number.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    display = std::atoi(number.c_str());
    return pid;
}

inline void Stop(pid_t server)
{
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
}

// This process's environment for a child on the display, through SDL's X11 driver, with the
// variable that tells the child test it is the child.
inline std::vector<std::string> ChildEnvironment(int display, const char* childVariable)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("SDL_VIDEODRIVER=", 0) != 0 &&
            text.rfind("WAYLAND_DISPLAY=", 0) != 0)
            environment.push_back(text);
    }
    environment.push_back("DISPLAY=:" + std::to_string(display));
    environment.push_back("SDL_VIDEODRIVER=x11");
    environment.push_back(std::string(childVariable) + "=1");
    return environment;
}

// A child of this test executable and the read end of the pipe it writes to.
struct Child {
    pid_t pid = -1;
    int output = -1;
};

// Runs this test executable again, with only the named test, as a child on the display. The
// write end of a new pipe becomes the child's `descriptor` (STDOUT_FILENO for its test report;
// another with its standard output quiet); the read end is the caller's to read and close.
// A pid of -1 when the child did not start, with nothing left open.
inline Child SpawnSelf(const std::string& test, int display, const char* childVariable, int descriptor)
{
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Closed first: the read end may itself be the descriptor's number.
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_adddup2(&actions, ends[1], descriptor);
    if (descriptor != STDOUT_FILENO)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments = {"/proc/self/exe", "--gtest_filter=" + test};
    std::vector<std::string> environment = ChildEnvironment(display, childVariable);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        return {};
    }
    return Child{pid, ends[0]};
}

// Waits for the child within the bound, or kills it; whether it ended by itself, its wait
// status in `status`.
inline bool EndChild(pid_t child, int& status)
{
    const bool ended = WaitForEnd(child, status, std::chrono::seconds(120));
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return ended;
}

} // namespace TestSupport::Xvfb
