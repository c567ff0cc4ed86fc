#pragma once

#include <cstdint>

namespace Platform::GfxInternal {

// Shows a rectangle of the window's back buffer without swapping the buffers, where the driver
// can (GLX with GLX_MESA_copy_sub_buffer: Mesa's drivers under X11). A frame drawn only inside
// an area then copies only that area to the window: on a software driver the copy of a whole
// screen costs more than a clock's tick draws.
class SubBufferCopy {
public:
    // Looks for the extension on the GL context current on this thread, which draws into
    // `sdlWindow` (an SDL_Window).
    void Find(void* sdlWindow);
    bool Available() const { return m_available; }
    // The rectangle in the window's pixels, row 0 at its bottom, from the back buffer of the
    // current context's drawable to the window.
    void Copy(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) const;

private:
    bool m_available = false;
};

} // namespace Platform::GfxInternal
