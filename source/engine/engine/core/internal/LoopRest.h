#pragma once
// What the main loop watches to tell that the program stands still: the frames the render step
// was let draw (MyEngine::TakeFrameRequest counts them).

#include <atomic>
#include <cstdint>

namespace Engine::LoopRest {

inline std::atomic<std::uint32_t> grantedFrames{0};

} // namespace Engine::LoopRest
