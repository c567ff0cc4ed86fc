// A button press pushed to SDL on the program's window (the "offscreen" driver without a
// display) until it has reached the mouse plug-in's bank-0 state and its ButtonDown receiver:
// within one ProcessMessages when each message is handled at once ("SIGNAL_ON_MSG" 1), within
// the next input step when they wait for it ("SIGNAL_ON_MSG" 0). Each press is followed by its
// release, so an event is a push, its SDL translation, the window procedure and the plug-in.
// Budget: 20 us per event.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <SDL.h>

#include "engine/engine/input/InputBaseParams.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/plugins/windesktop/WinDesktopWindow.h"
#include "engine/plugins/wininput/WinMouseInput.h"
#include "platform/window/Window.h"

namespace {

constexpr int kWarmUpPresses = 500;
constexpr int kPresses = 20000;
constexpr double kBudgetMicroseconds = 20.0;

struct Counter : SigSlot::has_slots {
    int downs = 0;
    int onDown(Engine::MouseState&, Engine::MouseButton::Enumeration, Engine::ProcessedList&)
    {
        ++downs;
        return 0;
    }
};

void Push(std::uint32_t window, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = 10;
    event.button.y = 10;
    SDL_PushEvent(&event);
}

// Microseconds per event; negative when the window cannot open or a press went missing.
double Measure(bool signalOnMessage)
{
    Engine::DisplayBaseParams displayParams;
    Engine::InputBaseParams inputParams;
    WinDesktop::WinDesktopWindow window(nullptr, displayParams);
    if (!window.Init())
        return -1.0;
    Input::WinMouseInput mouse(nullptr, inputParams);
    mouse.AttachWindow(window);
    mouse.Init();
    mouse.GetPluginParams().signalOnMessage = signalOnMessage;
    Counter counter;
    mouse.GetSignals(false).ButtonDown.connect(&counter, &Counter::onDown);
    const Engine::MouseState& state = mouse.GetState(false);
    const auto id = SDL_GetWindowID(static_cast<SDL_Window*>(window.GetNativeWindow()->GetNativeWindow()));
    std::uint32_t exitValue = 0;
    window.ProcessMessages(exitValue);

    const auto press = [&]() {
        const int before = counter.downs;
        Push(id, true);
        window.ProcessMessages(exitValue);
        if (!signalOnMessage)
            mouse.Update(0.0f);
        const bool arrived = counter.downs == before + 1 && state.IsButtonDown(Engine::MouseButton::LEFT);
        Push(id, false);
        window.ProcessMessages(exitValue);
        if (!signalOnMessage)
            mouse.Update(0.0f);
        return arrived && !state.IsButtonDown(Engine::MouseButton::LEFT);
    };
    for (int i = 0; i < kWarmUpPresses; ++i)
        press();
    bool allArrived = true;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPresses; ++i)
        allArrived = press() && allArrived;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!allArrived)
        return -1.0;
    return std::chrono::duration<double, std::micro>(elapsed).count() / (2.0 * kPresses);
}

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const double atOnce = Measure(true);
    const double queued = Measure(false);
    std::printf("Pushed button event to state and ButtonDown: %.3f us per event handled at once, %.3f us queued for "
                "the input step (budget %.0f us)\n",
                atOnce, queued, kBudgetMicroseconds);
    const auto within = [](double us) { return us >= 0.0 && us <= kBudgetMicroseconds; };
    return within(atOnce) && within(queued) ? 0 : 1;
}
