/*
 * Fills zeroed SDL_Event structures for mouse, key and text input, addressed to a window by its
 * SDL id. SDL_PushEvent copies the event, so the local variable may go away afterwards.
 */
#pragma once
// SDL input events for a window, pushed onto SDL's queue as the system would deliver them.

#include <cstdint>

#include <SDL.h>

namespace WindowTest {

inline void PushMotion(std::uint32_t windowId, int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

inline void PushButton(std::uint32_t windowId, bool down, std::uint8_t button, std::uint8_t clicks, int x, int y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowId;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // SDL counts clicks for real presses before it queues them, so a pushed press has to bring its
    // own count, such as 2 for the second of a double click.
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

inline void PushKey(std::uint32_t windowId, bool down, SDL_Scancode scancode, SDL_Keycode symbol, std::uint16_t mod,
                    bool repeat)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = windowId;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = symbol;
    // The modifiers travel in the event alone; pushing it leaves SDL's own keyboard state as it
    // was.
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

inline void PushText(std::uint32_t windowId, const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = windowId;
    // Text longer than the event's fixed buffer is cut, and the terminator is kept.
    SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
    SDL_PushEvent(&event);
}

} // namespace WindowTest
