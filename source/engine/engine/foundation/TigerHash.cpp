#include "engine/engine/foundation/TigerHash.h"

#include <array>
#include <cassert>
#include <cstring>
#include <vector>

#include "engine/engine/foundation/Utf16.h"

namespace Engine {

namespace {

using SBoxes = std::array<std::array<std::uint64_t, 256>, 4>;

constexpr TigerDigest kInitialState{0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0xF096A5B4C3B2E187ull};
constexpr std::size_t kBlockSize = 64;
constexpr std::size_t kLengthOffset = 56;

constexpr unsigned ByteOf(std::uint64_t word, int index)
{
    return static_cast<unsigned>(word >> (8 * index)) & 0xFFu;
}

inline void Round(const SBoxes& t, std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t x,
                  std::uint64_t multiplier)
{
    c ^= x;
    a -= t[0][ByteOf(c, 0)] ^ t[1][ByteOf(c, 2)] ^ t[2][ByteOf(c, 4)] ^ t[3][ByteOf(c, 6)];
    b += t[3][ByteOf(c, 1)] ^ t[2][ByteOf(c, 3)] ^ t[1][ByteOf(c, 5)] ^ t[0][ByteOf(c, 7)];
    b *= multiplier;
}

inline void Pass(const SBoxes& t, std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, const std::uint64_t (&x)[8],
                 std::uint64_t multiplier)
{
    Round(t, a, b, c, x[0], multiplier);
    Round(t, b, c, a, x[1], multiplier);
    Round(t, c, a, b, x[2], multiplier);
    Round(t, a, b, c, x[3], multiplier);
    Round(t, b, c, a, x[4], multiplier);
    Round(t, c, a, b, x[5], multiplier);
    Round(t, a, b, c, x[6], multiplier);
    Round(t, b, c, a, x[7], multiplier);
}

inline void KeySchedule(std::uint64_t (&x)[8])
{
    x[0] -= x[7] ^ 0xA5A5A5A5A5A5A5A5ull;
    x[1] ^= x[0];
    x[2] += x[1];
    x[3] -= x[2] ^ (~x[1] << 19);
    x[4] ^= x[3];
    x[5] += x[4];
    x[6] -= x[5] ^ (~x[4] >> 23);
    x[7] ^= x[6];
    x[0] += x[7];
    x[1] -= x[0] ^ (~x[7] << 19);
    x[2] ^= x[1];
    x[3] += x[2];
    x[4] -= x[3] ^ (~x[2] >> 23);
    x[5] ^= x[4];
    x[6] += x[5];
    x[7] -= x[6] ^ 0x0123456789ABCDEFull;
}

void Compress(const SBoxes& t, const std::uint64_t (&block)[8], TigerDigest& state)
{
    std::uint64_t x[8];
    std::memcpy(x, block, sizeof x);
    std::uint64_t a = state.a;
    std::uint64_t b = state.b;
    std::uint64_t c = state.c;
    Pass(t, a, b, c, x, 5);
    KeySchedule(x);
    Pass(t, c, a, b, x, 7);
    KeySchedule(x);
    Pass(t, b, c, a, x, 9);
    state.a ^= a;
    state.b = b - state.b;
    state.c += c;
}

void LoadBlock(const unsigned char* bytes, std::uint64_t (&block)[8])
{
    for (int word = 0; word < 8; ++word) {
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i)
            value = (value << 8) | bytes[word * 8 + i];
        block[word] = value;
    }
}

// The published S-boxes, made the way their authors made them: start from identity columns
// and let the hash itself, keyed by its own title, shuffle each byte column in five sweeps.
// This takes well under a millisecond and saves 1024 hand-copied constants.
SBoxes GenerateSBoxes()
{
    SBoxes t;
    for (auto& box : t)
        for (std::uint64_t i = 0; i < 256; ++i)
            box[i] = i * 0x0101010101010101ull;

    static constexpr char kSeed[] = "Tiger - A Fast New Hash Function, by Ross Anderson and Eli Biham";
    static_assert(sizeof kSeed - 1 == kBlockSize);
    std::uint64_t block[8];
    LoadBlock(reinterpret_cast<const unsigned char*>(kSeed), block);

    TigerDigest state = kInitialState;
    int word = 2;
    for (int sweep = 0; sweep < 5; ++sweep) {
        for (std::size_t i = 0; i < 256; ++i) {
            for (auto& box : t) {
                if (++word == 3) {
                    word = 0;
                    Compress(t, block, state);
                }
                const std::uint64_t key = word == 0 ? state.a : word == 1 ? state.b : state.c;
                for (int column = 0; column < 8; ++column) {
                    const std::uint64_t mask = 0xFFull << (8 * column);
                    std::uint64_t& mine = box[i];
                    std::uint64_t& other = box[ByteOf(key, column)];
                    const std::uint64_t swapped = (mine ^ other) & mask;
                    mine ^= swapped;
                    other ^= swapped;
                }
            }
        }
    }
    return t;
}

const SBoxes& StandardSBoxes()
{
    static const SBoxes boxes = GenerateSBoxes();
    return boxes;
}

void AppendHex(std::wstring& text, std::uint32_t value)
{
    wchar_t digits[8];
    int count = 0;
    do {
        digits[count++] = L"0123456789abcdef"[value & 0xFu];
        value >>= 4;
    } while (value != 0);
    while (count > 0)
        text.push_back(digits[--count]);
}

} // namespace

TigerDigest TigerHash(const void* data, std::size_t length)
{
    assert(data != nullptr || length == 0);
    const SBoxes& t = StandardSBoxes();
    const auto* bytes = static_cast<const unsigned char*>(data);
    TigerDigest state = kInitialState;
    std::uint64_t block[8];

    std::size_t offset = 0;
    for (; length - offset >= kBlockSize; offset += kBlockSize) {
        LoadBlock(bytes + offset, block);
        Compress(t, block, state);
    }

    unsigned char tail[kBlockSize] = {};
    const std::size_t rest = length - offset;
    if (rest > 0)
        std::memcpy(tail, bytes + offset, rest);
    tail[rest] = 0x01;
    // The zero bytes up to the next multiple of 8 are already in place.
    if (rest + 1 > kLengthOffset) {
        LoadBlock(tail, block);
        Compress(t, block, state);
        std::memset(tail, 0, sizeof tail);
    }
    // The full 64-bit bit count, so that inputs of 512 MiB and more still hash as Tiger does.
    const std::uint64_t bitCount = static_cast<std::uint64_t>(length) << 3;
    for (int i = 0; i < 8; ++i)
        tail[kLengthOffset + i] = static_cast<unsigned char>(ByteOf(bitCount, i));
    LoadBlock(tail, block);
    Compress(t, block, state);
    return state;
}

std::wstring TigerDigestToString(const TigerDigest& digest)
{
    std::wstring text;
    text.reserve(48);
    for (const std::uint64_t word : {digest.a, digest.b, digest.c}) {
        AppendHex(text, static_cast<std::uint32_t>(word));
        AppendHex(text, static_cast<std::uint32_t>(word >> 32));
    }
    return text;
}

std::wstring TigerHashString(std::wstring_view text)
{
    std::vector<std::uint8_t> bytes;
    AppendUtf16LE(bytes, text);
    return TigerDigestToString(TigerHash(bytes.data(), bytes.size()));
}

} // namespace Engine
