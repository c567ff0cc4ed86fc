// The intro clip in the filter graph alone (bench/intro/IntroBench.cpp).

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/video/DirectShow.h"
#include "platform/window/SdlWindow.h"
#include "support/Measure.h"

namespace {

using Clock = std::chrono::steady_clock;

// Plays a clip through a DirectShow filter graph into a small window, waits for its end and holds
// the playing time, the pictures drawn and their offsets against fixed limits. All interfaces come
// from one graph builder, and playback starts only if every one of them was obtained. Success and
// failure of that setup meet again at the release loop, and the result is true only if every check
// passed.
constexpr double kClipSeconds = 2.9;
constexpr int kClipFrames = 75;

} // namespace

// The filter graph alone, played out in a window.
bool PlayIntroGraph(const std::wstring& file)
{
    using namespace Platform;
    const std::unique_ptr<SdlWindow> window = SdlWindow::Create({L"intro", 320, 180});
    IGraphBuilder* builder = nullptr;
    if (!window || CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                    reinterpret_cast<void**>(&builder)) != S_OK) {
        std::printf("intro: graph: no window or filter graph\n");
        return false;
    }
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IVideoWindow* video = nullptr;
    IQualProp* quality = nullptr;
    // The chain stops at the first failure and leaves the later pointers null, which the release
    // loop allows for. RenderFile must return exactly S_OK, so a clip rendered only in part counts
    // as not playing.
    bool ok = builder->RenderFile(file.c_str(), nullptr) == S_OK &&
              builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)) == S_OK &&
              builder->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events)) == S_OK &&
              builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video)) == S_OK &&
              builder->QueryInterface(IID_IQualProp, reinterpret_cast<void**>(&quality)) == S_OK;
    if (ok) {
        // Owner and position are set before Run, so that the first picture already appears inside
        // the window.
        video->put_Owner(reinterpret_cast<OAHWND>(window->GetHandle()));
        video->SetWindowPosition(0, 0, 320, 180);
        const Clock::time_point start = Clock::now();
        control->Run();
        std::int32_t code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        // Waits at most 30 s for one event. A timeout or an event other than EC_COMPLETE fails the
        // run, but the figures are still read and printed.
        const bool completed = events->GetEvent(&code, &first, &second, 30000) == S_OK && code == EC_COMPLETE;
        if (completed)
            events->FreeEventParams(code, first, second);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::int32_t drawn = -1;
        std::int32_t average = -1;
        std::int32_t deviation = -1;
        quality->get_FramesDrawn(&drawn);
        quality->get_AvgSyncOffset(&average);
        quality->get_DevSyncOffset(&deviation);
        control->Stop();
        std::printf("intro: graph: completed after %.2f s (at least %.1f s), %d of %d pictures drawn (at least %d)\n",
                    seconds, kClipSeconds, drawn, kClipFrames, kClipFrames * 4 / 5);
        // Multiplied before it is divided: 75 * 4 / 5 is 60, while 4 / 5 alone would be 0 in
        // integers.
        ok = completed && seconds >= kClipSeconds && drawn >= kClipFrames * 4 / 5;
        // The report stands before the && so that its line is printed even when an earlier check
        // has failed.
        ok = BenchSupport::ReportBudget("intro", "graph: average offset from the pictures' times", average, 15.0,
                                        "ms") &&
             ok;
        ok = BenchSupport::ReportBudget("intro", "graph: deviation of the offset", deviation, 40.0, "ms") && ok;
    } else {
        std::printf("intro: graph: the clip does not play\n");
    }
    // The builder goes last, after the interfaces obtained from it. The window is destroyed only
    // on return, so it outlives these references.
    for (IUnknown* held : std::initializer_list<IUnknown*>{control, events, video, quality, builder}) {
        if (held != nullptr)
            held->Release();
    }
    return ok;
}

