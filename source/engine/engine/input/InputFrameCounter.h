#pragma once

#include <atomic>
#include <cstdint>

namespace Engine {

// The process-wide number of input events and input steps, from 0. Device events arrive on the
// thread that pumps the window while the input step may run on its worker, so it is atomic. A
// control is checked at most once per number; the menus stamp their own checks with it.
extern std::atomic<std::uint64_t> InputFrameCounter;

} // namespace Engine
