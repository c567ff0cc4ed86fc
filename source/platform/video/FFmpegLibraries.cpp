#include "platform/video/FFmpegLibraries.h"

#include <dlfcn.h>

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
    bool m_available = false;
};

} // namespace

const Functions* Load()
{
    static const Libraries libraries;
    return libraries.Get();
}

} // namespace Platform::Video::FFmpeg
