// The filter graph on the clip the build makes (3 s of FFmpeg's test picture at 25 frames a
// second, 640 x 360, with a 440 Hz tone): pictures shown at their times in a real window, the
// tone on a loopback OpenAL device, one EC_COMPLETE, and the files it must not play.
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/PathConversion.h"
#include "platform/video/DirectShow.h"
#include "platform/window/SdlWindow.h"
#include "support/TempFolder.h"

namespace {

using namespace Platform;
constexpr int kClipFrames = 75;

std::wstring ClipPath(const char* path)
{
    return PosixToWindowsPath(path);
}

// A filter graph and the interfaces a player takes from it, released in turn.
struct Graph {
    Graph()
    {
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&builder)),
                  S_OK);
    }
    ~Graph()
    {
        for (IUnknown* held : std::initializer_list<IUnknown*>{control, events, window, quality, builder}) {
            if (held != nullptr)
                held->Release();
        }
    }
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // RenderFile's result; the interfaces when it succeeded.
    HRESULT Render(const std::wstring& file)
    {
        const HRESULT result = builder->RenderFile(file.c_str(), nullptr);
        if (SUCCEEDED(result)) {
            EXPECT_EQ(builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
            EXPECT_EQ(builder->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events)), S_OK);
            EXPECT_EQ(builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)), S_OK);
            EXPECT_EQ(builder->QueryInterface(IID_IQualProp, reinterpret_cast<void**>(&quality)), S_OK);
        }
        return result;
    }

    // The next event's code, or 0 when none came within the time.
    std::int32_t WaitForEvent(std::int32_t milliseconds)
    {
        std::int32_t code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        if (events->GetEvent(&code, &first, &second, milliseconds) != S_OK)
            return 0;
        events->FreeEventParams(code, first, second);
        return code;
    }

    std::int32_t Drawn()
    {
        std::int32_t frames = -1;
        quality->get_FramesDrawn(&frames);
        return frames;
    }

    IGraphBuilder* builder = nullptr;
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IVideoWindow* window = nullptr;
    IQualProp* quality = nullptr;
};

// How close to their times the pictures come, and how many a loaded machine leaves undrawn, is
// measured by bench/intro.
TEST(FilterGraph, ShowsOrSkipsEveryPictureInTheWindowAndCompletesOnce)
{
    const std::unique_ptr<SdlWindow> window = SdlWindow::Create({L"intro", 320, 180});
    ASSERT_TRUE(window);
    Graph graph;
    ASSERT_EQ(graph.Render(ClipPath(VERDALUNE_INTRO_CLIP)), S_OK);
    ASSERT_EQ(graph.window->put_Owner(reinterpret_cast<OAHWND>(window->GetHandle())), S_OK);
    ASSERT_EQ(graph.window->SetWindowPosition(0, 0, 320, 180), S_OK);
    OAHWND owner = 0;
    graph.window->get_Owner(&owner);
    EXPECT_EQ(owner, reinterpret_cast<OAHWND>(window->GetHandle()));

    ASSERT_EQ(graph.control->Run(), S_OK);
    EXPECT_EQ(graph.WaitForEvent(0), 0);
    // The window's context takes its time on a busy machine; the clip then plays its 3 s. The
    // limit only ends a graph that never completes.
    EXPECT_EQ(graph.WaitForEvent(60000), EC_COMPLETE);
    // Once: nothing follows.
    EXPECT_EQ(graph.WaitForEvent(300), 0);

    // Every picture is either shown or, when the next one was due already, skipped.
    std::int32_t dropped = -1;
    graph.quality->get_FramesDroppedInRenderer(&dropped);
    EXPECT_EQ(graph.Drawn() + dropped, kClipFrames);
    EXPECT_GT(graph.Drawn(), 0);
    EXPECT_EQ(graph.control->Stop(), S_OK);
    EXPECT_EQ(graph.control->Run(), VFW_E_WRONG_STATE);
}

// Reads OpenAL's loopback functions, which a test finds through the extension.
struct Loopback {
    Loopback()
    {
        open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (open != nullptr)
            device = open(nullptr);
    }
    ~Loopback()
    {
        SetAudioDevice(nullptr, 0);
        if (device != nullptr)
            alcCloseDevice(device);
    }

    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    ALCdevice* device = nullptr;
};

