#pragma once
// A zlib stream of many zero bytes, built chunk by chunk so that the test never holds what it
// inflates to: the shape of a compression bomb.

#include <cstdint>
#include <vector>

#include <zlib.h>

namespace TestSupport {

inline std::vector<std::uint8_t> DeflatedZeros(std::size_t count)
{
    const std::vector<std::uint8_t> chunk(1024 * 1024, 0);
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> out(64 * 1024);
    z_stream deflater{};
    deflateInit(&deflater, Z_BEST_COMPRESSION);
    std::size_t left = count;
    int status = Z_OK;
    do {
        const std::size_t take = left < chunk.size() ? left : chunk.size();
        left -= take;
        deflater.next_in = const_cast<Bytef*>(chunk.data());
        deflater.avail_in = static_cast<uInt>(take);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            deflater.next_out = out.data();
            deflater.avail_out = static_cast<uInt>(out.size());
            status = deflate(&deflater, flush);
            stream.insert(stream.end(), out.data(), out.data() + (out.size() - deflater.avail_out));
        } while (deflater.avail_out == 0);
    } while (left > 0);
    while (status != Z_STREAM_END) {
        deflater.next_out = out.data();
        deflater.avail_out = static_cast<uInt>(out.size());
        status = deflate(&deflater, Z_FINISH);
        stream.insert(stream.end(), out.data(), out.data() + (out.size() - deflater.avail_out));
    }
    deflateEnd(&deflater);
    return stream;
}

} // namespace TestSupport
