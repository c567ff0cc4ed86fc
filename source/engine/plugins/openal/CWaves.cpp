#include "engine/plugins/openal/CWaves.h"

#include <cstring>
#include <new>
#include <string_view>

#include "engine/engine/resources/FileBuffer.h"

namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
constexpr std::uint32_t kRiffHeaderSize = 12;
constexpr std::uint32_t kChunkHeaderSize = 8;
constexpr std::uint32_t kPcmFormatSize = 16;

std::uint16_t ReadU16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Chunk ids compare without regard to letter case ("riff", "Fmt " and "DATA" are accepted).
bool IsId(const std::uint8_t* bytes, std::string_view id)
{
    for (std::size_t i = 0; i < 4; ++i) {
        char character = static_cast<char>(bytes[i]);
        if (character >= 'a' && character <= 'z')
            character = static_cast<char>(character - 'a' + 'A');
        char expected = id[i];
        if (expected >= 'a' && expected <= 'z')
            expected = static_cast<char>(expected - 'a' + 'A');
        if (character != expected)
            return false;
    }
    return true;
}

// The first `size` bytes of a "fmt " chunk, zero beyond.
CWaves::Format ParseFormat(const std::uint8_t* bytes, std::uint32_t size)
{
    std::array<std::uint8_t, CWaves::kMaxFormatSize> block{};
    std::memcpy(block.data(), bytes, size);
    CWaves::Format format;
    format.formatTag = ReadU16(&block[0]);
    format.channels = ReadU16(&block[2]);
    format.samplesPerSec = ReadU32(&block[4]);
    format.avgBytesPerSec = ReadU32(&block[8]);
    format.blockAlign = ReadU16(&block[12]);
    format.bitsPerSample = ReadU16(&block[14]);
    format.extensionSize = ReadU16(&block[16]);
    format.validBitsPerSample = ReadU16(&block[18]);
    format.channelMask = ReadU32(&block[20]);
    std::memcpy(format.subFormat.data(), &block[24], format.subFormat.size());
    return format;
}

const char* MonoStereoName(std::uint16_t channels, std::uint16_t bits)
{
    if (channels == 1) {
        switch (bits) {
        case 4:
            return "AL_FORMAT_MONO_IMA4";
        case 8:
            return "AL_FORMAT_MONO8";
        case 16:
            return "AL_FORMAT_MONO16";
        default:
            return nullptr;
        }
    }
    if (channels == 2) {
        switch (bits) {
        case 4:
            return "AL_FORMAT_STEREO_IMA4";
        case 8:
            return "AL_FORMAT_STEREO8";
        case 16:
            return "AL_FORMAT_STEREO16";
        default:
            return nullptr;
        }
    }
    return nullptr;
}

const char* FormatName(const CWaves::Wave& wave)
{
    const CWaves::Format& format = wave.format;
    const std::uint16_t channels = format.channels;
    const std::uint16_t bits = format.bitsPerSample;
    if (wave.kind == CWaves::PCM) {
        if (channels == 4)
            return bits == 16 ? "AL_FORMAT_QUAD16" : nullptr;
        return MonoStereoName(channels, bits);
    }
    if (wave.kind != CWaves::EXTENSIBLE)
        return nullptr;
    const std::uint32_t mask = format.channelMask;
    if (channels == 1 && (mask == 0 || mask == 3 || mask == 4))
        return MonoStereoName(1, bits);
    if (channels == 2 && mask == 3)
        return MonoStereoName(2, bits);
    if (bits != 16)
        return nullptr;
    if (channels == 2 && mask == 0x30)
        return "AL_FORMAT_REAR16";
    if (channels == 4 && mask == 0x33)
        return "AL_FORMAT_QUAD16";
    if (channels == 6 && mask == 0x3F)
        return "AL_FORMAT_51CHN16";
    if (channels == 7 && mask == 0x13F)
        return "AL_FORMAT_61CHN16";
    if (channels == 8 && mask == 0x63F)
        return "AL_FORMAT_71CHN16";
    return nullptr;
}

} // namespace

