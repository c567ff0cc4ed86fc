/*
 * Turns a media container into a run of RGBA pictures and 16-bit stereo sound blocks, using the
 * FFmpeg libraries. Open connects a MediaReader, over a file or over bytes in memory, to FFmpeg
 * through ReadPacket and SeekReader, then picks at most one video and one audio stream. Next reads
 * a packet, sends it to its stream's decoder and empties that decoder one frame per call, with
 * TakeVideo or TakeAudio converting the frame. When input ends, each open decoder is flushed
 * before END is returned. Impl owns the FFmpeg objects and the state kept between calls.
 */
#include "platform/video/MediaSource.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/kernel/NativeFiles.h"
#include "platform/video/FFmpegLibraries.h"

namespace Platform::Video {
namespace {

constexpr int kIoBufferSize = 32 * 1024;
// How much of the file the header reading may look at.
constexpr std::int64_t kProbeBytes = 1 << 20;
// AV_TIME_BASE is one second in FFmpeg's units, so stream analysis covers at most two seconds of
// media.
constexpr std::int64_t kAnalyzeMicroseconds = 2 * AV_TIME_BASE;
// Sound beyond these is no sound we can play, and would cost memory out of proportion.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 384000;
constexpr int kMaxChannels = 64;
// Packets in a row that leave the reader where it was: a demuxer that goes round in circles.
constexpr int kMaxPacketsWithoutProgress = 10000;
// A picture's time moves on by at most this much after the one before; without a time, by one
// frame of the stream's rate (or this fallback).
constexpr std::int64_t kMaxFrameStep = 1000000;
// 40000 microseconds a frame is 25 frames a second.
constexpr std::int64_t kFallbackFrameStep = 40000;

// Owns the FILE handed to it and closes it on destruction. The size is measured once, and
// m_position follows the file's own position so that Read can stop at that size.
class FileReader final : public MediaReader {
public:
    explicit FileReader(std::FILE* file)
        : m_file(file)
    {
        std::fseek(m_file, 0, SEEK_END);
        const long end = std::ftell(m_file);
        // ftell gives -1 on failure; the size is then 0 and each Read returns 0, as at the end of
        // a file.
        m_size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        std::fseek(m_file, 0, SEEK_SET);
    }
    ~FileReader() override { std::fclose(m_file); }

    std::size_t Read(std::span<std::uint8_t> buffer) override
    {
        // m_position never passes m_size, since Seek refuses larger offsets and Read adds no more
        // than it asked for, so the subtraction cannot wrap. With size 100, position 90 and a
        // buffer of 32, 10 bytes are wanted.
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), m_size - m_position));
        const std::size_t read = wanted > 0 ? std::fread(buffer.data(), 1, wanted, m_file) : 0;
        m_position += read;
        return read;
    }
    bool Seek(std::uint64_t offset) override
    {
        // An offset equal to the size is allowed and makes the next Read return 0. m_position
        // changes only once fseek has succeeded.
        if (offset > m_size || std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0)
            return false;
        m_position = offset;
        return true;
    }
    std::uint64_t Position() const override { return m_position; }
    std::uint64_t Size() const override { return m_size; }

private:
    std::FILE* m_file;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
};

