// Apart from the window's code: SDL's window-manager header brings in Xlib and its macros.
#include "platform/window/DisplayConnection.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace Platform {

int DisplayConnection(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

} // namespace Platform