TEST(FilterGraph, TheSoundCarriesTheClipsToneToItsOwnDevice)
{
    constexpr int kRate = 44100;
    Loopback loopback;
    ASSERT_NE(loopback.device, nullptr);
    SetAudioDevice(loopback.device, kRate);
    Graph graph;
    ASSERT_EQ(graph.Render(ClipPath(VERDALUNE_INTRO_CLIP)), S_OK);
    ASSERT_EQ(graph.control->Run(), S_OK);

    // Pulled in steps of 50 ms, a little slower than the clip plays, once the graph had time to
    // queue some.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::int16_t> samples;
    const int step = kRate / 20;
    for (int rendered = 0; rendered < 3 * kRate; rendered += step) {
        const std::size_t at = samples.size();
        samples.resize(at + step * 2);
        loopback.render(loopback.device, samples.data() + at, step);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    EXPECT_EQ(graph.WaitForEvent(10000), EC_COMPLETE);

    // The left channel of the second second: loud, at 440 Hz.
    double sum = 0.0;
    int crossings = 0;
    for (int frame = kRate; frame < 2 * kRate; ++frame) {
        const double value = samples[frame * 2];
        sum += value * value;
        if ((samples[frame * 2 - 2] < 0) != (value < 0))
            ++crossings;
    }
    EXPECT_GT(std::sqrt(sum / kRate), 2000.0);
    EXPECT_NEAR(crossings, 880, 20);
}

TEST(FilterGraph, FilesThatCannotBePlayedFailRenderFile)
{
    TestSupport::TempFolder folder;
    folder.Write("garbage.wmv", std::string(4096, '\x5A'));
    folder.Write("empty.wmv", "");
    struct {
        const char* name;
        std::wstring file;
        HRESULT expected;
    } cases[] = {
        {"missing", folder.Windows(L"missing.wmv"), VFW_E_NOT_FOUND},
        {"a folder", folder.Windows(L""), VFW_E_NOT_FOUND},
        {"not a video", folder.Windows(L"garbage.wmv"), VFW_E_UNSUPPORTED_STREAM},
        {"empty", folder.Windows(L"empty.wmv"), VFW_E_UNSUPPORTED_STREAM},
        {"pictures wider than 4096 pixels", ClipPath(VERDALUNE_WIDE_CLIP), VFW_E_UNSUPPORTED_STREAM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Graph graph;
        EXPECT_EQ(graph.builder->RenderFile(c.file.c_str(), nullptr), c.expected);
        IMediaControl* control = nullptr;
        ASSERT_EQ(graph.builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
        EXPECT_EQ(control->Run(), VFW_E_WRONG_STATE);
        control->Release();
    }
}

TEST(FilterGraph, ADamagedFilePlaysWhatItCanAndCompletes)
{
    std::ifstream in(VERDALUNE_INTRO_CLIP, std::ios::binary);
    const std::string clip((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(clip.size(), 100000u);
    std::string scribbled = clip;
    for (std::size_t i = clip.size() / 3; i < clip.size() / 3 + 20000; ++i)
        scribbled[i] = static_cast<char>(i * 131);
    TestSupport::TempFolder folder;
    folder.Write("cut.wmv", clip.substr(0, clip.size() / 3));
    folder.Write("scribbled.wmv", scribbled);
    struct {
        const wchar_t* name;
        std::int32_t mostFrames;
    } cases[] = {
        // Reading stops at the end of what is there: about the first second.
        {L"cut.wmv", kClipFrames / 2},
        // The decoders make what they can of the scribbled part.
        {L"scribbled.wmv", kClipFrames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::filesystem::path(c.name).string());
        Graph graph;
        ASSERT_EQ(graph.Render(folder.Windows(c.name)), S_OK);
        ASSERT_EQ(graph.control->Run(), S_OK);
        // The limit only ends a graph that never completes.
        EXPECT_EQ(graph.WaitForEvent(60000), EC_COMPLETE);
        EXPECT_GT(graph.Drawn(), 5);
        EXPECT_LE(graph.Drawn(), c.mostFrames);
    }
}

TEST(FilterGraph, TheGraphAnswersItsInterfacesAndOnlyItsClass)
{
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID{0x4242}, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &object),
              REGDB_E_CLASSNOTREG);
    Graph outer;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, outer.builder, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID{0x4242}, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);

    Graph graph;
    for (const IID& iid : {IID_IUnknown, IID_IMediaControl, IID_IMediaEventEx, IID_IMediaSeeking, IID_IVideoWindow,
                           IID_IBasicVideo, IID_IBasicAudio, IID_IQualProp}) {
        IUnknown* answer = nullptr;
        ASSERT_EQ(graph.builder->QueryInterface(iid, reinterpret_cast<void**>(&answer)), S_OK);
        answer->Release();
    }
    // The video window needs a file with pictures.
    IVideoWindow* window = nullptr;
    ASSERT_EQ(graph.builder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)), S_OK);
    EXPECT_EQ(window->put_Owner(0), E_NOVIDEO);
    window->Release();
    ASSERT_EQ(graph.Render(ClipPath(VERDALUNE_INTRO_CLIP)), S_OK);
    EXPECT_EQ(graph.builder->RenderFile(ClipPath(VERDALUNE_INTRO_CLIP).c_str(), nullptr), VFW_E_WRONG_STATE);
    IBasicVideo* video = nullptr;
    ASSERT_EQ(graph.builder->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video)), S_OK);
    std::int32_t width = 0;
    std::int32_t height = 0;
    EXPECT_EQ(video->GetVideoSize(&width, &height), S_OK);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    video->Release();
}

} // namespace
