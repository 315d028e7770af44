// bench: a count of the heap allocations of the process. Linking heap_counter.cpp replaces
// the binary's global operator new (the over-aligned forms too), so only benchmark builds
// link it.
#pragma once

#include <cstddef>
#include <cstdio>

namespace bench {

// Every operator new of the process so far.
std::size_t heap_allocations();

// While on, each allocation also records the call stack that made it (a fixed table, so the
// recording allocates nothing); print_heap_sites lists the stacks seen most, with counts.
void record_heap_sites(bool on);
void print_heap_sites(std::FILE* out, int top = 12);
// Forgets the stacks recorded so far (a bench that lists them per stretch of a run).
void clear_heap_sites();

}  // namespace bench
