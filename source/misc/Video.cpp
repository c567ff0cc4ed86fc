/*
 * Plays one video file through a DirectShow filter graph while the display starts, and answers
 * whether that start must be cancelled. The constructor only connects to the display's signal;
 * onDisplayInit later runs Play and passes its result on through the cancel flag. Play builds the
 * graph, fetches its interfaces into the members, puts the picture into the game window, then
 * polls graph events, window messages and the Escape key in turn until one of them ends the loop.
 * Both giveUp and the normal end release the interfaces, so the members are null between plays.
 */
#include "misc/Video.h"

#include <cstdio>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "platform/kernel/Clock.h"
#include "platform/video/DirectShow.h"
#include "platform/window/WindowFunctions.h"
#include "platform/window/WindowStyle.h"

namespace Misc {
namespace {

using Engine::LogLevel;
using Engine::LogSeverity;

constinit Engine::LogSource s_log(L"Video", L"VIDEO");

constexpr std::uint32_t kPollMilliseconds = 100;

// Takes the pointer by reference, so the null it leaves lands in the member and a second release
// does nothing. The destructor relies on that after a play has already released everything.
template <class Interface>
void ReleaseInterface(Interface*& pointer)
{
    if (pointer != nullptr)
        pointer->Release();
    pointer = nullptr;
}

std::wstring HexResult(Platform::HRESULT result)
{
    wchar_t text[16];
    // The cast makes a failure code, negative as an HRESULT, print as its eight hexadecimal
    // digits; with the prefix and the terminator that takes 11 of the 16 characters.
    std::swprintf(text, 16, L"0x%08X", static_cast<unsigned>(result));
    return text;
}

} // namespace

Video::Video(const std::wstring& fileName)
    : m_engine(Engine::MyEngine::Instance())
    , m_fileName(fileName)
{
    m_engine.GetDisplay()->InitCancelSignal.connect(this, &Video::onDisplayInit, SigSlot::kDefaultPriority);
}

Video::~Video()
{
    ReleaseInterfaces();
    m_fileName.clear();
}

int Video::onDisplayInit(bool& cancel)
{
    cancel = Play();
    return 0;
}

void Video::ReleaseInterfaces()
{
    // Each interface holds its own COM reference, so the graph lives until the last one is
    // released; the builder they were all asked from goes last.
    ReleaseInterface(m_basicAudio);
    ReleaseInterface(m_basicVideo);
    ReleaseInterface(m_videoWindow);
    ReleaseInterface(m_mediaSeeking);
    ReleaseInterface(m_mediaEvent);
    ReleaseInterface(m_mediaControl);
    ReleaseInterface(m_graphBuilder);
}

bool Video::Play()
{
    bool quit = false;
    Engine::IWindow* window = m_engine.GetDisplay()->GetWindow();
    // Nothing has been acquired yet, so this exit needs no giveUp.
    if (window->GetName() != L"WinDesktopWindow")
        return quit;
    const Engine::IWindow::Handle handle = window->GetHandle();

    // Captured by reference in giveUp. ShowCursor changes a counter, so it may be raised again
    // only after it was lowered.
    bool cursorHidden = false;
    // Any failed step: what was obtained goes, the pointer shows again, the start goes on.
    const auto giveUp = [&](const wchar_t* step, Platform::HRESULT result) {
        ReleaseInterfaces();
        if (cursorHidden)
            Platform::ShowCursor(true);
        if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
            Engine::Log(s_log, LogSeverity::INFO, LogLevel::L0).Get()
                << L"Misc::Video::Play " << m_fileName << L": not played, " << step << L" failed ("
                << HexResult(result) << L")";
        return false;
    };

    Platform::HRESULT result = Platform::CoCreateInstance(Platform::CLSID_FilterGraph, nullptr,
                                                          Platform::CLSCTX_INPROC_SERVER, Platform::IID_IGraphBuilder,
                                                          reinterpret_cast<void**>(&m_graphBuilder));
    if (Platform::FAILED(result))
        return giveUp(L"CoCreateInstance", result);
    // DirectShow chooses the filters here; a file it cannot open or decode fails before the window
    // is touched.
    result = m_graphBuilder->RenderFile(m_fileName.c_str(), nullptr);
    if (Platform::FAILED(result))
        return giveUp(L"RenderFile", result);

    // Pairs each interface's id with the member that receives it, so one loop asks for them all;
    // at the first refusal giveUp releases those already obtained.
    const struct {
        const Platform::IID& iid;
        void** target;
    } queries[] = {
        {Platform::IID_IMediaControl, reinterpret_cast<void**>(&m_mediaControl)},
        {Platform::IID_IMediaEventEx, reinterpret_cast<void**>(&m_mediaEvent)},
        {Platform::IID_IMediaSeeking, reinterpret_cast<void**>(&m_mediaSeeking)},
        {Platform::IID_IVideoWindow, reinterpret_cast<void**>(&m_videoWindow)},
        {Platform::IID_IBasicVideo, reinterpret_cast<void**>(&m_basicVideo)},
        {Platform::IID_IBasicAudio, reinterpret_cast<void**>(&m_basicAudio)},
    };
    for (const auto& query : queries) {
        result = m_graphBuilder->QueryInterface(query.iid, query.target);
        if (Platform::FAILED(result))
            return giveUp(L"QueryInterface", result);
    }

    const Engine::DisplayModeFullscreen mode = m_engine.GetDisplay()->GetCurrentMode();
    // Each call runs only if the one before it succeeded, so the single check at the end reports
    // whichever failed.
    result = m_videoWindow->put_Owner(reinterpret_cast<Platform::OAHWND>(handle));
    if (Platform::SUCCEEDED(result))
        result = m_videoWindow->put_WindowStyle(
            static_cast<std::int32_t>(Platform::WS_CHILD | Platform::WS_CLIPSIBLINGS | Platform::WS_CLIPCHILDREN));
    if (Platform::SUCCEEDED(result))
        result = m_videoWindow->SetWindowPosition(0, 0, mode.physicalWidth, mode.physicalHeight);
    if (Platform::FAILED(result))
        return giveUp(L"the video window", result);

    Platform::ShowCursor(false);
    cursorHidden = true;
    Platform::ShowWindow(handle, Platform::SW_SHOW);
    Platform::UpdateWindow(handle);
    Platform::SetForegroundWindow(handle);
    Platform::SetFocus(handle);

    result = m_mediaControl->Run();
    if (Platform::FAILED(result))
        return giveUp(L"Run", result);

    const wchar_t* ending = L"ended by itself";
    m_running = true;
    while (m_running) {
        std::int32_t code = 0;
        Platform::LONG_PTR first = 0;
        Platform::LONG_PTR second = 0;
        // A timeout of 0 returns at once, with E_ABORT when no event waits. The pause comes from
        // Sleep, so messages and Escape are looked at about ten times a second.
        if (m_mediaEvent->GetEvent(&code, &first, &second, 0) == Platform::E_ABORT) {
            Platform::Sleep(kPollMilliseconds);
        } else {
            // An event's parameters may own memory and must be freed once it is taken.
            m_mediaEvent->FreeEventParams(code, first, second);
            if (code == Platform::EC_COMPLETE)
                m_running = false;
            else
                Platform::Sleep(kPollMilliseconds);
        }
        std::uint32_t exitValue = 0;
        // Pumped even in the pass that saw the end, so closing the window then still cancels the
        // start.
        if (!window->ProcessMessages(exitValue)) {
            quit = true;
            m_running = false;
            ending = L"the window was closed";
            break;
        }
        // Down now, or pressed and released again since the last look: the key state follows
        // the message pump, which can take a quick tap's down and up in one go.
        if ((Platform::GetAsyncKeyState(Platform::VK_ESCAPE) & 0x8001) != 0 && m_running) {
            m_running = false;
            ending = L"skipped with Escape";
            break;
        }
    }

    m_mediaControl->Stop();
    std::int32_t framesShown = 0;
    Platform::IQualProp* quality = nullptr;
    // The count is optional: without this interface the log says 0 frames.
    if (Platform::SUCCEEDED(m_graphBuilder->QueryInterface(Platform::IID_IQualProp, reinterpret_cast<void**>(&quality)))) {
        quality->get_FramesDrawn(&framesShown);
        quality->Release();
    }
    ReleaseInterfaces();
    Platform::ShowCursor(true);
    if (s_log.IsEnabled(LogSeverity::INFO, LogLevel::L0))
        Engine::Log(s_log, LogSeverity::INFO, LogLevel::L0).Get()
            << L"Misc::Video::Play " << m_fileName << L": " << framesShown << L" frames shown, " << ending;
    return quit;
}

} // namespace Misc
