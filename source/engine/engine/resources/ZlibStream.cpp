#include "engine/engine/resources/ZlibStream.h"

#include <algorithm>
#include <limits>
#include <utility>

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

namespace {

// A zlib inflater over one whole input, ended with its object.
class Inflater {
public:
    explicit Inflater(std::span<const std::uint8_t> bytes)
    {
        m_ready = inflateInit(&m_stream) == Z_OK;
        m_stream.next_in = const_cast<Bytef*>(bytes.data());
        m_stream.avail_in = static_cast<uInt>(bytes.size());
    }
    ~Inflater()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool IsReady() const { return m_ready; }

    // Inflates into the room; Z_STREAM_END at the end of the stream, Z_OK while it goes on,
    // anything else when it is damaged or truncated.
    int Step(std::uint8_t* room, std::size_t size)
    {
        m_stream.next_out = room;
        m_stream.avail_out = static_cast<uInt>(size);
        int status = inflate(&m_stream, Z_NO_FLUSH);
        // Room left but no end: the input ran out before the stream ended.
        if (status == Z_OK && m_stream.avail_out != 0 && m_stream.avail_in == 0)
            status = Z_BUF_ERROR;
        return status;
    }

    std::size_t Produced() const { return m_stream.total_out; }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

} // namespace

InflateResult InflateAtMost(std::span<const std::uint8_t> bytes, std::size_t maxSize)
{
    if (bytes.size() > std::numeric_limits<uInt>::max())
        return {InflateStatus::Damaged, {}};
    maxSize = std::min(maxSize, kMaxResult);

    // First the size, through a small window that keeps nothing: a stream that would grow
    // beyond the limit costs no memory, and the result is then made once at its size.
    std::size_t size = 0;
    {
        Inflater measure(bytes);
        if (!measure.IsReady())
            return {InflateStatus::Damaged, {}};
        std::vector<std::uint8_t> window(kInflateStep);
        int status = Z_OK;
        while (status == Z_OK) {
            status = measure.Step(window.data(), window.size());
            if (measure.Produced() > maxSize)
                return {InflateStatus::TooLarge, {}};
        }
        if (status != Z_STREAM_END)
            return {InflateStatus::Damaged, {}};
        size = measure.Produced();
    }

    Inflater inflater(bytes);
    if (!inflater.IsReady())
        return {InflateStatus::Damaged, {}};
    std::vector<std::uint8_t> result(size);
    // One byte of room more than the size lets the stream report its end.
    std::uint8_t spare = 0;
    int status = size == 0 ? Z_OK : inflater.Step(result.data(), result.size());
    if (status == Z_OK)
        status = inflater.Step(&spare, 1);
    if (status != Z_STREAM_END || inflater.Produced() != size)
        return {InflateStatus::Damaged, {}};
    return {InflateStatus::Inflated, std::move(result)};
}

std::optional<std::vector<std::uint8_t>> Inflate(std::span<const std::uint8_t> bytes)
{
    InflateResult result = InflateAtMost(bytes);
    if (result.status != InflateStatus::Inflated)
        return std::nullopt;
    return std::move(result.bytes);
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
