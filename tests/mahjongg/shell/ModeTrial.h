#pragma once
// A display mode for the tests of a mode on trial: windowed at half the size of the mode the
// engine runs in, so it differs from that mode however the engine started.

#include "engine/engine/rendering/Display.h"

namespace ModeTrial {

inline Engine::DisplayModeFullscreen HalfSizeWindow(const Engine::DisplayModeFullscreen& current)
{
    Engine::DisplayModeFullscreen trial = current;
    trial.fullscreen = false;
    trial.SetWindowSize(current.windowWidth / 2, current.windowHeight / 2);
    return trial;
}

} // namespace ModeTrial
