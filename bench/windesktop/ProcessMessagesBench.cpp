// The desktop window's message pump with nothing to pump, as every main-loop pass runs it: on
// the program's own window (SDL, "offscreen" without a display) and on the headless window.
// Budget: 10 us per call on the program's window.

#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/plugins/windesktop/WinDesktopWindow.h"
#include "platform/window/HeadlessWindow.h"
#include "platform/window/Window.h"

namespace {

constexpr int kWarmUpCalls = 1000;
constexpr int kCalls = 200000;
constexpr double kBudgetMicroseconds = 10.0;

std::unique_ptr<Platform::Window> MakeHeadless(const Platform::WindowDescription& description)
{
    return std::make_unique<Platform::HeadlessWindow>(description);
}

// Microseconds per ProcessMessages call on an empty queue; negative when the window cannot open.
double MeasureEmptyPump()
{
    Engine::DisplayBaseParams params;
    WinDesktop::WinDesktopWindow window(nullptr, params);
    if (!window.Init())
        return -1.0;
    std::uint32_t exitValue = 0;
    // Whatever making and placing the window queued is handled first.
    for (int i = 0; i < kWarmUpCalls; ++i)
        window.ProcessMessages(exitValue);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
        window.ProcessMessages(exitValue);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::micro>(elapsed).count() / kCalls;
}

} // namespace

int main()
{
    const double program = MeasureEmptyPump();
    Platform::SetWindowFactory(&MakeHeadless);
    const double headless = MeasureEmptyPump();
    Platform::SetWindowFactory(nullptr);

    std::printf("ProcessMessages, empty queue: %.3f us per call on the program's window, %.3f us on the headless "
                "window (budget %.0f us)\n",
                program, headless, kBudgetMicroseconds);
    return program >= 0.0 && program <= kBudgetMicroseconds ? 0 : 1;
}
