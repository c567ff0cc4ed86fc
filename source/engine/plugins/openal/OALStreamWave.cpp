/*
 * Decodes a padded MP3 held in memory with libmad and feeds it to an AL source through two buffers
 * used in turn. Init creates the decoder, the source and the buffers and fills the queue; after
 * that UpdateStates takes back each buffer the source has finished, has StreamBuffer decode the
 * next part into it and queues it again. The count of queued buffers decides the end: it falls to
 * zero once the decoder has run out and the last buffer was played. Contents must have been
 * through PadForDecoder before they reach Init.
 */
#include "engine/plugins/openal/OALStreamWave.h"

#include <AL/al.h>
#include <mad.h>

#include <cmath>
#include <limits>
#include <utility>

#include "engine/engine/resources/FileBuffer.h"
#include "engine/plugins/openal/ALError.h"
#include "engine/plugins/openal/OALSound.h"

namespace OpenAL {

// The header gives the guard size as a plain number to stay free of libmad; this ties the two
// together.
static_assert(OALStreamWave::kDecoderGuardBytes == MAD_BUFFER_GUARD);
static_assert(MAD_F_FRACBITS == 28);

// libmad's three states over the padded file, and the bytes of the buffer being filled.
struct OALStreamWave::Decoder {
    // libmad keeps the pointer and copies nothing, so the data must stay valid for as long as
    // frames are decoded. The size includes the zero bytes at the end.
    Decoder(const std::uint8_t* data, std::uint32_t size)
    {
        mad_stream_init(&stream);
        mad_synth_init(&synth);
        mad_synth_mute(&synth);
        mad_frame_init(&frame);
        mad_stream_buffer(&stream, data, size);
    }
    ~Decoder()
    {
        mad_frame_finish(&frame);
        mad_stream_finish(&stream);
    }
    // The libmad states own heap memory that the destructor frees; a copy would free it twice.
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    // Kept between buffers so that a refill allocates nothing once the stream runs.
    std::vector<std::uint8_t> bytes;
    // A decoded frame whose channels or rate differ from the buffer being filled: it opens the
    // next buffer, since one AL buffer has one format.
    std::vector<std::uint8_t> pending;
    std::uint32_t pendingChannels = 0;
    std::uint32_t pendingRate = 0;
    bool finished = false;
};

namespace {

// Samples are written low byte first, with left and right interleaved. A stereo frame of 1152
// samples per channel therefore adds 1152 x 2 x 2 = 4608 bytes.
void AppendFrame(std::vector<std::uint8_t>& bytes, const mad_pcm& pcm)
{
    const bool stereo = pcm.channels == 2;
    for (unsigned index = 0; index < pcm.length; ++index) {
        const std::int16_t left = OALStreamWave::ConvertSample(pcm.samples[0][index]);
        bytes.push_back(static_cast<std::uint8_t>(left & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((left >> 8) & 0xFF));
        if (stereo) {
            const std::int16_t right = OALStreamWave::ConvertSample(pcm.samples[1][index]);
            bytes.push_back(static_cast<std::uint8_t>(right & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>((right >> 8) & 0xFF));
        }
    }
}

// The stream buffer factor as a buffer may use it: a factor that is no number counts as 1.
float BufferFactor()
{
    const float factor = OALSound::GetStreamBufferFactor();
    // Comparisons with NaN are false, so without this the size test in StreamBuffer would never
    // stop and the whole file would go into one buffer. A zero or negative factor needs no such
    // care: the first frame already exceeds the limit.
    if (std::isnan(factor))
        return 1.0f;
    return factor > OALStreamWave::kMaxBufferSeconds ? OALStreamWave::kMaxBufferSeconds : factor;
}

} // namespace

std::shared_ptr<const Engine::FileBuffer> OALStreamWave::PadForDecoder(const Engine::FileBuffer& contents)
{
    // Written as a subtraction so that the check itself cannot overflow; the padded size must
    // still fit 32 bits.
    if (contents.GetSize() > std::numeric_limits<std::uint32_t>::max() - kDecoderGuardBytes)
        return nullptr;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(contents.GetSize() + kDecoderGuardBytes);
    const auto data = contents.GetBytes();
    bytes.assign(data.begin(), data.end());
    bytes.resize(bytes.size() + kDecoderGuardBytes, 0);
    return std::make_shared<Engine::FileBuffer>(std::move(bytes));
}

// Callers should move their pointer in: a copy kept by the caller raises the use count to 2 and
// forces the copying path.
std::shared_ptr<const Engine::FileBuffer> OALStreamWave::PadForDecoder(std::shared_ptr<Engine::FileBuffer> contents)
{
    if (!contents)
        return nullptr;
    // Bytes someone else holds stay as they are.
    if (contents.use_count() != 1)
        return PadForDecoder(*contents);
    if (!contents->AppendZeros(kDecoderGuardBytes))
        return nullptr;
    return contents;
}

std::int16_t OALStreamWave::ConvertSample(std::int32_t sample)
{
    constexpr std::int64_t kOne = std::int64_t{1} << MAD_F_FRACBITS;
    std::int64_t value = std::int64_t{sample} + (std::int64_t{1} << (MAD_F_FRACBITS - 16));
    if (value >= kOne)
        value = kOne - 1;
    else if (value < -kOne)
        value = -kOne;
    return static_cast<std::int16_t>(value >> (MAD_F_FRACBITS + 1 - 16));
}

OALStreamWave::OALStreamWave(OALWavebank& bank, const std::wstring& name)
    : OALWave(bank, name)
{
}

OALStreamWave::~OALStreamWave()
{
    // A failed Init has already released everything, so only an initialised stream has something
    // to free.
    if (m_initialised)
        Release();
}

// The source goes first, since AL refuses to delete a buffer that is still queued on a source.
// Clearing m_initialised at the end also makes the base destructor skip its own deletion.
void OALStreamWave::Release()
{
    static constexpr const wchar_t* kMethod = L"OpenAL::OALStreamWave::~OALStreamWave";
    if (m_source != kNone) {
        alDeleteSources(1, &m_source);
        ReportALError(kMethod);
        m_source = kNone;
    }
    for (std::uint32_t& buffer : m_buffers) {
        if (buffer != kNone) {
            alDeleteBuffers(1, &buffer);
            ReportALError(kMethod);
            buffer = kNone;
        }
    }
    m_decoder.reset();
    m_queuedCount = 0;
    m_initialised = false;
}

bool OALStreamWave::Init(const WaveParams& params, std::shared_ptr<const Engine::FileBuffer> contents)
{
    static constexpr const wchar_t* kMethod = L"OpenAL::OALStreamWave::Init";
    if (m_initialised)
        return false;
    // Nothing of the file but the decoder's zero bytes: there is nothing to decode.
    if (!contents || contents->GetSize() <= kDecoderGuardBytes)
        return false;
    // The contents are stored before the decoder is made, because the decoder points into them.
    m_contents = std::move(contents);
    m_decoder = std::make_unique<Decoder>(m_contents->GetData(), m_contents->GetSize());

    const auto fail = [this] {
        Release();
        m_contents.reset();
        return false;
    };

    ALuint source = 0;
    alGenSources(1, &source);
    if (ReportALError(kMethod))
        return fail();
    m_source = source;
    ALuint buffers[2] = {0, 0};
    alGenBuffers(2, buffers);
    if (ReportALError(kMethod))
        return fail();
    m_buffers = {buffers[0], buffers[1]};

    for (std::uint32_t buffer : m_buffers) {
        // A short file may fill only the first buffer; the second then stays out of the queue and
        // m_queuedCount is 1.
        if (!StreamBuffer(buffer))
            continue;
        ALuint name = buffer;
        alSourceQueueBuffers(m_source, 1, &name);
        ++m_queuedCount;
        if (ReportALError(kMethod))
            return fail();
        ++m_unqueueCounter;
    }
    m_initialised = true;
    m_params = params;
    return true;
}

bool OALStreamWave::StreamBuffer(std::uint32_t buffer)
{
    if (!m_decoder)
        return false;
    Decoder& decoder = *m_decoder;
    std::vector<std::uint8_t>& bytes = decoder.bytes;
    bytes.clear();
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
    // A frame held back by the last call opens this buffer and brings its format along, so the
    // next decoded frame is compared with the right values. It is delivered even if nothing more
    // can be decoded.
    if (!decoder.pending.empty()) {
        bytes.swap(decoder.pending);
        decoder.pending.clear();
        channels = decoder.pendingChannels;
        rate = decoder.pendingRate;
    }
    const float factor = BufferFactor();

    while (!decoder.finished) {
        const unsigned char* const before = decoder.stream.next_frame;
        if (mad_frame_decode(&decoder.frame, &decoder.stream) != 0) {
            // A recoverable error skips the frame; the decoder always moves on past it, and a
            // decoder that did not would otherwise spin here.
            if (MAD_RECOVERABLE(decoder.stream.error) && decoder.stream.next_frame != before)
                continue;
            // Running out of bytes is an error that libmad does not count as recoverable, so the
            // normal end of the file arrives here too.
            decoder.finished = true;
            break;
        }
        mad_synth_frame(&decoder.synth, &decoder.frame);
        const mad_pcm& pcm = decoder.synth.pcm;
        if (pcm.length == 0)
            continue;
        // The frame is already decoded and cannot be fetched again, so it is kept for the next
        // buffer instead of being dropped.
        if (!bytes.empty() && (pcm.channels != channels || pcm.samplerate != rate)) {
            AppendFrame(decoder.pending, pcm);
            decoder.pendingChannels = pcm.channels;
            decoder.pendingRate = pcm.samplerate;
            break;
        }
        channels = pcm.channels;
        rate = pcm.samplerate;
        AppendFrame(bytes, pcm);
        // With stereo at 44100 Hz and a factor of 1 the limit is 88200 bytes: 19 frames of 4608
        // bytes make 87552, so a 20th is added and the buffer holds 92160 bytes, about 0.52
        // seconds.
        if (static_cast<float>(bytes.size()) > static_cast<float>(channels) * static_cast<float>(rate) * factor)
            break;
    }
    if (bytes.empty())
        return false;

    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, bytes.data(),
                 static_cast<ALsizei>(bytes.size()), static_cast<ALsizei>(rate));
    ReportALError(L"OpenAL::OALStreamWave::StreamBuffer");
    return true;
}

void OALStreamWave::UpdateStates()
{
    static constexpr const wchar_t* kMethod = L"OpenAL::OALStreamWave::UpdateStates";
    const auto guard = LockSound();
    // A stream that was stopped keeps its queue as it is: there is nothing more to feed.
    if (!m_initialised || m_source == kNone || m_stopped) {
        PollSourceState(kMethod);
        return;
    }

    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    ReportALError(kMethod);
    bool buffersRemain = false;
    for (ALint step = 0; step < processed; ++step) {
        ALuint buffer = m_buffers[static_cast<std::size_t>(m_unqueueCounter % 2)];
        // AL writes the name of the buffer it really took off the queue into the variable, and
        // that one is refilled below.
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (ReportALError(kMethod))
            break;
        --m_queuedCount;
        // Once the decoder is finished the buffer is not queued again, so the count falls with
        // each finished buffer and the stream ends only after the last one was heard.
        if (StreamBuffer(buffer)) {
            alSourceQueueBuffers(m_source, 1, &buffer);
            ++m_queuedCount;
            ReportALError(kMethod);
        }
        ++m_unqueueCounter;
        if (m_queuedCount == 0) {
            MarkEnded();
            return;
        }
        buffersRemain = true;
    }

    if (!buffersRemain) {
        PollSourceState(kMethod);
        return;
    }
    // PollSourceState would take a stopped source for the end of the wave, so after a refill the
    // state is examined here instead.
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    ReportALError(kMethod);
    if (TakePausedOrPlaying(state))
        return;
    // The source played everything it had before the refill came: it goes on with the new
    // buffers, unless someone paused or stopped the stream meanwhile.
    if (state == AL_STOPPED && m_playing && m_paused <= 0) {
        alSourcePlay(m_source);
        ReportALError(kMethod);
    }
}

} // namespace OpenAL
