#pragma once

// The decoding libraries are opened by the first video, not at program start: mapping and
// relocating them and their own dependencies (about a hundred shared objects) took most of the
// time between exec and the first frame. Only the video layer's .cpp files include this header.

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace Platform::Video::FFmpeg {

// Every library function the video layer calls, with the library that holds it.
#define VERDALUNE_FFMPEG_FUNCTIONS(X)                                                                                  \
    X(avutil, av_channel_layout_check)                                                                                 \
    X(avutil, av_channel_layout_copy)                                                                                  \
    X(avutil, av_channel_layout_default)                                                                               \
    X(avutil, av_channel_layout_uninit)                                                                                \
    X(avutil, av_frame_alloc)                                                                                          \
    X(avutil, av_frame_free)                                                                                           \
    X(avutil, av_frame_unref)                                                                                          \
    X(avutil, av_free)                                                                                                 \
    X(avutil, av_freep)                                                                                                \
    X(avutil, av_log_set_level)                                                                                        \
    X(avutil, av_malloc)                                                                                               \
    X(avutil, av_rescale)                                                                                              \
    X(avutil, av_rescale_q)                                                                                            \
    X(avcodec, av_packet_alloc)                                                                                        \
    X(avcodec, av_packet_free)                                                                                         \
    X(avcodec, av_packet_unref)                                                                                        \
    X(avcodec, avcodec_alloc_context3)                                                                                 \
    X(avcodec, avcodec_find_decoder)                                                                                   \
    X(avcodec, avcodec_free_context)                                                                                   \
    X(avcodec, avcodec_open2)                                                                                          \
    X(avcodec, avcodec_parameters_to_context)                                                                          \
    X(avcodec, avcodec_receive_frame)                                                                                  \
    X(avcodec, avcodec_send_packet)                                                                                    \
    X(avformat, av_find_best_stream)                                                                                   \
    X(avformat, av_read_frame)                                                                                         \
    X(avformat, avformat_alloc_context)                                                                                \
    X(avformat, avformat_close_input)                                                                                  \
    X(avformat, avformat_find_stream_info)                                                                             \
    X(avformat, avformat_open_input)                                                                                   \
    X(avformat, avio_alloc_context)                                                                                    \
    X(avformat, avio_context_free)                                                                                     \
    X(avformat, avio_seek)                                                                                             \
    X(swresample, swr_alloc_set_opts2)                                                                                 \
    X(swresample, swr_convert)                                                                                         \
    X(swresample, swr_free)                                                                                            \
    X(swresample, swr_get_out_samples)                                                                                 \
    X(swresample, swr_init)                                                                                            \
    X(swscale, sws_freeContext)                                                                                        \
    X(swscale, sws_getCachedContext)                                                                                   \
    X(swscale, sws_scale)

struct Functions {
#define VERDALUNE_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    VERDALUNE_FFMPEG_FUNCTIONS(VERDALUNE_FFMPEG_POINTER)
#undef VERDALUNE_FFMPEG_POINTER
};

// The libraries' functions while the handle lives: the first handle opens the libraries (a call
// from another thread meanwhile waits for it), the last one gone closes them again, so the
// memory of the decoders and their hundred dependencies goes back once the intro has played.
// Null, now and on every later call, when a library or a function is missing.
std::shared_ptr<const Functions> Acquire();
// The functions of the libraries open now; only for code that holds a handle.
const Functions& Current();
// Whether the libraries are open (tests).
bool IsLoaded();

} // namespace Platform::Video::FFmpeg
