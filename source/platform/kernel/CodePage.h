#pragma once
// Stand-ins for WideCharToMultiByte / MultiByteToWideChar.
//
// Known code pages: 0 (the ANSI code page, which is Windows-1252 here), 1252, 28591 (Latin-1),
// 850 (OEM Western Europe) and 65001 (UTF-8). The output is always as long as the conversion
// needs; there is no caller-supplied buffer to run out of.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

inline constexpr std::uint32_t CP_ACP = 0;
inline constexpr std::uint32_t CP_OEM_850 = 850;
inline constexpr std::uint32_t CP_WINDOWS_1252 = 1252;
inline constexpr std::uint32_t CP_LATIN_1 = 28591;
inline constexpr std::uint32_t CP_UTF8 = 65001;

bool IsValidCodePage(std::uint32_t codePage);

// Wide text to bytes. In a single-byte code page every character it cannot represent becomes
// defaultChar (no best-fit mapping). In UTF-8 every character is representable; surrogate code
// points and values beyond U+10FFFF are written as U+FFFD. Empty for an unknown code page.
std::optional<std::string> WideCharToMultiByte(std::uint32_t codePage, std::wstring_view text,
                                               char defaultChar = '?');

// Bytes to wide text. Single-byte code pages map every byte (the five bytes Windows-1252 leaves
// undefined become the C1 controls of the same number, as on Windows); malformed UTF-8 becomes
// U+FFFD, one per maximal ill-formed subsequence. Empty for an unknown code page.
std::optional<std::wstring> MultiByteToWideChar(std::uint32_t codePage, std::string_view bytes);

} // namespace Platform
