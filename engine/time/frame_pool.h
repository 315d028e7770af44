// engine/time: free-list pool for coroutine frames.
// A steady battle starts the same routines again and again; recycling their frames keeps
// the fixed step free of heap allocation. Main thread only, like all routines.
#pragma once

#include <cstddef>

namespace engine::frame_pool {

void* allocate(std::size_t size);
void release(void* p, std::size_t size) noexcept;

struct Stats {
    std::size_t heap_allocations = 0;  // blocks taken from the heap (pool growth)
    std::size_t live = 0;              // frames currently in use
};
Stats stats();

}  // namespace engine::frame_pool
