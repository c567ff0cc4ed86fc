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

// The same ahead of a burst of fresh blocks later on (a level's first frame): the heap grows by
// `bytes`, which a worker backs while the caller goes on. Does nothing before PrepareStartupHeap.
// Safe on any thread.
void PrepareHeapGrowth(std::size_t bytes);

// Backs the whole pages of a block that will be filled soon (a reserved batch) on a worker, so
// that filling it costs no page faults. Writes nothing; the block may be used meanwhile.
void BackInBackground(const void* block, std::size_t bytes);

} // namespace Platform
