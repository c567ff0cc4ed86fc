// Apart from the window's code: SDL's window-manager header brings in Xlib and its macros.
#include "platform/window/DisplayConnection.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include <SDL.h>
#include <SDL_syswm.h>

namespace Platform {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
int DisplayLost(Display*)
{
    // Only a write: the thread that met the broken connection may hold any of the program's
    // locks, so neither the log nor the allocator is touched.
    static const char kMessage[] = "Platform::DisplayConnection the connection to the display server was lost: ending\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::_Exit(1);
}
#endif

} // namespace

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

void EndProgramOnDisplayLoss(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    static std::once_flag once;
    // Only a window on X11 has a connection to watch.
    if (DisplayConnection(window) < 0)
        return;
    std::call_once(once, [] {
        // SDL loads Xlib itself; the program does not link it.
        void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (xlib == nullptr)
            return;
        using Handler = int (*)(Display*);
        using SetHandler = Handler (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler")))
            set(DisplayLost);
        // Xlib stays loaded while SDL uses it; this handle only counts once more.
    });
#else
    (void)window;
#endif
}

} // namespace Platform
