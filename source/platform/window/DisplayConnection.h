#pragma once
// The descriptor of the connection to the display server that SDL reads the window's events
// from (X11), or -1 where there is none to watch (offscreen, Wayland).

struct SDL_Window;

namespace Platform {

int DisplayConnection(SDL_Window* window);

// On X11: when the connection to the display server breaks (the server or the session went
// away), the program ends at once with exit value 1, without running the static destructors.
// Xlib's own answer is exit(), which would run them from inside SDL while the engine still runs.
// Once per process; nothing elsewhere.
void EndProgramOnDisplayLoss(SDL_Window* window);

} // namespace Platform
