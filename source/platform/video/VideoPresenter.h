#pragma once

#include <cstdint>
#include <memory>

namespace Platform {
class Window;
}

namespace Platform::Video {

struct VideoFrame;

// Shows pictures in a window through an OpenGL context of its own, made on the thread that
// makes the presenter and used only there; the context goes with the presenter, so a graphics
// device can take the window afterwards. Without a native window (a headless one) nothing is
// drawn and every picture counts as shown.
class VideoPresenter {
public:
    explicit VideoPresenter(const Window* window);
    ~VideoPresenter();
    VideoPresenter(const VideoPresenter&) = delete;
    VideoPresenter& operator=(const VideoPresenter&) = delete;

    bool IsDrawing() const;
    // The picture stretched over the rectangle of the client area (width or height 0: all of it).
    void Present(const VideoFrame& frame, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace Platform::Video
