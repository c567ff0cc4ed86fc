#pragma once

#include <cstdint>

#include "engine/engine/rendering/IWindow.h"

namespace Input {

// A window message as the window delivered it, waiting in a plug-in's queue.
struct QueuedMessage {
    Engine::IWindow::Handle window = nullptr;
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::int32_t lParam = 0;
};

} // namespace Input
