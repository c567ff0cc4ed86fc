#pragma once
// Sound files made on the spot for tests and benchmarks: sines as 16-bit PCM, RIFF files from
// chunks (any ids, any claimed sizes), and MP3 files encoded with libmp3lame. Nothing is read
// from disk.

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

using Bytes = std::vector<std::uint8_t>;

inline void PutU16(Bytes& bytes, std::uint32_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

inline void PutU32(Bytes& bytes, std::uint32_t value)
{
    PutU16(bytes, value & 0xFFFF);
    PutU16(bytes, value >> 16);
}

// Interleaved 16-bit samples of a sine, the same in every channel.
inline std::vector<std::int16_t> Sine(double seconds, double frequency, double amplitude, std::uint32_t rate = 44100,
                                      std::uint16_t channels = 1)
{
    const auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
    std::vector<std::int16_t> samples;
    samples.reserve(frames * channels);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double value = amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * frequency * frame / rate);
        for (std::uint16_t channel = 0; channel < channels; ++channel)
            samples.push_back(static_cast<std::int16_t>(std::lround(value)));
    }
    return samples;
}

struct Chunk {
    Chunk(std::string chunkId, Bytes chunkContents, std::optional<std::uint32_t> claimed = std::nullopt)
        : id(std::move(chunkId))
        , contents(std::move(chunkContents))
        , claimedSize(claimed)
    {
    }

    std::string id;
    Bytes contents;
    // The size written in the chunk header when it is not the contents' own.
    std::optional<std::uint32_t> claimedSize;
};

// "RIFF", a size, "WAVE" and the chunks, each padded to an even length.
inline Bytes RiffFile(const std::vector<Chunk>& chunks, const std::string& riff = "RIFF", const std::string& wave = "WAVE")
{
    Bytes body(wave.begin(), wave.end());
    for (const Chunk& chunk : chunks) {
        body.insert(body.end(), chunk.id.begin(), chunk.id.end());
        PutU32(body, chunk.claimedSize.value_or(static_cast<std::uint32_t>(chunk.contents.size())));
        body.insert(body.end(), chunk.contents.begin(), chunk.contents.end());
        if (chunk.contents.size() % 2 != 0)
            body.push_back(0);
    }
    Bytes file(riff.begin(), riff.end());
    PutU32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A "fmt " chunk's contents: 16 bytes for PCM (tag 1), 40 for the extensible layout (0xFFFE).
inline Bytes FormatContents(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                            std::uint32_t channelMask = 0)
{
    Bytes bytes;
    const std::uint32_t blockAlign = channels * ((bits + 7) / 8);
    PutU16(bytes, tag);
    PutU16(bytes, channels);
    PutU32(bytes, rate);
    PutU32(bytes, rate * blockAlign);
    PutU16(bytes, blockAlign);
    PutU16(bytes, bits);
    if (tag == 0xFFFE) {
        PutU16(bytes, 22);
        PutU16(bytes, bits);
        PutU32(bytes, channelMask);
        // KSDATAFORMAT_SUBTYPE_PCM
        const std::uint8_t pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        bytes.insert(bytes.end(), pcm, pcm + 16);
    }
    return bytes;
}

inline Bytes SampleBytes(const std::vector<std::int16_t>& samples)
{
    Bytes bytes;
    bytes.reserve(samples.size() * 2);
    for (const std::int16_t sample : samples)
        PutU16(bytes, static_cast<std::uint16_t>(sample));
    return bytes;
}

// A plain 16-bit PCM WAV file.
inline Bytes WavFile(const std::vector<std::int16_t>& samples, std::uint16_t channels = 1, std::uint32_t rate = 44100)
{
    return RiffFile({{"fmt ", FormatContents(1, channels, rate, 16)}, {"data", SampleBytes(samples)}});
}

// The samples as a constant-bit-rate MP3 file (MPEG-1 layer III for 32 to 48 kHz).
inline Bytes Mp3File(const std::vector<std::int16_t>& samples, std::uint16_t channels, std::uint32_t rate,
                     int kilobitsPerSecond)
{
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, static_cast<int>(rate));
    lame_set_out_samplerate(lame, static_cast<int>(rate));
    lame_set_brate(lame, kilobitsPerSecond);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_quality(lame, 5);
    Bytes file;
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return file;
    }
    const int frames = static_cast<int>(samples.size() / channels);
    std::vector<unsigned char> out(static_cast<std::size_t>(1.25 * frames + 7200));
    std::vector<short> copy(samples.begin(), samples.end());
    const int written = channels == 2
                            ? lame_encode_buffer_interleaved(lame, copy.data(), frames, out.data(), static_cast<int>(out.size()))
                            : lame_encode_buffer(lame, copy.data(), copy.data(), frames, out.data(), static_cast<int>(out.size()));
    if (written > 0)
        file.insert(file.end(), out.begin(), out.begin() + written);
    const int flushed = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
    if (flushed > 0)
        file.insert(file.end(), out.begin(), out.begin() + flushed);
    lame_close(lame);
    return file;
}

} // namespace TestSupport
