#pragma once
// What the main loop watches to tell that the program stands still: the frames the render step
// was let draw (MyEngine::TakeFrameRequest counts them); and when it last rested.

#include <atomic>
#include <cstdint>

namespace Engine::LoopRest {

inline std::atomic<std::uint32_t> grantedFrames{0};
// The tick count when the main loop last woke from the longer rest sleep, and whether it ever did.
inline std::atomic<std::uint32_t> restedAt{0};
inline std::atomic<bool> hasRested{false};

} // namespace Engine::LoopRest
