/*
 * Defines the process-wide counter, constant-initialised to zero before dynamic initialisation
 * runs.
 */
#include "engine/engine/input/InputFrameCounter.h"

namespace Engine {

std::atomic<std::uint64_t> InputFrameCounter{0};

} // namespace Engine