CWaves::CWaves() = default;

CWaves::~CWaves() = default;

CWaves::Result CWaves::LoadFromBuffer(const std::shared_ptr<const Engine::FileBuffer>& contents, std::int32_t& slot)
{
    std::unique_ptr<Wave> wave;
    try {
        wave = std::make_unique<Wave>();
        const Result read = ReadChunks(wave.get(), contents);
        if (read != OK)
            return read;
        // The sum cannot wrap in 64 bits, so a size near 4 GB cannot pass for a small one.
        const std::uint64_t end = std::uint64_t{wave->dataOffset} + wave->dataSize;
        const bool fits = end <= contents->GetSize();
        if (fits) {
            const std::uint8_t* bytes = contents->GetData() + wave->dataOffset;
            wave->data.assign(bytes, bytes + wave->dataSize);
        }
        wave->contents.reset();
        wave->readPosition = 0;
        if (!fits)
            return BAD_WAVE_FILE;
    } catch (const std::bad_alloc&) {
        return OUT_OF_MEMORY;
    }
    for (std::int32_t index = 0; index < kSlotCount; ++index) {
        if (!m_slots[index]) {
            m_slots[index] = std::move(wave);
            slot = index;
            return OK;
        }
    }
    return OUT_OF_MEMORY;
}

CWaves::Result CWaves::ReadChunks(Wave* wave, const std::shared_ptr<const Engine::FileBuffer>& contents)
{
    if (!contents || wave == nullptr)
        return INVALID_PARAM;
    *wave = Wave();
    wave->contents = contents;

    const std::uint8_t* bytes = contents->GetData();
    const std::uint64_t size = contents->GetSize();
    const auto fail = [wave] {
        wave->contents.reset();
        wave->readPosition = 0;
        return BAD_WAVE_FILE;
    };

    if (size < kRiffHeaderSize || !IsId(bytes, "RIFF") || !IsId(bytes + 8, "WAVE"))
        return fail();
    // 64 bits, so that no chunk size can wrap the position back into the file.
    std::uint64_t position = kRiffHeaderSize;
    while (position + kChunkHeaderSize < size) {
        const std::uint8_t* header = bytes + position;
        const std::uint32_t chunkSize = ReadU32(header + 4);
        position += kChunkHeaderSize;
        if (position + chunkSize > size)
            return fail();
        if (IsId(header, "fmt ")) {
            if (chunkSize <= kMaxFormatSize) {
                const Format format = ParseFormat(bytes + position, chunkSize);
                if (format.formatTag == kTagPcm) {
                    wave->kind = PCM;
                    wave->format = ParseFormat(bytes + position, chunkSize < kPcmFormatSize ? chunkSize : kPcmFormatSize);
                } else if (format.formatTag == kTagExtensible) {
                    wave->kind = EXTENSIBLE;
                    wave->format = format;
                }
            }
        } else if (IsId(header, "data")) {
            wave->dataSize = chunkSize;
            wave->dataOffset = static_cast<std::uint32_t>(position);
        }
        position += chunkSize;
        if (chunkSize % 2 != 0)
            ++position;
    }
    wave->readPosition = static_cast<std::uint32_t>(position < size ? position : size);

    if (wave->dataSize != 0 && wave->dataOffset != 0 && (wave->kind == PCM || wave->kind == EXTENSIBLE))
        return OK;
    return fail();
}

CWaves::Result CWaves::GetALFormat(std::int32_t slot, EnumLookup lookup, std::int32_t* format) const
{
    const Wave* wave = GetWave(slot);
    if (wave == nullptr)
        return INVALID_WAVE_ID;
    if (lookup == nullptr || format == nullptr)
        return INVALID_PARAM;
    *format = 0;
    const char* name = FormatName(*wave);
    if (name == nullptr)
        return UNSUPPORTED_FORMAT;
    *format = lookup(name);
    return *format == 0 ? UNSUPPORTED_FORMAT : OK;
}

const CWaves::Wave* CWaves::GetWave(std::int32_t slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    return m_slots[slot].get();
}
