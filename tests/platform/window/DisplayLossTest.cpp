// A window on a real X server (Xvfb) whose server goes away: the program ends at once, without
// running its exit handlers from inside SDL while it still runs.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/LoopWake.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/WindowMessages.h"
#include "support/XvfbServer.h"

namespace {

namespace Xvfb = TestSupport::Xvfb;

constexpr const char* kChildVariable = "VERDALUNE_DISPLAY_LOSS_CHILD";
constexpr const char* kExitHandlerText = "exit handlers ran\n";
// The child's report goes here: its standard output carries the test runner's lines.
constexpr int kReportDescriptor = 3;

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
    const pid_t server = Xvfb::Start(display);
    if (server < 0)
        GTEST_SKIP() << "no Xvfb to run a display server";

    const Xvfb::Child child =
        Xvfb::SpawnSelf("DisplayLoss.ChildHoldsAWindowUntilTheProgramEnds", display, kChildVariable, kReportDescriptor);
    if (child.pid < 0) {
        Xvfb::Stop(server);
        FAIL() << "the child did not start";
    }

    // Gone once the child holds its window.
    const std::string first = Xvfb::ReadLine(child.output);
    Xvfb::Stop(server);
    int status = 0;
    const bool ended = Xvfb::EndChild(child.pid, status);
    const std::string rest = Xvfb::ReadAll(child.output);
    close(child.output);

    ASSERT_EQ(first, "ready") << rest;
    ASSERT_TRUE(ended) << "the program kept running without its display";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(rest.find(kExitHandlerText), std::string::npos) << rest;
}
