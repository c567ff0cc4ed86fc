// Decoding and converting the intro clip (640 x 360, 25 frames a second, 3 s, WMV2 and WMA2) to
// the pictures and sound the player shows, on one thread: how many times faster than real time,
// best of three runs. Budget: at least 5 times.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/kernel/PathConversion.h"
#include "platform/video/MediaSource.h"

namespace {

constexpr double kMinSpeed = 5.0;
constexpr int kRuns = 3;

} // namespace

int main()
{
    using Platform::Video::MediaSource;
    double best = 0.0;
    int pictures = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        MediaSource::OpenResult result = MediaSource::OpenResult::NOT_FOUND;
        const std::unique_ptr<MediaSource> source =
            MediaSource::Open(Platform::Video::OpenFileReader(Platform::PosixToWindowsPath(VERDALUNE_INTRO_CLIP)), result);
        if (!source) {
            std::printf("video: cannot open %s\n", VERDALUNE_INTRO_CLIP);
            return 1;
        }
        Platform::Video::VideoFrame frame;
        Platform::Video::AudioBlock audio;
        std::int64_t clipEnd = 0;
        pictures = 0;
        for (;;) {
            const MediaSource::Piece piece = source->Next(frame, audio);
            if (piece == MediaSource::Piece::VIDEO) {
                ++pictures;
                clipEnd = std::max(clipEnd, frame.timeMicroseconds + 40000);
            } else if (piece != MediaSource::Piece::AUDIO) {
                break;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, static_cast<double>(clipEnd) / 1e6 / seconds);
    }
    std::printf("video: %d pictures of 640 x 360 with their sound decoded and converted at %.1f x real time "
                "(budget >= %.1f x)\n",
                pictures, best, kMinSpeed);
    return best >= kMinSpeed ? 0 : 1;
}
