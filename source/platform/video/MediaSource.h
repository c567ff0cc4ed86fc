#pragma once
// A media file opened for decoding: its first video stream as 32-bit pictures and its first
// audio stream as 16-bit stereo at a fixed rate, in the order the file interleaves them. What
// the filter graph plays, and what the fuzz target and the benchmark drive directly. FFmpeg
// stays inside the .cpp.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Platform::Video {

// Bytes the source reads, from a file or from memory. Reading never goes past the end.
class MediaReader {
public:
    virtual ~MediaReader() = default;
    // Up to buffer.size() bytes from the current position; 0 at the end.
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
    // False, keeping the position, outside [0, size].
    virtual bool Seek(std::uint64_t offset) = 0;
    virtual std::uint64_t Position() const = 0;
    virtual std::uint64_t Size() const = 0;
};

// The file at a path in Windows or POSIX form, letter case resolved as on Windows; null when it
// cannot be opened.
std::unique_ptr<MediaReader> OpenFileReader(const std::wstring& path);
// The bytes must outlive the reader.
std::unique_ptr<MediaReader> MemoryReader(std::span<const std::uint8_t> bytes);

// One picture, rows top down, 4 bytes a pixel in the order R, G, B, A.
struct VideoFrame {
    std::int64_t timeMicroseconds = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// Interleaved stereo samples at MediaSource::kAudioRate.
struct AudioBlock {
    std::int64_t timeMicroseconds = 0;
    std::vector<std::int16_t> samples;
};

class MediaSource {
public:
    static constexpr std::uint32_t kMaxVideoSide = 4096;
    static constexpr std::uint64_t kMaxVideoPixels = std::uint64_t(1) << 25;
    static constexpr std::int32_t kAudioRate = 44100;
    static constexpr std::int32_t kAudioChannels = 2;

    enum class OpenResult { OK, NOT_FOUND, UNSUPPORTED };
    enum class Piece { VIDEO, AUDIO, END, DAMAGED };

    ~MediaSource();
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;

    // Reads the container's header and readies a decoder for the first video and the first
    // audio stream. UNSUPPORTED when the container is unknown, when no stream can be decoded,
    // or when the video stream's pictures are beyond the size limits.
    static std::unique_ptr<MediaSource> Open(std::unique_ptr<MediaReader> reader, OpenResult& result);

    bool HasVideo() const;
    bool HasAudio() const;
    // The video stream's picture size as the header gives it; 0 without one.
    std::uint32_t GetWidth() const;
    std::uint32_t GetHeight() const;
    // The container's length; 0 when it does not tell.
    std::int64_t GetDurationMicroseconds() const;

    // Decodes until a picture or a block of sound is ready, and fills the one it returns
    // (reusing their memory). END when the file has no more; DAMAGED when a decoder or the
    // reader failed, or a picture is beyond the limits: nothing more comes after either.
    Piece Next(VideoFrame& frame, AudioBlock& audio);

private:
    struct Impl;
    explicit MediaSource(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace Platform::Video
