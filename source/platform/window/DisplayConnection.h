#pragma once
// The descriptor of the connection to the display server that SDL reads the window's events
// from (X11), or -1 where there is none to watch (offscreen, Wayland).

struct SDL_Window;

namespace Platform {

int DisplayConnection(SDL_Window* window);

} // namespace Platform