// Holds a view, not a copy: the bytes must stay alive and in place as long as the reader, and so
// as long as a source that reads from it.
class BytesReader final : public MediaReader {
public:
    explicit BytesReader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }

    std::size_t Read(std::span<std::uint8_t> buffer) override
    {
        const std::size_t count = std::min(buffer.size(), m_bytes.size() - m_position);
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position), count, buffer.begin());
        m_position += count;
        return count;
    }
    bool Seek(std::uint64_t offset) override
    {
        if (offset > m_bytes.size())
            return false;
        m_position = static_cast<std::size_t>(offset);
        return true;
    }
    std::uint64_t Position() const override { return m_position; }
    std::uint64_t Size() const override { return m_bytes.size(); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

// FFmpeg's read callback; opaque is the MediaReader given to avio_alloc_context. A reader signals
// the end with 0 bytes, but FFmpeg expects AVERROR_EOF there, so the value is translated.
int ReadPacket(void* opaque, std::uint8_t* buffer, int size)
{
    auto* reader = static_cast<MediaReader*>(opaque);
    if (size <= 0)
        return 0;
    const std::size_t read = reader->Read({buffer, static_cast<std::size_t>(size)});
    return read == 0 ? AVERROR_EOF : static_cast<int>(read);
}

// FFmpeg's seek callback. It turns each kind of request into an absolute offset, because
// MediaReader::Seek knows no other, and returns the new position or a negative error.
std::int64_t SeekReader(void* opaque, std::int64_t offset, int whence)
{
    auto* reader = static_cast<MediaReader*>(opaque);
    const std::int64_t size = static_cast<std::int64_t>(std::min<std::uint64_t>(
        reader->Size(), static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
    // AVSEEK_FORCE is a flag that may be added to whence; left in, it would make the comparisons
    // below fail.
    whence &= ~AVSEEK_FORCE;
    // This request only asks for the size and must not move the reader.
    if (whence == AVSEEK_SIZE)
        return size;
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<std::int64_t>(reader->Position());
    else if (whence == SEEK_END)
        base = size;
    else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    // Compares with size - offset so that base + offset is not computed when it could overflow.
    // With size 100 and base 90, an offset of 20 is refused (90 > 80), while 10 passes and lands
    // on the end.
    if ((offset > 0 && base > size - offset) || base + offset < 0)
        return AVERROR(EINVAL);
    const std::int64_t target = base + offset;
    if (!reader->Seek(static_cast<std::uint64_t>(target)))
        return AVERROR(EINVAL);
    return target;
}

// A container may name further files or addresses (play lists, references, image sequences):
// the source reads the one file it was given and nothing else.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

// The libraries' functions. Called only while a source (or Open) holds the libraries.
const FFmpeg::Functions& Av()
{
    return FFmpeg::Current();
}

bool WithinLimits(std::int64_t width, std::int64_t height)
{
    // Both sides are bounded before they are multiplied, and the product is taken in 64 bits.
    return width > 0 && height > 0 && width <= MediaSource::kMaxVideoSide && height <= MediaSource::kMaxVideoSide &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= MediaSource::kMaxVideoPixels;
}

// Returns an opened decoder that the caller must free, or null if there is none for the codec or
// it will not open. Open treats null as a missing stream, not as a broken file.
AVCodecContext* OpenDecoder(const AVStream& stream)
{
    const AVCodec* codec = Av().avcodec_find_decoder(stream.codecpar->codec_id);
    if (codec == nullptr)
        return nullptr;
    AVCodecContext* context = Av().avcodec_alloc_context3(codec);
    if (context == nullptr)
        return nullptr;
    context->thread_count = 1;
    // The header's size is checked in Open, but a stream can change size later; this limit makes
    // the decoder itself refuse larger pictures.
    context->max_pixels = static_cast<std::int64_t>(MediaSource::kMaxVideoPixels);
    if (Av().avcodec_parameters_to_context(context, stream.codecpar) < 0 || Av().avcodec_open2(context, codec, nullptr) < 0) {
        Av().avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

// Rounds to the nearest microsecond: 3003 in a base of 1/90000 becomes 33367.
std::int64_t ToMicroseconds(std::int64_t time, AVRational base)
{
    return Av().av_rescale_q(time, base, AVRational{1, 1000000});
}

} // namespace

std::unique_ptr<MediaReader> OpenFileReader(const std::wstring& path)
{
    const OpenedFile opened = OpenFile(path, "rb");
    if (opened.file == nullptr)
        return nullptr;
    // The reader takes over the open file and closes it.
    return std::make_unique<FileReader>(opened.file);
}

std::unique_ptr<MediaReader> MemoryReader(std::span<const std::uint8_t> bytes)
{
    return std::make_unique<BytesReader>(bytes);
}

struct MediaSource::Impl {
    // Also runs for a half-built Impl when Open returns early, which works because the pointers
    // start as null and these calls accept that. The format is closed before io, which it reads
    // through, and reader is destroyed only after this body, so the callbacks' target outlives
    // both.
    ~Impl()
    {
        Av().sws_freeContext(scaler);
        Av().swr_free(&resampler);
        Av().avcodec_free_context(&video);
        Av().avcodec_free_context(&audio);
        Av().av_frame_free(&frame);
        Av().av_packet_free(&packet);
        Av().avformat_close_input(&format);
        if (io != nullptr) {
            // FFmpeg may have replaced the buffer allocated in Open, so the one to free is
            // whatever io holds now.
            Av().av_freep(&io->buffer);
            Av().avio_context_free(&io);
        }
    }

    // Names the decoder that may still have frames to give. One packet can yield several frames,
    // so this is kept between calls to Next; NONE means that more input is needed.
    enum class Draining { NONE, VIDEO, AUDIO };

    Piece TakeVideo(VideoFrame& out);
    Piece TakeAudio(AudioBlock& out);
    Piece Next(VideoFrame& frame, AudioBlock& audio);

    // Destroyed last: the libraries stay open until the contexts above are freed.
    std::shared_ptr<const FFmpeg::Functions> libraries;
    std::unique_ptr<MediaReader> reader;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // Stays -1 when there is no usable stream; no packet has that index.
    int videoStream = -1;
    int audioStream = -1;
    // As the header tells; the decoder's own fields change while it decodes on another thread.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // The input format the current resampler was built for, compared with each sound frame.
    int resampledChannels = 0;
    int resampledFormat = -1;
    int resampledRate = 0;
    std::int64_t startTime = 0;
    std::int64_t frameStep = kFallbackFrameStep;
    // Negative until the first picture has been delivered.
    std::int64_t lastVideoTime = -1;
    // Samples per channel delivered so far, at the output rate; the sound's clock.
    std::int64_t audioSamples = 0;
    Draining draining = Draining::NONE;
    bool endOfInput = false;
    bool videoFlushed = false;
    bool audioFlushed = false;
    bool finished = false;
    int packetsWithoutProgress = 0;
    std::int64_t lastInputPosition = -1;
};

MediaSource::MediaSource(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

// Defined here because destroying the unique_ptr needs the complete Impl.
MediaSource::~MediaSource() = default;

// Takes over the reader even when it fails. A null return comes with NOT_FOUND for a missing
// reader and UNSUPPORTED for all other failures, as result is set ahead of the steps that may
// return early.
std::unique_ptr<MediaSource> MediaSource::Open(std::unique_ptr<MediaReader> reader, OpenResult& result)
{
    result = OpenResult::NOT_FOUND;
    if (!reader)
        return nullptr;
    result = OpenResult::UNSUPPORTED;
    std::shared_ptr<const FFmpeg::Functions> libraries = FFmpeg::Acquire();
    if (!libraries)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    // Must come before any early return below, since ~Impl calls into the libraries.
    impl->libraries = std::move(libraries);
    impl->reader = std::move(reader);
    auto* buffer = static_cast<std::uint8_t*>(Av().av_malloc(kIoBufferSize));
    if (buffer == nullptr)
        return nullptr;
    impl->io = Av().avio_alloc_context(buffer, kIoBufferSize, 0, impl->reader.get(), &ReadPacket, nullptr, &SeekReader);
    if (impl->io == nullptr) {
        // Until the io context exists nothing else owns the buffer; afterwards ~Impl frees it
        // through io.
        Av().av_free(buffer);
        return nullptr;
    }
    impl->format = Av().avformat_alloc_context();
    if (impl->format == nullptr)
        return nullptr;
    impl->format->pb = impl->io;
    // Marks pb as the caller's own, so closing the format leaves it for ~Impl to free.
    impl->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    impl->format->io_open = &RefuseNestedOpen;
    impl->format->probesize = kProbeBytes;
    impl->format->max_analyze_duration = kAnalyzeMicroseconds;
    if (Av().avformat_open_input(&impl->format, "", nullptr, nullptr) < 0)
        return nullptr; // the context is freed by the failed open
    // Fills in stream parameters that the header may lack, such as picture size and frame rate,
    // which the choices below rely on.
    if (Av().avformat_find_stream_info(impl->format, nullptr) < 0)
        return nullptr;

    const int videoStream = Av().av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStream >= 0) {
        const AVStream& stream = *impl->format->streams[videoStream];
        // A picture size beyond the limits fails the whole file, before any decoding.
        if (!WithinLimits(stream.codecpar->width, stream.codecpar->height))
            return nullptr;
        impl->video = OpenDecoder(stream);
        if (impl->video != nullptr) {
            impl->videoStream = videoStream;
            impl->width = static_cast<std::uint32_t>(stream.codecpar->width);
            impl->height = static_cast<std::uint32_t>(stream.codecpar->height);
            const AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
            // A rate of 30000/1001 gives a step of 33367 microseconds; one frame in two seconds
            // would give 2000000 and is cut to 1000000. Without a usable rate the fallback stays.
            if (rate.num > 0 && rate.den > 0)
                impl->frameStep = std::clamp<std::int64_t>(Av().av_rescale(1000000, rate.den, rate.num), 1, kMaxFrameStep);
        }
    }
    const int audioStream = Av().av_find_best_stream(impl->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audioStream >= 0) {
        const AVStream& stream = *impl->format->streams[audioStream];
        const int rate = stream.codecpar->sample_rate;
        const int channels = stream.codecpar->ch_layout.nb_channels;
        // Unlike an oversized picture, sound out of range only drops the sound; the file still
        // opens if it has video.
        if (rate >= kMinSampleRate && rate <= kMaxSampleRate && channels >= 1 && channels <= kMaxChannels) {
            impl->audio = OpenDecoder(stream);
            if (impl->audio != nullptr)
                impl->audioStream = audioStream;
        }
    }
    if (impl->video == nullptr && impl->audio == nullptr)
        return nullptr;
    // start_time is in microseconds, like the picture times it is later subtracted from. An
    // unknown or negative start counts as 0.
    if (impl->format->start_time != AV_NOPTS_VALUE && impl->format->start_time > 0)
        impl->startTime = impl->format->start_time;
    impl->packet = Av().av_packet_alloc();
    impl->frame = Av().av_frame_alloc();
    if (impl->packet == nullptr || impl->frame == nullptr)
        return nullptr;
    result = OpenResult::OK;
    return std::unique_ptr<MediaSource>(new MediaSource(std::move(impl)));
}

bool MediaSource::HasVideo() const
{
    return m_impl->video != nullptr;
}

bool MediaSource::HasAudio() const
{
    return m_impl->audio != nullptr;
}

std::uint32_t MediaSource::GetWidth() const
{
    return m_impl->width;
}

std::uint32_t MediaSource::GetHeight() const
{
    return m_impl->height;
}

// Returns 0 when the container gives no usable duration.
std::int64_t MediaSource::GetDurationMicroseconds() const
{
    const std::int64_t duration = m_impl->format->duration;
    return duration == AV_NOPTS_VALUE || duration < 0 ? 0 : duration;
}

// Fills only the output that matches the returned piece. After END or DAMAGED each further call
// returns END, so damage is reported once and the decoders are not touched again.
MediaSource::Piece MediaSource::Next(VideoFrame& frame, AudioBlock& audio)
{
    if (m_impl->finished)
        return Piece::END;
    const Piece piece = m_impl->Next(frame, audio);
    if (piece == Piece::END || piece == Piece::DAMAGED)
        m_impl->finished = true;
    return piece;
}

MediaSource::Piece MediaSource::Impl::TakeVideo(VideoFrame& out)
{
    // Checked again for each frame, since the decoded size can differ from the header's.
    if (!WithinLimits(frame->width, frame->height))
        return Piece::DAMAGED;
    // Returns the same scaler while size and format stay the same, and otherwise frees it and
    // makes another, so the result must replace the old pointer. Source and target sizes are
    // equal: only the pixel format is converted.
    scaler = Av().sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                  frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    if (scaler == nullptr)
        return Piece::DAMAGED;
    out.width = static_cast<std::uint32_t>(frame->width);
    out.height = static_cast<std::uint32_t>(frame->height);
    out.pixels.resize(std::size_t(out.width) * out.height * 4);
    std::uint8_t* planes[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    // Rows are packed without padding: a width of 640 gives 2560 bytes a row.
    const int strides[4] = {static_cast<int>(out.width * 4), 0, 0, 0};
    if (Av().sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) != frame->height)
        return Piece::DAMAGED;

    // Used when the frame carries no time stamp: one step after the picture before, or 0 for the
    // first.
    std::int64_t time = lastVideoTime < 0 ? 0 : lastVideoTime + frameStep;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
        const AVStream& stream = *format->streams[videoStream];
        time = ToMicroseconds(frame->best_effort_timestamp, stream.time_base) - startTime;
    }
    // Never back in time, never more than a second ahead of the picture before.
    if (lastVideoTime >= 0)
        time = std::clamp(time, lastVideoTime, lastVideoTime + kMaxFrameStep);
    else
        time = std::clamp<std::int64_t>(time, 0, kMaxFrameStep);
    // Keeps the limited time, not the stamp, as the base for the next picture. After 40000, a
    // stamp of 5000000 comes out as 1040000, and a following 5040000 as 2040000, so a jump is
    // caught up in steps.
    lastVideoTime = time;
    out.timeMicroseconds = time;
    Av().av_frame_unref(frame);
    return Piece::VIDEO;
}

// Converts the frame to interleaved 16-bit stereo at kAudioRate. Its time comes from counting
// delivered samples; the stream's own stamps are not used.
MediaSource::Piece MediaSource::Impl::TakeAudio(AudioBlock& out)
{
    // The resampler reads as many planes as it was made for: a stream whose format changes
    // midway gets a new one.
    if (resampler != nullptr && (frame->ch_layout.nb_channels != resampledChannels ||
                                 frame->format != resampledFormat || frame->sample_rate != resampledRate))
        Av().swr_free(&resampler);
    if (frame->sample_rate < kMinSampleRate || frame->sample_rate > kMaxSampleRate || frame->nb_samples < 0 ||
        frame->ch_layout.nb_channels < 1 || frame->ch_layout.nb_channels > kMaxChannels)
        return Piece::DAMAGED;
    // Covers the first frame and a change of format alike, as swr_free sets the pointer to null.
    if (resampler == nullptr) {
        AVChannelLayout input{};
        // A missing or invalid channel layout is replaced by the default one for the same number
        // of channels.
        if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && Av().av_channel_layout_check(&frame->ch_layout))
            Av().av_channel_layout_copy(&input, &frame->ch_layout);
        else
            Av().av_channel_layout_default(&input, frame->ch_layout.nb_channels);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        const int made = Av().swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kAudioRate, &input,
                                             static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        Av().av_channel_layout_uninit(&input);
        if (made < 0 || Av().swr_init(resampler) < 0)
            return Piece::DAMAGED;
        resampledChannels = frame->ch_layout.nb_channels;
        resampledFormat = frame->format;
        resampledRate = frame->sample_rate;
    }
    // An upper bound that includes samples the resampler still holds from earlier frames. The
    // buffer is sized by it, so kAudioChannels has to agree with the stereo layout requested
    // above.
    const int capacity = Av().swr_get_out_samples(resampler, frame->nb_samples);
    if (capacity < 0)
        return Piece::DAMAGED;
    out.samples.resize(static_cast<std::size_t>(capacity) * kAudioChannels);
    std::uint8_t* planes[1] = {reinterpret_cast<std::uint8_t*>(out.samples.data())};
    // extended_data is used because planar sound with more than eight channels has more planes
    // than the frame's data array can hold.
    const int converted = Av().swr_convert(resampler, planes, capacity, const_cast<const std::uint8_t**>(frame->extended_data),
                                      frame->nb_samples);
    Av().av_frame_unref(frame);
    if (converted < 0)
        return Piece::DAMAGED;
    // Cuts the buffer to what was really produced. That can be nothing, so a caller may receive an
    // AUDIO piece without samples.
    out.samples.resize(static_cast<std::size_t>(converted) * kAudioChannels);
    // Taken before the count grows, so it is the block's start: once kAudioRate samples are out,
    // the next block starts at 1000000. Working from the total keeps rounding errors from adding
    // up.
    out.timeMicroseconds = audioSamples * 1000000 / kAudioRate;
    audioSamples += converted;
    return Piece::AUDIO;
}

// Each round first empties the decoder in use, then flushes if input has ended, and only then
// reads a packet. It returns as soon as a frame is converted, leaving draining set so that the
// next call asks the same decoder again.
MediaSource::Piece MediaSource::Impl::Next(VideoFrame& videoOut, AudioBlock& audioOut)
{
    for (;;) {
        if (draining != Draining::NONE) {
            AVCodecContext* decoder = draining == Draining::VIDEO ? video : audio;
            const int received = Av().avcodec_receive_frame(decoder, frame);
            if (received == 0)
                return draining == Draining::VIDEO ? TakeVideo(videoOut) : TakeAudio(audioOut);
            // EAGAIN means the decoder wants more input and AVERROR_EOF that it is fully flushed;
            // both simply end the draining.
            if (received != AVERROR(EAGAIN) && received != AVERROR_EOF)
                return Piece::DAMAGED;
            draining = Draining::NONE;
        }
        if (endOfInput) {
            if (video != nullptr && !videoFlushed) {
                // A null packet makes the decoder release the frames it holds back. The flag
                // ensures this happens once; without it the loop would keep flushing and never
                // reach END.
                videoFlushed = true;
                Av().avcodec_send_packet(video, nullptr);
                draining = Draining::VIDEO;
                continue;
            }
            if (audio != nullptr && !audioFlushed) {
                audioFlushed = true;
                Av().avcodec_send_packet(audio, nullptr);
                draining = Draining::AUDIO;
                continue;
            }
            return Piece::END;
        }
        const int read = Av().av_read_frame(format, packet);
        if (read < 0) {
            // The end of the file, or a part the demuxer cannot read: what was read still plays.
            endOfInput = true;
            continue;
        }
        // A seek by 0 from the current place moves nothing and only reports the position.
        const std::int64_t position = Av().avio_seek(format->pb, 0, SEEK_CUR);
        // Counts packets in a row that end at the same position; any movement resets it. Packets
        // of unused streams count too, since the check comes before they are sorted out.
        packetsWithoutProgress = position == lastInputPosition ? packetsWithoutProgress + 1 : 0;
        lastInputPosition = position;
        if (packetsWithoutProgress > kMaxPacketsWithoutProgress) {
            Av().av_packet_unref(packet);
            return Piece::DAMAGED;
        }
        AVCodecContext* decoder = nullptr;
        Draining kind = Draining::NONE;
        if (packet->stream_index == videoStream) {
            decoder = video;
            kind = Draining::VIDEO;
        } else if (packet->stream_index == audioStream) {
            decoder = audio;
            kind = Draining::AUDIO;
        }
        if (decoder == nullptr) {
            // The one packet object is reused, so its data must be released before the next read,
            // also when no decoder wants it.
            Av().av_packet_unref(packet);
            continue;
        }
        const int sent = Av().avcodec_send_packet(decoder, packet);
        // The decoder keeps its own reference to the data if it needs it, so the packet can be
        // released at once, whatever the result.
        Av().av_packet_unref(packet);
        if (sent < 0 && sent != AVERROR(EAGAIN))
            return Piece::DAMAGED;
        draining = kind;
    }
}

} // namespace Platform::Video
