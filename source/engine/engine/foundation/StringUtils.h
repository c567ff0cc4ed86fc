#pragma once
// Free functions on wide texts shared by the whole engine. None keeps state; all may run on any
// thread at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

namespace Engine {

// The maximum count of the split functions that means "no limit".
inline constexpr std::uint32_t kSplitNoLimit = 0xFFFFFFFF;

// Removes blanks, tabs, line feeds and carriage returns (only these four) from both ends.
void TrimWhitespace(std::wstring& text);

// Removes every leading and/or trailing repetition of one character.
std::wstring TrimChar(std::wstring_view text, wchar_t character, bool atStart, bool atEnd);

// Splits at a separator. Empty pieces are dropped and do not count towards maxCount; once
// maxCount pieces are taken, the rest is the last item, separators and all. With keepSeparators
// every separator that split is an item of its own, right after the piece before it.
std::vector<std::wstring> SplitString(std::wstring_view text, wchar_t separator,
                                      std::uint32_t maxCount = kSplitNoLimit, bool keepSeparators = false);

// SplitString with any character of separators as the separator.
std::vector<std::wstring> SplitStringAtAny(std::wstring_view text, std::wstring_view separators,
                                           std::uint32_t maxCount = kSplitNoLimit,
                                           bool keepSeparators = false);

// First position at or after start of any of the characters, or std::wstring::npos.
std::size_t FindFirstOf(std::wstring_view text, std::wstring_view characters, std::size_t start = 0);

// Last position at or before start of any of the characters. Callers cannot tell "not found"
// from "found at 0": both give 0.
std::size_t FindLastOf(std::wstring_view text, std::wstring_view characters,
                       std::size_t start = std::wstring::npos);

// Replaces every occurrence of a character; a replacement of 0 drops them instead.
std::wstring ReplaceChar(std::wstring_view text, wchar_t character, wchar_t replacement);

// Replaces the first occurrence until none is left, so text that a replacement forms together
// with the text in front of it is replaced again ("%%&&" with "%&" removed gives ""). An empty
// search text changes nothing; a replacement that contains the search text is applied in one
// left-to-right pass, as repeating it would never end.
std::wstring ReplaceAll(std::wstring_view text, std::wstring_view search, std::wstring_view replacement);

// The text read as a float the way a wide stream in the "C" locale reads one: leading white
// space skipped, the longest number form taken, the rest ignored. A text that does not begin
// with a number (the empty text, "nan", "inf") or a number beyond the float range reads as 0.
float TextToFloat(std::wstring_view text);
// As TextToFloat, but nothing when the text gives no usable number (the cases that read as 0
// above).
std::optional<float> ReadFloat(std::wstring_view text);

// Case conversion of the ASCII letters only; umlauts and every other character stay.
std::wstring ToUpper(std::wstring_view text);
std::wstring ToLower(std::wstring_view text);

// Conversions to and from a Windows code page (0 is the ANSI code page). Characters the code
// page cannot hold become blanks. An unknown code page gives an empty text.
std::string ToNarrowString(std::wstring_view text, std::uint32_t codePage = 0);
std::wstring ToWideString(std::string_view text, std::uint32_t codePage = 0);

// The text animation's blend: both texts padded with blanks to the same length n; the first
// n * t characters come from goal, the rest from start. t is clamped to 0..1.
std::wstring BlendText(std::wstring_view start, std::wstring_view goal, float t);
// The text blend of windows: the new text comes in from the left over the old one as t grows.
// The shorter text is padded with blanks to the length n of the longer; the first k = n * t
// characters (truncated, at most n; a negative or NaN t gives 0) come from the new text, the
// rest from the old one.
std::wstring RevealText(std::wstring_view oldText, std::wstring_view newText, float t);

} // namespace Engine
