#pragma once
// Whole-buffer helpers for the zlib stream format (RFC 1950) that compressed file contents use.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Engine::ZlibStream {

// The header test: true when the first two bytes read as a zlib header (deflate with a window
// of at most 32 KB, check bits valid), or some other method number that is not reserved.
// Buffers of two bytes or fewer never pass, since they cannot hold a stream.
bool HasZlibHeader(std::span<const std::uint8_t> bytes);

// Inflates one complete zlib stream. Empty when the stream is damaged or truncated, or when
// the result would not fit a 32-bit size.
std::optional<std::vector<std::uint8_t>> Inflate(std::span<const std::uint8_t> bytes);

// Deflates at the default level into a zlib stream. Empty when zlib fails.
std::optional<std::vector<std::uint8_t>> Deflate(std::span<const std::uint8_t> bytes);

} // namespace Engine::ZlibStream
