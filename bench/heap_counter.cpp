/*
 * Counts heap allocations by replacing the global operator new and delete. Each replaced new ends
 * in counted() or counted_aligned(), which add to one atomic total, offer the call stack to
 * record_site() and then take memory from the C heap. The bench functions read that total and
 * switch on, print or clear the stack table. The total may be updated from several threads, but
 * the table and its flag have no locking, so recording, printing and clearing belong on one
 * thread.
 */
#include "heap_counter.h"

#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Relaxed: the app's HTTP and ad threads allocate too; only the total is read.
std::atomic<std::size_t> g_allocations{0};

// The call sites: stacks of a few frames above operator new, counted in an open-addressed
// table. Only the main thread records (the flag is set and read there).
constexpr int kDepth = 8;
// When all slots are taken, a new stack is dropped without notice, while stacks already stored
// keep counting.
constexpr std::size_t kSites = 4096;
struct Site {
    void* frames[kDepth];
    int depth;
    // Zero marks the slot as free, whatever frames still holds.
    std::size_t count;
};
Site g_sites[kSites];
bool g_recording = false;
// Set while backtrace() runs, so that an allocation made inside it does not enter record_site()
// again and recurse.
thread_local bool t_inside = false;

void record_site() {
    if (!g_recording || t_inside) return;
    t_inside = true;
    void* frames[kDepth + 2];
    // At most kDepth + 2 frames are captured, so n never exceeds kDepth and fits Site::frames. A
    // capture of two frames or fewer records nothing.
    const int n = backtrace(frames, kDepth + 2) - 2;  // less this function and operator new
    if (n > 0) {
        std::size_t h = 1469598103934665603ull;
        for (int i = 0; i < n; ++i)
            h = (h ^ reinterpret_cast<std::size_t>(frames[i + 2])) * 1099511628211ull;
        // The hash only picks the first slot to try. Depth and frames are compared in full, so a
        // collision costs another probe, never a wrong count; after slot 4095 the search wraps to
        // 0.
        for (std::size_t probe = 0; probe < kSites; ++probe) {
            Site& s = g_sites[(h + probe) % kSites];
            if (s.count == 0) {
                std::memcpy(s.frames, frames + 2, sizeof(void*) * static_cast<std::size_t>(n));
                s.depth = n;
            } else if (s.depth != n ||
                       std::memcmp(s.frames, frames + 2,
                                   sizeof(void*) * static_cast<std::size_t>(n)) != 0) {
                continue;
            }
            ++s.count;
            break;
        }
    }
    t_inside = false;
}

void* counted(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    record_site();
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* counted_aligned(std::size_t n, std::align_val_t a) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    record_site();
    const std::size_t align = static_cast<std::size_t>(a);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 40 bytes at
    // 32 become 71 / 32 * 32 = 64.
    if (void* p =
            std::aligned_alloc(align, (std::max<std::size_t>(n, 1) + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
    return counted(n);
}
void* operator new[](std::size_t n) {
    return counted(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return counted_aligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return counted_aligned(n, a);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return counted(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return ::operator new(n, std::nothrow);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return counted_aligned(n, a);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return ::operator new(n, a, std::nothrow);
}
// free() takes blocks from both malloc and aligned_alloc, so every delete form can ignore size and
// alignment.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace bench {

std::size_t heap_allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

void record_heap_sites(bool on) {
    if (on) {
        // backtrace() loads its unwinder on first use, which allocates: do that now.
        void* warm[2];
        // The guard matters when recording is already on: the warm-up call must not be recorded.
        t_inside = true;
        backtrace(warm, 2);
        t_inside = false;
    }
    g_recording = on;
}

void print_heap_sites(std::FILE* out, int top) {
    const bool was = g_recording;
    // Recording pauses so that the table stays still while order points into it.
    g_recording = false;
    Site* order[kSites];
    std::size_t used = 0;
    for (Site& s : g_sites) {
        if (s.count > 0) order[used++] = &s;
    }
    std::sort(order, order + used,
              [](const Site* a, const Site* b) { return a->count > b->count; });
    for (std::size_t i = 0; i < used && i < static_cast<std::size_t>(top); ++i) {
        std::fprintf(out, "%zu allocations from:\n", order[i]->count);
        // backtrace_symbols_fd writes straight to the descriptor, so the buffered heading must go
        // out first or it would land after its stack.
        std::fflush(out);
        backtrace_symbols_fd(order[i]->frames, order[i]->depth, fileno(out));
    }
    g_recording = was;
}

void clear_heap_sites() {
    for (Site& s : g_sites) s.count = 0;
}

}  // namespace bench
