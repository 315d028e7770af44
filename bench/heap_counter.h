// bench: a count of the heap allocations of the process. Linking heap_counter.cpp replaces
// the binary's global operator new, so only benchmark builds link it.
#pragma once

#include <cstddef>

namespace bench {

// Every operator new of the process so far.
std::size_t heap_allocations();

}  // namespace bench
