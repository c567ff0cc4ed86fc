// The intro clip (3 s of 640 x 360 at 25 pictures a second) on the machine's GL (llvmpipe when
// headless), in the real window (SDL's offscreen driver when there is no display):
//   escape   in the display's start, from an Escape sent half a second into the clip to the
//            clip's end; median of 3 (budget 150 ms)
//   whole    the display's start with the clip played out: the video's part takes the clip's
//            length (at least 2.9 s), and shows at least 60 of its 75 pictures
//   missing  the display's start without the file: the video's part (budget 500 ms)
//   graph    the filter graph alone in a window of 320 x 180: it completes after the clip's
//            length (at least 2.9 s), draws at least 4/5 of the pictures, average offset from
//            their times at most 15 ms, deviation at most 40 ms
// The tests check what happens (the clip skipped, the start cancelled, every picture shown or
// skipped); these are the times, which a loaded machine stretches.
// Run with SDL_VIDEODRIVER=offscreen and ALSOFT_DRIVERS=null.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/windesktop/WinDesktopWindow.h"
#include "misc/Video.h"
#include "platform/kernel/PathConversion.h"
#include "platform/window/Window.h"
#include "platform/window/WindowFunctions.h"
#include "platform/window/WindowMessages.h"
#include "support/Measure.h"

// IntroGraph.cpp: the filter graph alone; DirectShow's names and the renderer's do not meet.
bool PlayIntroGraph(const std::wstring& file);

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kEscapeBudgetMs = 150.0;
constexpr double kMissingBudgetMs = 500.0;
constexpr double kClipSeconds = 2.9;
constexpr int kClipFrames = 75;
constexpr int kEscapeRuns = 3;
constexpr int kMinShown = 60;

double Ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The display's start with the video on the file, as the intro test makes it; `message` (when not
// 0) reaches the window half a second after the video began. The video's part of the start, and
// the time from the message to the video's end.
struct StartTimes {
    bool started = false;
    double videoMs = 0.0;
    double reactionMs = 0.0;
};

StartTimes Start(const std::wstring& file, std::uint32_t message, std::uint32_t wParam)
{
    Engine::Display& display = *Engine::MyEngine::Instance().GetDisplay();
    display.GetBaseParams().actualMode.fullscreen = false;
    display.GetBaseParams().actualMode.SetWindowSize(640, 360);
    auto window = std::make_shared<WinDesktop::WinDesktopWindow>(nullptr, display.GetBaseParams());
    auto renderer = std::make_shared<D3D9::D3D9Renderer>(nullptr, display.GetBaseParams());
    display.InstallWindow(window);
    display.InstallRenderer(renderer);

    StartTimes times;
    {
        Misc::Video video(file);
        struct Stamp : SigSlot::has_slots {
            int onDisplayInit(bool&)
            {
                at = Clock::now();
                return 0;
            }
            Clock::time_point at;
        } startOfVideo, endOfVideo;
        // Around the video's own slot: before it by priority, after it by the order of connection.
        display.InitCancelSignal.connect(&startOfVideo, &Stamp::onDisplayInit, SigSlot::kDefaultPriority - 1);
        display.InitCancelSignal.connect(&endOfVideo, &Stamp::onDisplayInit, SigSlot::kDefaultPriority);
        Clock::time_point sent{};
        std::thread sender;
        if (message != 0) {
            sender = std::thread([&] {
                // The video hides the pointer as it starts to play.
                while (Platform::IsCursorShowing())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                sent = Clock::now();
                window->GetNativeWindow()->PostMessage(message, wParam, 0);
            });
        }
        times.started = display.Init();
        if (sender.joinable())
            sender.join();
        times.videoMs = Ms(endOfVideo.at - startOfVideo.at);
        times.reactionMs = message != 0 ? Ms(endOfVideo.at - sent) : 0.0;
    }
    display.UninstallRenderer(renderer);
    display.UninstallWindow(window);
    Platform::Internal::ResetKeyStates();
    return times;
}

} // namespace

int main()
{
    const std::wstring clip = Platform::PosixToWindowsPath(VERDALUNE_INTRO_CLIP);
    // The display's log lines go to stderr and would bury the figures.
    if (std::freopen("/dev/null", "w", stderr) == nullptr)
        return 2;
    bool ok = true;

    std::vector<double> reactions;
    for (int run = 0; run < kEscapeRuns; ++run) {
        const StartTimes escaped = Start(clip, Platform::WM_KEYDOWN, Platform::VK_ESCAPE);
        if (!escaped.started) {
            std::printf("intro: escape: the start failed\n");
            return 1;
        }
        reactions.push_back(escaped.reactionMs);
    }
    ok = BenchSupport::ReportBudget("intro", "escape: from the key to the clip's end", BenchSupport::Median(reactions),
                                    kEscapeBudgetMs, "ms") &&
         ok;

    int shown = 0;
    StartTimes whole;
    {
        Engine::LogCapture capture;
        whole = Start(clip, 0, 0);
        const std::wstring head = L"Misc::Video::Play " + clip + L": ";
        for (const std::wstring& line : capture.Lines()) {
            if (const std::size_t at = line.find(head); at != std::wstring::npos)
                shown = std::stoi(line.substr(at + head.size()));
        }
    }
    std::printf("intro: whole: the video's part of the start %.0f ms (at least %.0f ms), %d of %d pictures shown "
                "(at least %d)\n",
                whole.videoMs, kClipSeconds * 1000.0, shown, kClipFrames, kMinShown);
    ok = whole.started && whole.videoMs >= kClipSeconds * 1000.0 && shown >= kMinShown && ok;

    const StartTimes missing = Start(L"no-such-intro.wmv", 0, 0);
    ok = BenchSupport::ReportBudget("intro", "missing: the video's part of the start", missing.videoMs,
                                    kMissingBudgetMs, "ms") &&
         missing.started && ok;

    ok = PlayIntroGraph(clip) && ok;
    return ok ? 0 : 1;
}
