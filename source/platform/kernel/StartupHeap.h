#pragma once
// Readies the heap for the large blocks a starting program makes on its main thread: the GL
// driver's textures and buffers, megabytes each, which it zero-fills at once. Fresh memory costs
// a page fault per page on first touch, and on some virtual machines those faults were most of
// the device's start. Blocks up to 32 MB then come from the heap rather than from mappings of
// their own, freed heap memory stays with the process, and `bytes` of heap are backed by memory
// (in huge pages where the system allows) on a worker thread while the caller goes on. Linking
// this file makes every thread of the process allocate from the one heap.

#include <cstddef>

namespace Platform {

// The first call does the work; later calls do nothing. Safe on any thread.
void PrepareStartupHeap(std::size_t bytes);

} // namespace Platform
