#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class FileBuffer;
}

// The WAV reader of a wave bank: RIFF WAVE files (PCM and extensible) decoded once into PCM
// copies held in 1024 numbered slots, and the OpenAL format of each.
//
// Files are outside data: nothing is read past the contents, whatever the sizes in the file
// claim, and a file costs at most its own size in PCM memory.
class CWaves {
public:
    static constexpr std::int32_t kSlotCount = 1024;
    // The largest "fmt " chunk that is read (the extensible layout).
    static constexpr std::uint32_t kMaxFormatSize = 40;

    // Negative values are errors.
    enum Result : std::int32_t {
        OK = 0,
        // Not a RIFF/WAVE file, no usable "fmt " or "data" chunk, or a chunk runs past the end.
        BAD_WAVE_FILE = -2,
        // No contents, no record, no lookup function or no place for the result.
        INVALID_PARAM = -3,
        // Slot number above 1023, or an empty slot.
        INVALID_WAVE_ID = -4,
        // Out of memory, or all 1024 slots taken.
        OUT_OF_MEMORY = -14,
        // No OpenAL format for the channels, bits and channel mask, or OpenAL does not know it.
        UNSUPPORTED_FORMAT = -16,
    };

    enum FormatKind : std::uint32_t { NONE = 0, PCM = 1, EXTENSIBLE = 2 };

    // The "fmt " chunk as read, little-endian on disk. A PCM file fills the first 16 bytes only;
    // the rest stays zero.
    struct Format {
        std::uint16_t formatTag = 0;
        std::uint16_t channels = 0;
        std::uint32_t samplesPerSec = 0;
        std::uint32_t avgBytesPerSec = 0;
        std::uint16_t blockAlign = 0;
        std::uint16_t bitsPerSample = 0;
        std::uint16_t extensionSize = 0;
        std::uint16_t validBitsPerSample = 0;
        std::uint32_t channelMask = 0;
        std::array<std::uint8_t, 16> subFormat{};
    };

    struct Wave {
        FormatKind kind = NONE;
        Format format;
        std::vector<std::uint8_t> data;
        std::uint32_t dataSize = 0;
        // Held only while the file is read.
        std::shared_ptr<const Engine::FileBuffer> contents;
        std::uint32_t readPosition = 0;
        // Where the "data" chunk's contents start within the file.
        std::uint32_t dataOffset = 0;
    };

    // alGetEnumValue's shape: the value of an enumeration by its name, 0 when unknown.
    using EnumLookup = std::int32_t (*)(const char* name);

    CWaves();
    virtual ~CWaves();
    CWaves(const CWaves&) = delete;
    CWaves& operator=(const CWaves&) = delete;

    // Reads a WAV file into the first empty slot and gives its number.
    Result LoadFromBuffer(const std::shared_ptr<const Engine::FileBuffer>& contents, std::int32_t& slot);
    // Fills the record from the file's chunks; the record keeps the contents on success.
    Result ReadChunks(Wave* wave, const std::shared_ptr<const Engine::FileBuffer>& contents);
    // The OpenAL format of the slot's wave, looked up by its name ("AL_FORMAT_MONO16" ...).
    Result GetALFormat(std::int32_t slot, EnumLookup lookup, std::int32_t* format) const;

    // The slot's wave, or null for a number out of range or an empty slot.
    const Wave* GetWave(std::int32_t slot) const;

private:
    std::array<std::unique_ptr<Wave>, kSlotCount> m_slots;
};
