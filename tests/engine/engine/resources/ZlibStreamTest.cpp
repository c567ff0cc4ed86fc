/*
 * Tests the header check, compression and bounded decompression of zlib streams. Content is
 * deflated and then inflated whole, after damage, or against a size limit. Inflate tells only
 * success from failure, while InflateAtMost also says whether the stream was damaged or its
 * content too large.
 */
#include "engine/engine/resources/ZlibStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DeflatedZeros.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Varied but compressible content, long enough to cross several inflate steps.
Bytes LongContent()
{
    Bytes bytes;
    // A fixed seed gives the same bytes on every run; the unsigned arithmetic below wraps at 2^32
    // by definition.
    std::uint32_t state = 12345;
    for (int i = 0; i < 300000; ++i) {
        state = state * 1103515245u + 12345u;
        // Eight letters carry about three bits per byte, so the content shrinks without becoming
        // trivial. The low bits of such a generator repeat after short periods, so higher ones are
        // used.
        bytes.push_back(static_cast<std::uint8_t>('a' + (state >> 16) % 8));
    }
    return bytes;
}

Bytes Flipped(Bytes bytes, std::size_t at, std::uint8_t mask)
{
    bytes.at(at) ^= mask;
    return bytes;
}

} // namespace

TEST(ZlibStream, HeaderTest)
{
    // The first two bytes, read as one big-endian number, must be a multiple of 31: 0x789C is
    // 30876 = 31 * 996, while 0x7800 is not one. The byte-order mark 0xFFFE is 31 * 2114 and
    // passes that test, so something else must turn it down, such as the method 15 in the low four
    // bits of its first byte.
    struct {
        const char* what;
        Bytes bytes;
        bool expected;
    } cases[] = {
        {"empty", {}, false},
        {"two bytes are never a stream", {0x78, 0x9C}, false},
        {"default level", {0x78, 0x9C, 0x00}, true},
        {"fastest level", {0x78, 0x01, 0x00}, true},
        {"best level", {0x78, 0xDA, 0x00}, true},
        {"check bits wrong", {0x78, 0x00, 0x00}, false},
        {"deflate window above 32 KB", {0x88, 0x1D, 0x00}, false},
        {"reserved method 15", {0x7F, 0x01, 0x00}, false},
        {"other method with valid check bits", {0x07, 0x06, 0x00}, true},
        {"UTF-16 byte-order mark", {0xFF, 0xFE, 0x41, 0x00}, false},
        {"UTF-8 byte-order mark", {0xEF, 0xBB, 0xBF}, false},
        {"plain text", ToBytes("<?xml"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Engine::ZlibStream::HasZlibHeader(c.bytes), c.expected);
    }
}

TEST(ZlibStream, DeflatedContentInflatesToTheOriginal)
{
    const Bytes contents[] = {{}, ToBytes("Hello, Verdalune!"), LongContent()};
    for (const auto& original : contents) {
        SCOPED_TRACE(original.size());
        const auto deflated = Engine::ZlibStream::Deflate(original);
        // Empty content must still give a stream with a header, and inflate to a present but empty
        // result, unlike the missing value of a failure.
        ASSERT_TRUE(deflated.has_value());
        EXPECT_TRUE(Engine::ZlibStream::HasZlibHeader(*deflated));
        const auto inflated = Engine::ZlibStream::Inflate(*deflated);
        ASSERT_TRUE(inflated.has_value());
        EXPECT_EQ(*inflated, original);
    }
}

TEST(ZlibStream, DamagedStreamsDoNotInflate)
{
    const Bytes good = Engine::ZlibStream::Deflate(LongContent()).value();
    // Makes sure that the cut and the flips below land well behind the two-byte header.
    ASSERT_GT(good.size(), 100u);
    Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    const Bytes corrupted = Flipped(Flipped(good, good.size() / 2, 0xFF), good.size() / 2 + 1, 0x55);
    // The last byte belongs to the Adler-32 checksum, so the compressed data is whole and only the
    // final comparison can fail.
    const Bytes wrongChecksum = Flipped(good, good.size() - 1, 0x01);

    struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", {0x78, 0x9C}},
        {"truncated", truncated},
        {"corrupted", corrupted},
        {"wrong checksum", wrongChecksum},
        {"not a stream", ToBytes("plain text that merely passes nothing")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Engine::ZlibStream::Inflate(c.bytes).has_value());
    }
}

TEST(ZlibStream, InflatingStopsAtTheLimit)
{
    using Engine::ZlibStream::InflateStatus;
    const Bytes content = LongContent();
    const Bytes deflated = Engine::ZlibStream::Deflate(content).value();
    // The limit is inclusive: 300000 bytes fit into 300000 but not into 299999. Past it no partial
    // content is handed out, only the status.
    struct {
        std::size_t maxSize;
        InflateStatus status;
    } cases[] = {
        {content.size(), InflateStatus::Inflated},
        {content.size() + 1, InflateStatus::Inflated},
        {content.size() - 1, InflateStatus::TooLarge},
        {0, InflateStatus::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxSize);
        const auto inflated = Engine::ZlibStream::InflateAtMost(deflated, c.maxSize);
        EXPECT_EQ(inflated.status, c.status);
        EXPECT_EQ(inflated.bytes, c.status == InflateStatus::Inflated ? content : Bytes());
    }
    const Bytes truncated(deflated.begin(), deflated.begin() + static_cast<std::ptrdiff_t>(deflated.size() / 2));
    EXPECT_EQ(Engine::ZlibStream::InflateAtMost(truncated, content.size()).status, InflateStatus::Damaged);

    // A stream of well under a megabyte that would inflate beyond the default limit.
    const Bytes bomb = TestSupport::DeflatedZeros(Engine::ZlibStream::kMaxInflatedSize + 1);
    ASSERT_LT(bomb.size(), 1024u * 1024u);
    EXPECT_EQ(Engine::ZlibStream::InflateAtMost(bomb).status, InflateStatus::TooLarge);
    // Inflate works under a limit too and reports exceeding it as a missing value.
    EXPECT_FALSE(Engine::ZlibStream::Inflate(bomb).has_value());
}
