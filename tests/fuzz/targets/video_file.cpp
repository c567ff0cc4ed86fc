// Video files as the intro's player reads them: the container's header, then pictures and sound
// decoded and converted, through a reader over the input's bytes, until the file ends, turns
// out damaged, or two seconds of it are decoded.
#include <cstdint>
#include <memory>

#include "fuzz/FuzzTarget.h"
#include "platform/video/MediaSource.h"

namespace {

constexpr std::int64_t kMaxDecoded = 2000000;
// Pieces that carry no time forward (a stream of empty sound blocks) end the run as well.
constexpr int kMaxPieces = 4000;

void Run(Fuzz::Bytes input)
{
    using Platform::Video::MediaSource;
    MediaSource::OpenResult result = MediaSource::OpenResult::NOT_FOUND;
    const std::unique_ptr<MediaSource> source = MediaSource::Open(Platform::Video::MemoryReader(input), result);
    Fuzz::Check((source != nullptr) == (result == MediaSource::OpenResult::OK), "a source exactly when it opened");
    if (!source)
        return;
    Fuzz::Check(source->HasVideo() || source->HasAudio(), "an opened source has a stream");
    Fuzz::Check(source->GetWidth() <= MediaSource::kMaxVideoSide && source->GetHeight() <= MediaSource::kMaxVideoSide,
                "the picture size is within the limits");
    Platform::Video::VideoFrame frame;
    Platform::Video::AudioBlock audio;
    for (int piece = 0; piece < kMaxPieces; ++piece) {
        const MediaSource::Piece next = source->Next(frame, audio);
        if (next == MediaSource::Piece::VIDEO) {
            Fuzz::Check(frame.pixels.size() == std::size_t(frame.width) * frame.height * 4, "a whole picture");
            if (frame.timeMicroseconds > kMaxDecoded)
                return;
        } else if (next == MediaSource::Piece::AUDIO) {
            Fuzz::Check(audio.samples.size() % MediaSource::kAudioChannels == 0, "whole stereo frames");
            if (audio.timeMicroseconds > kMaxDecoded)
                return;
        } else {
            Fuzz::Check(source->Next(frame, audio) == MediaSource::Piece::END, "nothing after the end");
            return;
        }
    }
}

const Fuzz::Registration kTarget{"video_file", Run};

} // namespace
