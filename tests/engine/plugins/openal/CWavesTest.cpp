/*
 * Checks how wave files are parsed, kept in numbered slots and matched to an OpenAL format. RIFF
 * files are put together in memory, some with false chunk sizes, and loaded through
 * LoadFromBuffer, which hands back a slot for GetWave and GetALFormat. The format tests pass in a
 * fake name lookup that stores the last name asked for in a shared variable, so a test that reads
 * the variable has to clear it first.
 */
#include "engine/plugins/openal/CWaves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/resources/FileBuffer.h"
#include "support/SoundFixtures.h"

namespace {

using TestSupport::Bytes;
using TestSupport::Chunk;
using TestSupport::FormatContents;
using TestSupport::RiffFile;

std::shared_ptr<const Engine::FileBuffer> Contents(const Bytes& bytes)
{
    return std::make_shared<Engine::FileBuffer>(Bytes(bytes));
}

Bytes SilentData(std::size_t size)
{
    return Bytes(size, 0);
}

// Every name is known to this lookup except "AL_FORMAT_71CHN16"; it remembers the last name.
std::string s_askedFor;
// Zero means that OpenAL does not know the name, as with alGetEnumValue; 0x1100 is merely a value
// the tests can recognise.
std::int32_t FakeLookup(const char* name)
{
    s_askedFor = name;
    return s_askedFor == "AL_FORMAT_71CHN16" ? 0 : 0x1100;
}

TEST(CWaves, ReadsOnlyWhatTheContentsHold)
{
    Bytes fiftyByteFormat = FormatContents(1, 1, 44100, 16);
    fiftyByteFormat.resize(50, 0);
    const Bytes good = RiffFile({{"fmt ", FormatContents(1, 1, 44100, 16)}, {"data", SilentData(100)}});
    Bytes truncated = good;
    truncated.resize(good.size() - 10);

    // A third value in a chunk is the size its header claims in place of the real one. A claim of
    // 0xFFFFFFF8 catches 32-bit sums: adding the 8-byte chunk header gives 0, which would look in
    // range. Format 3 is refused when it stands alone, so the case with two fmt chunks passes only
    // if the later one counts.
    struct {
        const char* what;
        Bytes file;
        CWaves::Result result;
    } cases[] = {
        {"a plain PCM file", good, CWaves::OK},
        {"ids in other letter case",
         RiffFile({{"FMT ", FormatContents(1, 1, 44100, 16)}, {"Data", SilentData(100)}}, "riff", "Wave"), CWaves::OK},
        {"odd chunks with their pad bytes",
         RiffFile({{"LIST", Bytes(3, 'x')}, {"fmt ", FormatContents(1, 1, 44100, 16)}, {"data", SilentData(101)}}),
         CWaves::OK},
        {"a later fmt replaces the earlier",
         RiffFile({{"fmt ", FormatContents(3, 1, 44100, 32)},
                   {"fmt ", FormatContents(1, 1, 44100, 16)},
                   {"data", SilentData(4)}}),
         CWaves::OK},
        {"a 50-byte fmt chunk is not read", RiffFile({{"fmt ", fiftyByteFormat}, {"data", SilentData(100)}}),
         CWaves::BAD_WAVE_FILE},
        {"a data chunk claiming more than the file",
         RiffFile({{"fmt ", FormatContents(1, 1, 44100, 16)}, {"data", SilentData(100), 101}}), CWaves::BAD_WAVE_FILE},
        {"a data size that wraps 32 bits",
         RiffFile({{"fmt ", FormatContents(1, 1, 44100, 16)}, {"data", SilentData(100), 0xFFFFFFF8u}}),
         CWaves::BAD_WAVE_FILE},
        {"another chunk running past the end",
         RiffFile({{"fmt ", FormatContents(1, 1, 44100, 16)}, {"data", SilentData(100)}, {"LIST", Bytes(4), 5000}}),
         CWaves::BAD_WAVE_FILE},
        {"a file cut short", truncated, CWaves::BAD_WAVE_FILE},
        {"a 10-byte file", Bytes(good.begin(), good.begin() + 10), CWaves::BAD_WAVE_FILE},
        {"no data chunk", RiffFile({{"fmt ", FormatContents(1, 1, 44100, 16)}}), CWaves::BAD_WAVE_FILE},
        {"no fmt chunk", RiffFile({{"data", SilentData(100)}}), CWaves::BAD_WAVE_FILE},
        {"an empty data chunk", RiffFile({{"fmt ", FormatContents(1, 1, 44100, 16)}, {"data", {}}}),
         CWaves::BAD_WAVE_FILE},
        {"a format that is neither PCM nor extensible",
         RiffFile({{"fmt ", FormatContents(3, 1, 44100, 32)}, {"data", SilentData(100)}}), CWaves::BAD_WAVE_FILE},
        {"not RIFF", RiffFile({{"fmt ", FormatContents(1, 1, 44100, 16)}, {"data", SilentData(100)}}, "RIFX"),
         CWaves::BAD_WAVE_FILE},
        {"not WAVE", RiffFile({{"fmt ", FormatContents(1, 1, 44100, 16)}, {"data", SilentData(100)}}, "RIFF", "AVI "),
         CWaves::BAD_WAVE_FILE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CWaves waves;
        std::int32_t slot = -1;
        EXPECT_EQ(waves.LoadFromBuffer(Contents(c.file), slot), c.result);
        if (c.result == CWaves::OK) {
            // A new CWaves is empty, so its first successful load takes slot 0; after a refused
            // load that slot must still be empty.
            ASSERT_EQ(slot, 0);
            const CWaves::Wave* wave = waves.GetWave(slot);
            ASSERT_NE(wave, nullptr);
            EXPECT_EQ(wave->data.size(), wave->dataSize);
            EXPECT_EQ(wave->format.bitsPerSample, 16);
            EXPECT_FALSE(wave->contents) << "the record lets go of the file";
        } else {
            EXPECT_EQ(waves.GetWave(0), nullptr);
        }
    }
}

TEST(CWaves, KeepsTheDataChunkAndTheFormat)
{
    // Six bytes are one and a half frames of 16-bit stereo; the chunk is kept whole, not rounded
    // down to full frames.
    const Bytes data = {1, 2, 3, 4, 5, 6};
    CWaves waves;
    std::int32_t slot = -1;
    ASSERT_EQ(waves.LoadFromBuffer(Contents(RiffFile({{"fmt ", FormatContents(1, 2, 22050, 16)}, {"data", data}})), slot),
              CWaves::OK);
    const CWaves::Wave& wave = *waves.GetWave(slot);
    EXPECT_EQ(wave.kind, CWaves::PCM);
    EXPECT_EQ(wave.format.channels, 2);
    EXPECT_EQ(wave.format.samplesPerSec, 22050u);
    EXPECT_EQ(wave.data, data);
    // The RIFF header takes 12 bytes, the fmt chunk 8 + 16 and the data chunk's header 8, so the
    // samples begin at byte 44 of the file.
    EXPECT_EQ(wave.dataOffset, 12u + 8u + 16u + 8u);
    EXPECT_EQ(wave.readPosition, 0u);
}

TEST(CWaves, FillsOneThousandAndTwentyFourSlots)
{
    const auto file = Contents(RiffFile({{"fmt ", FormatContents(1, 1, 44100, 16)}, {"data", SilentData(2)}}));
    CWaves waves;
    std::int32_t slot = -1;
    for (std::int32_t expected = 0; expected < CWaves::kSlotCount; ++expected) {
        ASSERT_EQ(waves.LoadFromBuffer(file, slot), CWaves::OK);
        ASSERT_EQ(slot, expected);
    }
    // The last success left the highest slot number here. Resetting it shows that a refused load
    // does not write to the slot.
    slot = -1;
    EXPECT_EQ(waves.LoadFromBuffer(file, slot), CWaves::OUT_OF_MEMORY);
    EXPECT_EQ(slot, -1);
}

TEST(CWaves, MissingArgumentsAndSlots)
{
    CWaves waves;
    std::int32_t slot = -1;
    std::int32_t format = 7;
    EXPECT_EQ(waves.LoadFromBuffer(nullptr, slot), CWaves::INVALID_PARAM);
    // Twenty zero bytes are no wave file either, so this result shows that the missing record is
    // noticed before the contents are judged.
    EXPECT_EQ(waves.ReadChunks(nullptr, Contents(Bytes(20))), CWaves::INVALID_PARAM);
    EXPECT_EQ(waves.GetALFormat(0, &FakeLookup, &format), CWaves::INVALID_WAVE_ID);
    EXPECT_EQ(waves.GetALFormat(CWaves::kSlotCount, &FakeLookup, &format), CWaves::INVALID_WAVE_ID);
    EXPECT_EQ(waves.GetALFormat(-1, &FakeLookup, &format), CWaves::INVALID_WAVE_ID);

    // The slot must hold a wave first, so that only the null argument can be the cause of the
    // errors below.
    ASSERT_EQ(waves.LoadFromBuffer(Contents(RiffFile({{"fmt ", FormatContents(1, 1, 44100, 16)}, {"data", Bytes(2)}})),
                                   slot),
              CWaves::OK);
    EXPECT_EQ(waves.GetALFormat(slot, nullptr, &format), CWaves::INVALID_PARAM);
    EXPECT_EQ(waves.GetALFormat(slot, &FakeLookup, nullptr), CWaves::INVALID_PARAM);
}

TEST(CWaves, OpenALFormatByKindChannelsBitsAndMask)
{
    // Tag 1 is plain PCM, matched here by channels and bits. Tag 0xFFFE is the extensible format,
    // where the speaker mask decides too: two 16-bit channels give stereo for mask 3, rear for
    // 0x30 and nothing for 0x33, which names four speakers.
    struct {
        std::uint16_t tag, channels, bits;
        std::uint32_t mask;
        const char* name; // null: no format
        CWaves::Result result;
    } cases[] = {
        {1, 1, 8, 0, "AL_FORMAT_MONO8", CWaves::OK},
        {1, 1, 16, 0, "AL_FORMAT_MONO16", CWaves::OK},
        {1, 2, 16, 0, "AL_FORMAT_STEREO16", CWaves::OK},
        {1, 2, 4, 0, "AL_FORMAT_STEREO_IMA4", CWaves::OK},
        {1, 4, 16, 0, "AL_FORMAT_QUAD16", CWaves::OK},
        {1, 4, 8, 0, nullptr, CWaves::UNSUPPORTED_FORMAT},
        {1, 6, 16, 0, nullptr, CWaves::UNSUPPORTED_FORMAT},
        {0xFFFE, 1, 16, 4, "AL_FORMAT_MONO16", CWaves::OK},
        {0xFFFE, 2, 16, 3, "AL_FORMAT_STEREO16", CWaves::OK},
        {0xFFFE, 2, 16, 0x30, "AL_FORMAT_REAR16", CWaves::OK},
        {0xFFFE, 2, 16, 0x33, nullptr, CWaves::UNSUPPORTED_FORMAT},
        {0xFFFE, 4, 16, 0x33, "AL_FORMAT_QUAD16", CWaves::OK},
        {0xFFFE, 6, 16, 0x3F, "AL_FORMAT_51CHN16", CWaves::OK},
        {0xFFFE, 6, 8, 0x3F, nullptr, CWaves::UNSUPPORTED_FORMAT},
        {0xFFFE, 7, 16, 0x13F, "AL_FORMAT_61CHN16", CWaves::OK},
        // Known to the table, unknown to this OpenAL.
        {0xFFFE, 8, 16, 0x63F, "AL_FORMAT_71CHN16", CWaves::UNSUPPORTED_FORMAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " " + std::to_string(c.channels) + " channels " + std::to_string(c.bits) +
                     " bits mask " + std::to_string(c.mask));
        CWaves waves;
        std::int32_t slot = -1;
        // Two bytes per channel keep the data chunk from being empty, which the loader would
        // refuse.
        const Bytes file = RiffFile({{"fmt ", FormatContents(c.tag, c.channels, 44100, c.bits, c.mask)},
                                     {"data", Bytes(static_cast<std::size_t>(c.channels) * 2)}});
        // Loading succeeds for every row; whether OpenAL has a format for the wave is settled only
        // in GetALFormat.
        ASSERT_EQ(waves.LoadFromBuffer(Contents(file), slot), CWaves::OK);
        // Rows without a name must not reach the lookup, and a name left over from the previous
        // row would look like a call.
        s_askedFor.clear();
        // A start value other than 0 and 0x1100 shows that the output is written in either
        // outcome, with 0 on failure.
        std::int32_t format = 7;
        EXPECT_EQ(waves.GetALFormat(slot, &FakeLookup, &format), c.result);
        EXPECT_EQ(s_askedFor, c.name == nullptr ? "" : c.name);
        EXPECT_EQ(format, c.result == CWaves::OK ? 0x1100 : 0);
    }
}

} // namespace
