#include "platform/video/FFmpegLibraries.h"

#include <dlfcn.h>
#include <malloc.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>

#include <libavutil/macros.h>

#include "platform/kernel/DebugOutput.h"

namespace Platform::Video::FFmpeg {
namespace {

// The major versions the layer was built against: another major is another ABI.
constexpr const char* kAvutil = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kAvcodec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvformat = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
constexpr const char* kSwresample = "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);
constexpr const char* kSwscale = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);

void Report(const std::string& reason)
{
    Platform::OutputDebugString(L"Platform::Video no video libraries: " + std::wstring(reason.begin(), reason.end()) +
                                L"\n");
}

class Libraries {
public:
    Libraries()
    {
        // Dependencies first, so that each one is found already mapped.
        void* avutil = Open(kAvutil);
        void* swresample = avutil != nullptr ? Open(kSwresample) : nullptr;
        void* swscale = swresample != nullptr ? Open(kSwscale) : nullptr;
        void* avcodec = swscale != nullptr ? Open(kAvcodec) : nullptr;
        void* avformat = avcodec != nullptr ? Open(kAvformat) : nullptr;
        m_handles = {avutil, swresample, swscale, avcodec, avformat};
        if (avformat == nullptr)
            return;
        std::string missing;
#define VERDALUNE_FFMPEG_RESOLVE(library, name)                                                                        \
    m_functions.name = reinterpret_cast<decltype(m_functions.name)>(dlsym(library, #name));                           \
    if (m_functions.name == nullptr && missing.empty())                                                                \
        missing = #name;
        VERDALUNE_FFMPEG_FUNCTIONS(VERDALUNE_FFMPEG_RESOLVE)
#undef VERDALUNE_FFMPEG_RESOLVE
        if (!missing.empty()) {
            Report("no function " + missing);
            return;
        }
        // Their messages would go to the terminal; a file they cannot read fails its open.
        m_functions.av_log_set_level(AV_LOG_QUIET);
        m_available = true;
    }
    // Dependents first.
    ~Libraries()
    {
        for (auto handle = m_handles.rbegin(); handle != m_handles.rend(); ++handle) {
            if (*handle != nullptr)
                dlclose(*handle);
        }
    }
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;

    const Functions* Get() const { return m_available ? &m_functions : nullptr; }

private:
    static void* Open(const char* name)
    {
        void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* reason = dlerror();
            Report(reason != nullptr ? reason : name);
        }
        return library;
    }

    Functions m_functions;
    std::array<void*, 5> m_handles{};
    bool m_available = false;
};

std::mutex s_lock;
std::weak_ptr<const Libraries> s_open;
// A failed open is not tried again: looking for missing libraries costs half a second.
bool s_missing = false;
std::atomic<const Functions*> s_current{nullptr};

} // namespace

std::shared_ptr<const Functions> Acquire()
{
    std::unique_lock held(s_lock);
    std::shared_ptr<const Libraries> libraries = s_open.lock();
    if (!libraries) {
        if (s_missing)
            return nullptr;
        auto* made = new Libraries;
        if (made->Get() == nullptr) {
            s_missing = true;
            held.unlock();
            delete made;
            return nullptr;
        }
        // The last handle may go on any thread, even while another opens the libraries anew
        // (dlopen counts references, so the second open finds them mapped).
        libraries = std::shared_ptr<const Libraries>(made, [](const Libraries* gone) {
            const Functions* functions = gone->Get();
            s_current.compare_exchange_strong(functions, nullptr, std::memory_order_acq_rel);
            delete gone;
            // The decoders' threads freed their pictures into heaps of their own, which keep
            // the pages until asked to give them back.
            malloc_trim(0);
        });
        s_open = libraries;
        s_current.store(libraries->Get(), std::memory_order_release);
    }
    const Functions* functions = libraries->Get();
    return std::shared_ptr<const Functions>(std::move(libraries), functions);
}

const Functions& Current()
{
    return *s_current.load(std::memory_order_acquire);
}

bool IsLoaded()
{
    return s_current.load(std::memory_order_acquire) != nullptr;
}

} // namespace Platform::Video::FFmpeg
