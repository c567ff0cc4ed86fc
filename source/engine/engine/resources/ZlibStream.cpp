#include "engine/engine/resources/ZlibStream.h"

#include <algorithm>
#include <limits>

#include <zlib.h>

namespace Engine::ZlibStream {

namespace {

constexpr std::size_t kInflateStep = 64 * 1024;
constexpr std::size_t kMaxResult = std::numeric_limits<std::uint32_t>::max();

} // namespace

bool HasZlibHeader(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() <= 2)
        return false;
    const unsigned cmf = bytes[0];
    const unsigned flg = bytes[1];
    const unsigned method = cmf & 0x0F;
    const unsigned windowBits = cmf >> 4;
    if (method == 15)
        return false;
    if (method == 8 && windowBits > 7)
        return false;
    return static_cast<std::uint16_t>(cmf * 256 + flg) % 31 == 0;
}

std::optional<std::vector<std::uint8_t>> Inflate(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > std::numeric_limits<uInt>::max())
        return std::nullopt;

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;

    std::vector<std::uint8_t> result;
    std::size_t produced = 0;
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    while (status == Z_OK) {
        if (produced == result.size()) {
            if (produced >= kMaxResult) {
                status = Z_MEM_ERROR;
                break;
            }
            // Grow geometrically so a large file is not copied once per step.
            result.resize(std::min(kMaxResult, std::max(produced * 2, produced + kInflateStep)));
        }
        stream.next_out = result.data() + produced;
        stream.avail_out = static_cast<uInt>(result.size() - produced);
        status = inflate(&stream, Z_NO_FLUSH);
        produced = result.size() - stream.avail_out;
        // Room left but no end: the input ran out before the stream ended.
        if (status == Z_OK && stream.avail_out != 0 && stream.avail_in == 0)
            status = Z_BUF_ERROR;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    result.resize(produced);
    return result;
}

std::optional<std::vector<std::uint8_t>> Deflate(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > std::numeric_limits<uLong>::max())
        return std::nullopt;
    uLongf compressedSize = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> result(compressedSize);
    if (compress2(result.data(), &compressedSize, bytes.data(), static_cast<uLong>(bytes.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return std::nullopt;
    result.resize(compressedSize);
    return result;
}

} // namespace Engine::ZlibStream
