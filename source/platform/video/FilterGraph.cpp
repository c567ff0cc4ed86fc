// The filter graph: the one object behind every interface of DirectShow.h.
#include "platform/video/DirectShow.h"

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/video/AudioOutput.h"
#include "platform/video/MediaSource.h"
#include "platform/video/VideoPresenter.h"
#include "platform/window/Window.h"

namespace Platform {
namespace {

using Clock = std::chrono::steady_clock;
using Video::AudioBlock;
using Video::MediaSource;
using Video::VideoFrame;

// Pictures decoded ahead of the one on screen (a third of a second of them at 25 per second,
// within a memory budget; the sound is decoded along with them, so this is also how far the
// sound runs ahead), and sound decoded ahead of what OpenAL holds.
constexpr std::size_t kMaxQueuedFrames = 8;
constexpr std::size_t kMaxQueuedBytes = 16 * 1024 * 1024;
constexpr std::int64_t kMaxPendingAudio = 2000000;
// A device that stops taking sound (a loopback device nobody renders) holds the end of the
// playback up by at most this much past the end of the sound.
constexpr std::int64_t kAudioStall = 1000000;
// How often the decoding thread looks after the sound while it has nothing to decode.
constexpr auto kServicePeriod = std::chrono::milliseconds(5);

std::int64_t Microseconds(Clock::duration duration)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
}

std::int64_t AudioMicroseconds(const AudioBlock& block)
{
    return static_cast<std::int64_t>(block.samples.size() / MediaSource::kAudioChannels) * 1000000 /
           MediaSource::kAudioRate;
}

class FilterGraph final : public IGraphBuilder,
                          public IMediaControl,
                          public IMediaEventEx,
                          public IMediaSeeking,
                          public IVideoWindow,
                          public IBasicVideo,
                          public IBasicAudio,
                          public IQualProp {
public:
    FilterGraph() = default;
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IGraphBuilder)
            *object = static_cast<IGraphBuilder*>(this);
        else if (iid == IID_IMediaControl)
            *object = static_cast<IMediaControl*>(this);
        else if (iid == IID_IMediaEventEx)
            *object = static_cast<IMediaEventEx*>(this);
        else if (iid == IID_IMediaSeeking)
            *object = static_cast<IMediaSeeking*>(this);
        else if (iid == IID_IVideoWindow)
            *object = static_cast<IVideoWindow*>(this);
        else if (iid == IID_IBasicVideo)
            *object = static_cast<IBasicVideo*>(this);
        else if (iid == IID_IBasicAudio)
            *object = static_cast<IBasicAudio*>(this);
        else if (iid == IID_IQualProp)
            *object = static_cast<IQualProp*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return m_references.fetch_add(1) + 1; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = m_references.fetch_sub(1) - 1;
        if (left == 0)
            delete this;
        return left;
    }

    // IGraphBuilder
    HRESULT RenderFile(const wchar_t* file, const wchar_t* playList) override
    {
        if (file == nullptr)
            return E_POINTER;
        if (playList != nullptr)
            return E_INVALIDARG;
        if (m_source)
            return VFW_E_WRONG_STATE;
        MediaSource::OpenResult result = MediaSource::OpenResult::NOT_FOUND;
        m_source = MediaSource::Open(Video::OpenFileReader(file), result);
        if (result == MediaSource::OpenResult::NOT_FOUND)
            return VFW_E_NOT_FOUND;
        return m_source ? S_OK : VFW_E_UNSUPPORTED_STREAM;
    }

    // IMediaControl
    HRESULT Run() override
    {
        if (!m_source || m_stopped)
            return VFW_E_WRONG_STATE;
        if (m_running)
            return S_OK;
        m_running = true;
        if (m_source->HasVideo())
            m_presentThread = std::thread(&FilterGraph::PresentLoop, this);
        else
            m_presenterReady = m_presentDone = true;
        m_decodeThread = std::thread(&FilterGraph::DecodeLoop, this);
        return S_OK;
    }
    HRESULT Stop() override
    {
        StopPlayback();
        return S_OK;
    }

    // IMediaEventEx
    HRESULT GetEvent(std::int32_t* eventCode, LONG_PTR* param1, LONG_PTR* param2, std::int32_t timeout) override
    {
        if (eventCode == nullptr || param1 == nullptr || param2 == nullptr)
            return E_POINTER;
        std::unique_lock lock(m_eventLock);
        const auto available = [this] { return !m_events.empty(); };
        if (timeout < 0)
            m_eventSignal.wait(lock, available);
        else if (!m_eventSignal.wait_for(lock, std::chrono::milliseconds(timeout), available))
            return E_ABORT;
        *eventCode = m_events.front();
        *param1 = 0;
        *param2 = 0;
        m_events.pop_front();
        return S_OK;
    }
    HRESULT FreeEventParams(std::int32_t, LONG_PTR, LONG_PTR) override { return S_OK; }

    // IMediaSeeking
    HRESULT GetDuration(REFTIME_100NS* duration) override
    {
        if (duration == nullptr)
            return E_POINTER;
        if (!m_source)
            return VFW_E_WRONG_STATE;
        *duration = m_source->GetDurationMicroseconds() * 10;
        return S_OK;
    }
    HRESULT GetCurrentPosition(REFTIME_100NS* position) override
    {
        if (position == nullptr)
            return E_POINTER;
        std::lock_guard guard(m_lock);
        *position = m_clockStarted ? Microseconds(Clock::now() - m_start) * 10 : 0;
        return S_OK;
    }

    // IVideoWindow
    HRESULT put_Owner(OAHWND owner) override
    {
        if (!m_source || !m_source->HasVideo())
            return E_NOVIDEO;
        if (m_running)
            return VFW_E_WRONG_STATE;
        m_owner = owner;
        return S_OK;
    }
    HRESULT get_Owner(OAHWND* owner) override
    {
        if (owner == nullptr)
            return E_POINTER;
        *owner = m_owner;
        return S_OK;
    }
    HRESULT put_WindowStyle(std::int32_t style) override
    {
        if (!m_source || !m_source->HasVideo())
            return E_NOVIDEO;
        m_style = style;
        return S_OK;
    }
    HRESULT get_WindowStyle(std::int32_t* style) override
    {
        if (style == nullptr)
            return E_POINTER;
        *style = m_style;
        return S_OK;
    }
    HRESULT SetWindowPosition(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override
    {
        if (!m_source || !m_source->HasVideo())
            return E_NOVIDEO;
        if (width < 0 || height < 0)
            return E_INVALIDARG;
        std::lock_guard guard(m_lock);
        m_rectangle = {left, top, width, height};
        return S_OK;
    }
    HRESULT GetWindowPosition(std::int32_t* left, std::int32_t* top, std::int32_t* width, std::int32_t* height) override
    {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
            return E_POINTER;
        std::lock_guard guard(m_lock);
        *left = m_rectangle.left;
        *top = m_rectangle.top;
        *width = m_rectangle.width;
        *height = m_rectangle.height;
        return S_OK;
    }

    // IBasicVideo
    HRESULT GetVideoSize(std::int32_t* width, std::int32_t* height) override
    {
        if (width == nullptr || height == nullptr)
            return E_POINTER;
        if (!m_source || !m_source->HasVideo())
            return E_NOVIDEO;
        *width = static_cast<std::int32_t>(m_source->GetWidth());
        *height = static_cast<std::int32_t>(m_source->GetHeight());
        return S_OK;
    }

    // IBasicAudio
    HRESULT put_Volume(std::int32_t volume) override
    {
        if (volume < -10000 || volume > 0)
            return E_INVALIDARG;
        m_volume.store(volume);
        return S_OK;
    }
    HRESULT get_Volume(std::int32_t* volume) override
    {
        if (volume == nullptr)
            return E_POINTER;
        *volume = m_volume.load();
        return S_OK;
    }

    // IQualProp
    HRESULT get_FramesDroppedInRenderer(std::int32_t* frames) override
    {
        if (frames == nullptr)
            return E_POINTER;
        std::lock_guard guard(m_lock);
        *frames = m_dropped;
        return S_OK;
    }
    HRESULT get_FramesDrawn(std::int32_t* frames) override
    {
        if (frames == nullptr)
            return E_POINTER;
        std::lock_guard guard(m_lock);
        *frames = m_drawn;
        return S_OK;
    }
    HRESULT get_AvgSyncOffset(std::int32_t* milliseconds) override
    {
        if (milliseconds == nullptr)
            return E_POINTER;
        std::lock_guard guard(m_lock);
        *milliseconds = m_drawn > 0 ? static_cast<std::int32_t>(std::lround(m_offsetSum / m_drawn / 1000.0)) : 0;
        return S_OK;
    }
    HRESULT get_DevSyncOffset(std::int32_t* milliseconds) override
    {
        if (milliseconds == nullptr)
            return E_POINTER;
        std::lock_guard guard(m_lock);
        if (m_drawn == 0) {
            *milliseconds = 0;
            return S_OK;
        }
        const double mean = m_offsetSum / m_drawn;
        const double variance = std::max(0.0, m_offsetSquareSum / m_drawn - mean * mean);
        *milliseconds = static_cast<std::int32_t>(std::lround(std::sqrt(variance) / 1000.0));
        return S_OK;
    }

private:
    struct Rectangle {
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
    };

    ~FilterGraph()
    {
        StopPlayback();
        // The decoders and pictures were allocated on the graph's own threads, whose heaps the C
        // library keeps for reuse; a program plays a video once, at its start, and would carry
        // that memory for the rest of its run. Giving it back takes a while, and a skipped video
        // ends at once.
        m_source.reset();
        m_frames.clear();
        m_spareFrames.clear();
        std::thread([] { malloc_trim(0); }).detach();
    }

    void StopPlayback()
    {
        {
            std::lock_guard guard(m_lock);
            m_stopRequested = true;
        }
        m_signal.notify_all();
        if (m_presentThread.joinable())
            m_presentThread.join();
        if (m_decodeThread.joinable())
            m_decodeThread.join();
        if (m_running)
            m_stopped = true;
        m_running = false;
    }

    // Under m_lock. Two pictures always fit, so a huge one still plays.
    bool HasRoomForFrames() const
    {
        if (m_frames.size() < 2)
            return true;
        const std::size_t pictureBytes = m_frames.front()->pixels.size();
        return m_frames.size() < kMaxQueuedFrames && m_frames.size() * pictureBytes < kMaxQueuedBytes;
    }

    void PostEvent(std::int32_t code)
    {
        {
            std::lock_guard guard(m_eventLock);
            m_events.push_back(code);
        }
        m_eventSignal.notify_all();
    }

    // The presenter thread: the window's context lives and dies here.
    void PresentLoop()
    {
        {
            Video::VideoPresenter presenter(reinterpret_cast<const Window*>(m_owner));
            std::unique_lock lock(m_lock);
            m_presenterReady = true;
            m_signal.notify_all();
            for (;;) {
                m_signal.wait(lock, [this] {
                    return m_stopRequested || (m_clockStarted && (!m_frames.empty() || m_decodeDone));
                });
                if (m_stopRequested || m_frames.empty())
                    break;
                const Clock::time_point due = m_start + std::chrono::microseconds(m_frames.front()->timeMicroseconds);
                if (m_signal.wait_until(lock, due, [this] { return m_stopRequested; }))
                    break;
                std::unique_ptr<VideoFrame> frame = std::move(m_frames.front());
                m_frames.pop_front();
                m_signal.notify_all();
                // Late enough that the next picture is due as well: this one is skipped.
                if (!m_frames.empty() &&
                    m_start + std::chrono::microseconds(m_frames.front()->timeMicroseconds) <= Clock::now()) {
                    ++m_dropped;
                    m_spareFrames.push_back(std::move(frame));
                    continue;
                }
                const Rectangle place = m_rectangle;
                lock.unlock();
                presenter.Present(*frame, place.left, place.top, place.width, place.height);
                const double late = static_cast<double>(Microseconds(Clock::now() - due));
                lock.lock();
                ++m_drawn;
                m_offsetSum += late;
                m_offsetSquareSum += late * late;
                m_spareFrames.push_back(std::move(frame));
            }
        }
        std::lock_guard guard(m_lock);
        m_presentDone = true;
        m_signal.notify_all();
    }

    // The decoding thread: decodes ahead of the presenter and streams the sound to its own
    // OpenAL context; sends EC_COMPLETE when both streams are done.
    void DecodeLoop()
    {
        std::unique_ptr<Video::AudioOutput> audio;
        if (m_source->HasAudio())
            audio = std::make_unique<Video::AudioOutput>(MediaSource::kAudioRate);
        const bool playsSound = audio && audio->IsOpen();
        bool clockStarted = false;
        std::deque<AudioBlock> pending;
        std::int64_t pendingTime = 0;
        std::int64_t soundEnd = 0;
        std::int32_t appliedVolume = 0;
        AudioBlock block;
        bool sourceDone = false;
        for (;;) {
            // The clock starts once the presenter has its context and the first picture is
            // decoded, so that picture is not late from the start; the sound waits for it.
            if (!clockStarted) {
                std::lock_guard guard(m_lock);
                if (m_presenterReady && (!m_source->HasVideo() || !m_frames.empty() || m_decodeDone)) {
                    m_start = Clock::now();
                    m_clockStarted = clockStarted = true;
                    m_signal.notify_all();
                }
            }
            if (playsSound && clockStarted) {
                if (const std::int32_t volume = m_volume.load(); volume != appliedVolume) {
                    audio->SetVolume(volume);
                    appliedVolume = volume;
                }
                while (!pending.empty() && audio->HasRoom()) {
                    audio->Queue(pending.front().samples);
                    pendingTime -= AudioMicroseconds(pending.front());
                    pending.pop_front();
                }
            }
            std::unique_ptr<VideoFrame> frame;
            {
                std::lock_guard guard(m_lock);
                if (m_stopRequested)
                    break;
                if (!sourceDone && HasRoomForFrames() && pendingTime < kMaxPendingAudio) {
                    if (!m_spareFrames.empty()) {
                        frame = std::move(m_spareFrames.back());
                        m_spareFrames.pop_back();
                    } else {
                        frame = std::make_unique<VideoFrame>();
                    }
                }
            }
            if (frame) {
                const MediaSource::Piece piece = m_source->Next(*frame, block);
                std::lock_guard guard(m_lock);
                if (piece == MediaSource::Piece::VIDEO) {
                    m_frames.push_back(std::move(frame));
                    m_signal.notify_all();
                } else {
                    m_spareFrames.push_back(std::move(frame));
                }
                if (piece == MediaSource::Piece::AUDIO && playsSound) {
                    soundEnd = block.timeMicroseconds + AudioMicroseconds(block);
                    pendingTime += AudioMicroseconds(block);
                    pending.push_back(std::move(block));
                    block = AudioBlock();
                }
                if (piece == MediaSource::Piece::END || piece == MediaSource::Piece::DAMAGED) {
                    sourceDone = true;
                    m_decodeDone = true;
                    m_signal.notify_all();
                }
                continue;
            }
            if (sourceDone && clockStarted) {
                const bool soundDone =
                    !playsSound || (pending.empty() && audio->IsDrained()) ||
                    Microseconds(Clock::now() - m_start) > soundEnd + kAudioStall;
                std::unique_lock lock(m_lock);
                if (m_presentDone && soundDone) {
                    lock.unlock();
                    PostEvent(EC_COMPLETE);
                    break;
                }
                m_signal.wait_for(lock, kServicePeriod);
                continue;
            }
            std::unique_lock lock(m_lock);
            m_signal.wait_for(lock, kServicePeriod);
        }
    }

    std::atomic<std::uint32_t> m_references{1};
    std::unique_ptr<MediaSource> m_source;
    OAHWND m_owner = 0;
    std::int32_t m_style = 0;
    std::atomic<std::int32_t> m_volume{0};
    bool m_running = false;
    bool m_stopped = false;

    std::mutex m_lock;
    std::condition_variable m_signal;
    bool m_stopRequested = false;
    bool m_presenterReady = false;
    bool m_clockStarted = false;
    bool m_decodeDone = false;
    bool m_presentDone = false;
    Clock::time_point m_start;
    Rectangle m_rectangle;
    std::deque<std::unique_ptr<VideoFrame>> m_frames;
    std::vector<std::unique_ptr<VideoFrame>> m_spareFrames;
    std::int32_t m_drawn = 0;
    std::int32_t m_dropped = 0;
    double m_offsetSum = 0.0;
    double m_offsetSquareSum = 0.0;

    std::mutex m_eventLock;
    std::condition_variable m_eventSignal;
    std::deque<std::int32_t> m_events;

    std::thread m_presentThread;
    std::thread m_decodeThread;
};

} // namespace

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, std::uint32_t context, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    if (classId != CLSID_FilterGraph || (context & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    auto* graph = new (std::nothrow) FilterGraph();
    if (graph == nullptr)
        return E_OUTOFMEMORY;
    const HRESULT result = graph->QueryInterface(iid, object);
    graph->Release();
    return result;
}

void SetAudioDevice(void* device, std::int32_t loopbackFrequency)
{
    Video::UseAudioDevice(device, loopbackFrequency);
}

} // namespace Platform
