// The intro clip (3 s at 25 frames a second, 640 x 360, with sound) played by the filter graph
// into an SDL window, the whole process pinned to one core (as `taskset -c 0` would) with four
// llvmpipe threads: the time from Run to EC_COMPLETE, which includes the presenter's context and
// the first picture. Budget: the clip ends within 3.5 s, late pictures skipped rather than shown
// late. Run with SDL_VIDEODRIVER=offscreen (the default here).

#include <sched.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "platform/kernel/PathConversion.h"
#include "platform/video/DirectShow.h"
#include "platform/window/SdlWindow.h"

namespace {

using namespace Platform;
using Clock = std::chrono::steady_clock;

constexpr double kBudgetSeconds = 3.5;
constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 360;

int Fail(const char* why)
{
    std::fprintf(stderr, "intro_bench: %s\n", why);
    return 1;
}

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "4", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    if (sched_setaffinity(0, sizeof(one), &one) != 0)
        return Fail("could not pin the process to core 0");

    const std::unique_ptr<SdlWindow> window = SdlWindow::Create({L"intro", kWidth, kHeight});
    if (!window)
        return Fail("no window");
    IGraphBuilder* builder = nullptr;
    if (CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(&builder)) != S_OK)
        return Fail("no filter graph");
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IVideoWindow* video = nullptr;
    IQualProp* quality = nullptr;
    const std::wstring clip = PosixToWindowsPath(VERDALUNE_INTRO_CLIP);
    if (builder->RenderFile(clip.c_str(), nullptr) != S_OK ||
        builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)) != S_OK ||
        builder->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events)) != S_OK ||
        builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video)) != S_OK ||
        builder->QueryInterface(IID_IQualProp, reinterpret_cast<void**>(&quality)) != S_OK)
        return Fail("the intro clip did not open (run scripts/build first)");
    video->put_Owner(reinterpret_cast<OAHWND>(window->GetHandle()));
    video->SetWindowPosition(0, 0, kWidth, kHeight);

    const Clock::time_point start = Clock::now();
    if (control->Run() != S_OK)
        return Fail("Run failed");
    std::int32_t code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    const bool completed = events->GetEvent(&code, &first, &second, 30000) == S_OK && code == EC_COMPLETE;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (code != 0)
        events->FreeEventParams(code, first, second);
    std::int32_t drawn = -1;
    std::int32_t dropped = -1;
    std::int32_t average = -1;
    quality->get_FramesDrawn(&drawn);
    quality->get_FramesDroppedInRenderer(&dropped);
    quality->get_AvgSyncOffset(&average);
    control->Stop();
    for (IUnknown* held : std::initializer_list<IUnknown*>{control, events, video, quality, builder})
        held->Release();

    const bool ok = completed && seconds <= kBudgetSeconds;
    std::printf("intro on one core, 4 llvmpipe threads: %d pictures shown, %d skipped, shown %d ms late on "
                "average\n",
                drawn, dropped, average);
    std::printf("%-56s %10.3f s      (<= %.1f) %s\n", "Run to EC_COMPLETE", seconds, kBudgetSeconds,
                ok ? "ok" : (completed ? "SLOW" : "NOT COMPLETED"));
    return ok ? 0 : 1;
}
