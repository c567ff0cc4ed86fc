#pragma once
// The byte forms of text in files: a byte-order mark decides the encoding, otherwise a code page
// (platform/kernel/CodePage.h); files are written as UTF-16LE with the mark FF FE.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// FF FE: UTF-16LE from byte 2; FE FF: UTF-16BE from byte 2; EF BB BF: UTF-8 from byte 3; any
// other start converts all bytes in the code page. A mark wins over the code page. Surrogate
// pairs become one character; a lone surrogate stays as it is, so the text writes back to the
// same units; a single byte left over after the last UTF-16 unit is dropped. Empty when the code
// page is unknown.
std::optional<std::wstring> DecodeText(std::span<const std::uint8_t> bytes, std::uint32_t codePage);

// FF FE, then the text's UTF-16 code units low byte first, no terminating zero. Characters past
// U+FFFF become surrogate pairs; values past U+10FFFF, which no text can hold, become U+FFFD.
std::vector<std::uint8_t> EncodeUtf16LE(std::wstring_view text);

} // namespace Engine
