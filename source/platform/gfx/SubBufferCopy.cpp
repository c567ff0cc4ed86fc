#include "platform/gfx/internal/SubBufferCopy.h"

#include <cstring>

#include <SDL.h>
#include <epoxy/glx.h>

namespace Platform::GfxInternal {

void SubBufferCopy::Find(void* sdlWindow)
{
    m_available = false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (sdlWindow == nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0)
        return;
    // SDL's X11 driver makes its contexts with GLX unless told to use EGL; only then is there
    // a GLX context current here.
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || glXGetCurrentContext() == nullptr || glXGetCurrentDrawable() == 0)
        return;
    m_available = epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer");
}

void SubBufferCopy::Copy(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) const
{
    if (!m_available || width <= 0 || height <= 0)
        return;
    glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y, width, height);
}

} // namespace Platform::GfxInternal
