// engine/core: hints for the hot loops, in one place so that the build needs no compiler's
// own extensions: where a compiler has no such hint (MSVC), each one does nothing.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define ENGINE_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define ENGINE_ALWAYS_INLINE inline
#endif

namespace engine {

// Asks for the cache line holding `p` ahead of its use, so that a loop over objects
// scattered on the heap has several misses in flight. Always inlined: GCC finds a small
// helper that only prefetches free of side effects and drops the call, prefetches and all.
ENGINE_ALWAYS_INLINE void prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    static_cast<void>(p);
#endif
}

// The same for a line about to be written: the store then finds it owned, rather than
// waiting for it in the store queue, where a run of stores to lines not in cache backs up.
ENGINE_ALWAYS_INLINE void prefetch_for_write(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p, 1);
#else
    static_cast<void>(p);
#endif
}

}  // namespace engine
