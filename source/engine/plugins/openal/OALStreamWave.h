#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/plugins/openal/OALWave.h"

namespace Engine {
class FileBuffer;
}

namespace OpenAL {

// One play of a streamed MP3: the file stays compressed in memory (the bank's), and the decoder
// fills two AL buffers queued on the source, each refilled as the source finishes it. A buffer
// takes decoded frames until it holds more bytes than channels x rate x the stream buffer
// factor ("BUFFER_N_SECONDS"), that is about half the factor in seconds of 16-bit sound.
//
// A source that ran dry before its buffers were refilled starts again once they are queued;
// the stream ends only when the decoder has nothing left.
class OALStreamWave final : public OALWave {
public:
    // Zero bytes after the file that the decoder may read past its end (MAD_BUFFER_GUARD).
    static constexpr std::uint32_t kDecoderGuardBytes = 8;
    // A buffer never takes more than this many seconds of sound, whatever the factor says.
    static constexpr float kMaxBufferSeconds = 30.0f;

    // The file's bytes followed by the decoder's zero bytes: what Init takes. Made once per file.
    static std::shared_ptr<const Engine::FileBuffer> PadForDecoder(const Engine::FileBuffer& contents);
    // The same, padding a file's bytes that nobody else holds in place: a file read into memory
    // has room for the zeros, so the music's megabytes are not copied.
    static std::shared_ptr<const Engine::FileBuffer> PadForDecoder(std::shared_ptr<Engine::FileBuffer> contents);
    // A synthesised sample (28 fraction bits) as 16-bit PCM: rounded, clamped, shifted.
    static std::int16_t ConvertSample(std::int32_t sample);

    OALStreamWave(OALWavebank& bank, const std::wstring& name);
    ~OALStreamWave() override;

    // Starts decoding the padded contents and queues the first two buffers. False when already
    // initialised, for contents with no file bytes, and on an AL error. A file that decodes to no
    // sound initialises with nothing queued and ends at its first update after play.
    bool Init(const WaveParams& params, std::shared_ptr<const Engine::FileBuffer> contents);
    // Decodes the next part of the file into the AL buffer; false when nothing was left.
    bool StreamBuffer(std::uint32_t buffer);
    // Refills the buffers the source has finished, then polls the source.
    void UpdateStates() override;

    std::uint32_t GetBuffer(std::size_t index) const { return m_buffers[index]; }
    std::int32_t GetQueuedCount() const { return m_queuedCount; }
    // The padded file this play decodes.
    const std::shared_ptr<const Engine::FileBuffer>& GetContents() const { return m_contents; }

private:
    struct Decoder;

    void Release();

    std::array<std::uint32_t, 2> m_buffers{kNone, kNone};
    std::unique_ptr<Decoder> m_decoder;
    std::int32_t m_unqueueCounter = 0;
    std::int32_t m_queuedCount = 0;
    // Kept with the stream, so a stream that outlives its bank still reads valid bytes.
    std::shared_ptr<const Engine::FileBuffer> m_contents;
};

} // namespace OpenAL
