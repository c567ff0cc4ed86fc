#pragma once
// Whole-buffer helpers for the zlib stream format (RFC 1950) that compressed file contents use.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Engine::ZlibStream {

// What one file may inflate to. Far above any real content, and far below what a small stream
// can claim: deflate packs over a thousand bytes into one, so a hostile file of a few hundred
// kilobytes could otherwise ask for gigabytes.
inline constexpr std::size_t kMaxInflatedSize = 64 * 1024 * 1024;

// The header test: true when the first two bytes read as a zlib header (deflate with a window
// of at most 32 KB, check bits valid), or some other method number that is not reserved.
// Buffers of two bytes or fewer never pass, since they cannot hold a stream.
bool HasZlibHeader(std::span<const std::uint8_t> bytes);

enum class InflateStatus {
    Inflated,
    // Damaged or truncated.
    Damaged,
    // Would grow beyond the limit; nothing beyond it was kept.
    TooLarge,
};

struct InflateResult {
    InflateStatus status;
    std::vector<std::uint8_t> bytes; // empty unless Inflated
};

// Inflates one complete zlib stream into at most maxSize bytes.
InflateResult InflateAtMost(std::span<const std::uint8_t> bytes, std::size_t maxSize = kMaxInflatedSize);

// Inflates one complete zlib stream. Empty when the stream is damaged or truncated, or when
// the result would grow beyond kMaxInflatedSize.
std::optional<std::vector<std::uint8_t>> Inflate(std::span<const std::uint8_t> bytes);

// Deflates at the default level into a zlib stream. Empty when zlib fails.
std::optional<std::vector<std::uint8_t>> Deflate(std::span<const std::uint8_t> bytes);

} // namespace Engine::ZlibStream
