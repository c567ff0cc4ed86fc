// A window on a real X server (Xvfb) whose server goes away: the program ends at once, without
// running its exit handlers from inside SDL while it still runs.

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

#include <gtest/gtest.h>

#include "platform/kernel/LoopWake.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/WindowMessages.h"

extern char** environ;

namespace {

constexpr const char* kChildVariable = "VERDALUNE_DISPLAY_LOSS_CHILD";
constexpr const char* kExitHandlerText = "exit handlers ran\n";
// The child's report goes here: its standard output carries the test runner's lines.
constexpr int kReportDescriptor = 3;

// Everything the file descriptor gives until its end.
std::string ReadAll(int descriptor)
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
std::string ReadLine(int descriptor)
{
    std::string line;
    char c = 0;
    while (read(descriptor, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// Whether the process ended within the bound (a guard against a hang, not a measured time);
// its wait status in `status`.
bool WaitForEnd(pid_t pid, int& status, std::chrono::seconds bound)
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

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Xvfb on a display it picks itself; -1 when it cannot run here.
pid_t StartXvfb(int& display)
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

} // namespace

// Run only as the child of the test below: holds a window and its loop until the program ends.
TEST(DisplayLoss, ChildHoldsAWindowUntilTheProgramEnds)
{
    if (std::getenv(kChildVariable) == nullptr)
        GTEST_SKIP() << "the child of DisplayLoss.TheProgramEndsWhenTheDisplayServerGoesAway";
    std::atexit([] { [[maybe_unused]] const ssize_t written = write(kReportDescriptor, kExitHandlerText, 18); });
    auto window = Platform::SdlWindow::Create(Platform::WindowDescription{L"display loss", 320, 240});
    ASSERT_NE(window, nullptr);
    window->Show(true);
    [[maybe_unused]] const ssize_t written = write(kReportDescriptor, "ready\n", 6);
    Platform::WindowMessage message;
    for (;;) {
        while (window->PeekMessage(message)) {
        }
        Platform::LoopWake::SleepFor(20'000);
    }
}

TEST(DisplayLoss, TheProgramEndsWhenTheDisplayServerGoesAway)
{
    int display = 0;
    const pid_t server = StartXvfb(display);
    if (server < 0)
        GTEST_SKIP() << "no Xvfb to run a display server";

    int output[2];
    ASSERT_EQ(pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Closed first: the read end may itself be the report's number.
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_adddup2(&actions, output[1], kReportDescriptor);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments = {"/proc/self/exe", "--gtest_filter=DisplayLoss.ChildHoldsAWindowUntilTheProgramEnds"};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("SDL_VIDEODRIVER=", 0) != 0 &&
            text.rfind("WAYLAND_DISPLAY=", 0) != 0)
            environment.push_back(text);
    }
    environment.push_back("DISPLAY=:" + std::to_string(display));
    environment.push_back("SDL_VIDEODRIVER=x11");
    environment.push_back(std::string(kChildVariable) + "=1");
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    pid_t child = -1;
    const int failed = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (failed != 0) {
        close(output[0]);
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
        FAIL() << "the child did not start";
    }

    // Gone once the child holds its window.
    const std::string first = ReadLine(output[0]);
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    int status = 0;
    const bool ended = WaitForEnd(child, status, std::chrono::seconds(120));
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    const std::string rest = ReadAll(output[0]);
    close(output[0]);

    ASSERT_EQ(first, "ready") << rest;
    ASSERT_TRUE(ended) << "the program kept running without its display";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(rest.find(kExitHandlerText), std::string::npos) << rest;
}
