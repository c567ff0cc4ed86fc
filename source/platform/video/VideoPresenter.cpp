/*
 * Uploads a picture into one texture, copies it from a framebuffer around that texture onto the
 * window, scaled and turned over, and swaps. The constructor makes the GL context and, when that
 * succeeds, sends a black 1x1 picture through Present. A null context marks a presenter that draws
 * nothing, and IsDrawing, Present and the destructor test for it. Present does not make the
 * context current itself, so it relies on the one the constructor made still being current.
 */
#include "platform/video/VideoPresenter.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/video/MediaSource.h"
#include "platform/window/Window.h"

namespace Platform::Video {

// width and height are the size the texture last got storage for, which lets Present tell a new
// size from a repeated one. window is set only once a context exists.
struct VideoPresenter::Context {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint texture = 0;
    GLuint framebuffer = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

VideoPresenter::VideoPresenter(const Window* window)
    : m_context(std::make_unique<Context>())
{
    if (window == nullptr)
        return;
    auto* native = static_cast<SDL_Window*>(window->GetNativeWindow());
    if (native == nullptr)
        return;
    // The device asks for the same kind of context later.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    m_context->context = SDL_GL_CreateContext(native);
    if (m_context->context == nullptr)
        return;
    m_context->window = native;
    // Interval 0 asks for swaps that do not wait for the display's refresh.
    SDL_GL_SetSwapInterval(0);
    glGenTextures(1, &m_context->texture);
    glBindTexture(GL_TEXTURE_2D, m_context->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenFramebuffers(1, &m_context->framebuffer);
    // A software driver builds its blit on first use, and the first swap sets up the window's
    // buffers: both happen now, a black picture, before the first picture's time is taken.
    VideoFrame black;
    black.width = black.height = 1;
    black.pixels = {0, 0, 0, 255};
    Present(black, 0, 0, 0, 0);
}

VideoPresenter::~VideoPresenter()
{
    if (m_context->context == nullptr)
        return;
    // Deleting GL objects needs their context current, so they go before it is released and
    // deleted.
    glDeleteFramebuffers(1, &m_context->framebuffer);
    glDeleteTextures(1, &m_context->texture);
    SDL_GL_MakeCurrent(m_context->window, nullptr);
    SDL_GL_DeleteContext(m_context->context);
}

bool VideoPresenter::IsDrawing() const
{
    return m_context->context != nullptr;
}

void VideoPresenter::Present(const VideoFrame& frame, std::int32_t left, std::int32_t top, std::int32_t width,
                             std::int32_t height)
{
    Context& context = *m_context;
    if (context.context == nullptr || frame.width == 0 || frame.height == 0)
        return;
    glBindTexture(GL_TEXTURE_2D, context.texture);
    // Pixels of 4 bytes make every row a multiple of 4, so rows follow each other without padding.
    // GL reads width * height * 4 bytes from pixels without checking the vector's size.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (frame.width != context.width || frame.height != context.height) {
        context.width = frame.width;
        context.height = frame.height;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(frame.width), static_cast<GLsizei>(frame.height),
                     0, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, context.framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, context.texture, 0);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(frame.width), static_cast<GLsizei>(frame.height),
                        GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
    }
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(context.window, &drawableWidth, &drawableHeight);
    if (width <= 0 || height <= 0) {
        left = top = 0;
        width = drawableWidth;
        height = drawableHeight;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, context.framebuffer);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Blackens what the rectangle leaves uncovered; after a swap the back buffer's old content
    // cannot be relied on.
    glClear(GL_COLOR_BUFFER_BIT);
    // Rows come top down and GL counts from the bottom: the blit turns the picture over.
    const GLint bottom = drawableHeight - top - height;
    // In a drawable 720 high, top 100 and height 400 give bottom 220: the picture's first row
    // lands at y 620, which is 100 below the upper edge, and its last at 220.
    glBlitFramebuffer(0, 0, static_cast<GLint>(frame.width), static_cast<GLint>(frame.height), left, bottom + height,
                      left + width, bottom, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(context.window);
}

} // namespace Platform::Video
