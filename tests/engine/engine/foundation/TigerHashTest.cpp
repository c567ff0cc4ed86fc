#include "engine/engine/foundation/TigerHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The digest as Tiger's published vectors print it: each word's bytes, low byte first.
std::string PrintedDigest(const Engine::TigerDigest& digest)
{
    std::string text;
    for (const std::uint64_t word : {digest.a, digest.b, digest.c}) {
        for (int i = 0; i < 8; ++i) {
            const auto byte = static_cast<unsigned>(word >> (8 * i)) & 0xFFu;
            text.push_back("0123456789abcdef"[byte >> 4]);
            text.push_back("0123456789abcdef"[byte & 0xFu]);
        }
    }
    return text;
}

std::string PrintedHash(const std::string& bytes)
{
    return PrintedDigest(Engine::TigerHash(bytes.data(), bytes.size()));
}

// The UTF-16LE bytes of a text of ASCII letters, written out by hand.
std::string AsciiAsUtf16LE(const std::string& ascii)
{
    std::string bytes;
    for (const char letter : ascii) {
        bytes.push_back(letter);
        bytes.push_back('\0');
    }
    return bytes;
}

} // namespace

TEST(TigerHash, MatchesThePublishedVectors)
{
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "3293ac630c13f0245f92bbb1766e16167a4e58492dde73f3"},
        {"abc", "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93"},
        {"Tiger", "dd00230799f5009fec6debc838bb6a27df2b9d6f110c7937"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-",
         "f71c8583902afb879edfe610f82c0d4786a3a534504486b5"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ=abcdefghijklmnopqrstuvwxyz+0123456789",
         "48ceeb6308b87d46e95d656112cdf18d97915f9765658957"},
        {"Tiger - A Fast New Hash Function, by Ross Anderson and Eli Biham",
         "8a866829040a410c729ad23f5ada711603b3cdd357e4c15e"},
        {"Tiger - A Fast New Hash Function, by Ross Anderson and Eli Biham, proceedings of Fast Software "
         "Encryption 3, Cambridge.",
         "ce55a6afd591f5ebac547ff84f89227f9331dab0b611c889"},
        {"Tiger - A Fast New Hash Function, by Ross Anderson and Eli Biham, proceedings of Fast Software "
         "Encryption 3, Cambridge, 1996.",
         "631abdd103eb9a3d245b6dfd4d77b257fc7439501d1568dd"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-"
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-",
         "c54034e5b43eb8005848a7e0ae6aac76e4ff590ae715fd25"},
        {"The quick brown fox jumps over the lazy dog", "6d12a41e72e644f017b6f0e2f7b44c6285f06dd5d2c5b075"},
        // 59 bytes: the padding byte and the length no longer fit, so a second block follows.
        {"Franz jagt im komplett verwahrlosten Taxi quer durch Bayern",
         "4df42db66c8d84269d4b7157b92a87be717aa1a5834a3050"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(PrintedHash(c.message), c.digest);
    }
}

TEST(TigerHash, MatchesThePublishedVectorsOfCountingBytes)
{
    // Messages 00 01 02 ... (n-1): every position of the padding byte within the first word.
    const char* const digests[] = {
        "5d9ed00a030e638bdb753a6a24fb900e5a63b8e73e6c25b6",
        "65b0e1ea36ca17ede2f055e67ead67b1c282a11a5ba3a8e0",
        "ab7fb8d21ce3d8d9bb5f1af1f2fa0d3c277906160db8d226",
        "fe2e9d43f74b199d91b9291d73ccfca0bea5f068fba244ff",
        "3df6d672fe9daab21523eb04705d8a8b72b78b00ad465d1c",
        "e05724353fe29957c3e8debaa21d0c2dd49cca22191d5ad3",
        "4056ddbf82ae74ab56720deaf079aca2f076ed046d044de5",
        "801fb9be1a9ac7337a81345b3845e4e7c13af1fbadb73723",
    };
    std::string message;
    for (const char* digest : digests) {
        message.push_back(static_cast<char>(message.size()));
        SCOPED_TRACE(message.size());
        EXPECT_EQ(PrintedHash(message), digest);
    }
}

TEST(TigerHash, WritesTheDigestAsSixHalvesWithoutLeadingZeros)
{
    const struct {
        Engine::TigerDigest digest;
        const wchar_t* text;
    } cases[] = {
        {{0x24F0130C63AC9332ull, 0x16166E76B1BB925Full, 0xF373DE2D49584E7Aull},
         L"63ac933224f0130cb1bb925f16166e7649584e7af373de2d"},
        {{0, 0, 0}, L"000000"},
        {{0x0000000100000002ull, 0x0FFFFFFF00000010ull, 0xFFFFFFFFABCDEF0Full},
         L"2" L"1" L"10" L"fffffff" L"abcdef0f" L"ffffffff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Engine::TigerDigestToString(c.digest), c.text);
    }
}

TEST(TigerHashString, OfTheEmptyTextIsTheDigestOfTheEmptyMessage)
{
    EXPECT_EQ(Engine::TigerHashString(L""), L"63ac933224f0130cb1bb925f16166e7649584e7af373de2d");
}

TEST(TigerHashString, HashesTheUtf16LittleEndianBytesOfTheText)
{
    const struct {
        std::wstring text;
        std::string utf16;
    } cases[] = {
        {L"abc", AsciiAsUtf16LE("abc")},
        {L"\u00e9t\u00e9", std::string("\xe9\x00t\x00\xe9\x00", 6)},
        {L"\u4e2d\u6587", "\x2d\x4e\x87\x65"},
        {L"\U0001F600", std::string("\x3d\xd8\x00\xde", 4)},
        {L"a\U0010FFFFb", std::string("a\x00\xff\xdb\xff\xdf" "b\x00", 8)},
        // A lone surrogate is a valid 16-bit unit and stays as it is.
        {L"\xD800", std::string("\x00\xd8", 2)},
        // 56 bytes: the padding needs a second block; 64 bytes: a full block, then the padding.
        {L"ABCDEFGHIJKLMNOPQRSTUVWXYZab", AsciiAsUtf16LE("ABCDEFGHIJKLMNOPQRSTUVWXYZab")},
        {L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef", AsciiAsUtf16LE("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf16));
        EXPECT_EQ(Engine::TigerHashString(c.text),
                  Engine::TigerDigestToString(Engine::TigerHash(c.utf16.data(), c.utf16.size())));
    }
}

TEST(TigerHashString, TakesTwoBytesPerCharacterEvenBelow256)
{
    const std::string latin1 = "\xe9t\xe9";
    EXPECT_NE(Engine::TigerHashString(L"\u00e9t\u00e9"),
              Engine::TigerDigestToString(Engine::TigerHash(latin1.data(), latin1.size())));
}

TEST(TigerHashString, WritesAValueBeyondUnicodeAsTheReplacementCharacter)
{
    const std::string replacement = "\xfd\xff";
    EXPECT_EQ(Engine::TigerHashString(std::wstring(1, static_cast<wchar_t>(0x110000))),
              Engine::TigerDigestToString(Engine::TigerHash(replacement.data(), replacement.size())));
}
