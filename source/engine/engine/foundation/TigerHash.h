#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

// The 192-bit Tiger digest: the chaining words a, b and c after the last block.
struct TigerDigest {
    std::uint64_t a;
    std::uint64_t b;
    std::uint64_t c;

    bool operator==(const TigerDigest&) const = default;
};

// Tiger/192 of the first version (padding byte 0x01, three passes) over `length` bytes.
TigerDigest TigerHash(const void* data, std::size_t length);

// The file-name form of a digest: the six 32-bit halves, low half of a first, high half of c
// last, each in lower-case hexadecimal without leading zeros. 6 to 48 characters.
std::wstring TigerDigestToString(const TigerDigest& digest);

// The file-name form of the Tiger digest of the text's UTF-16LE bytes (no terminator), so
// that names of cached files stay the same whatever the width of wchar_t.
std::wstring TigerHashString(std::wstring_view text);

} // namespace Engine
