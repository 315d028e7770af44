/*
 * Serves blocks by size class, first from those released, then from the unused tail of the class's
 * newest chunk, and grows by a new chunk when both are empty. Sizes past the last class go
 * straight to the heap and back. The frame_pool functions share one such pool.
 */
#include "engine/time/frame_pool.h"

#include <algorithm>
#include <new>

namespace engine {
namespace {

constexpr std::size_t kGranule = 64;
constexpr std::align_val_t kAlign{kGranule};

// Rounds up to whole granules, less one: 64 gives 0, 65 gives 1, 2048 gives 31, and 2049 gives 32,
// which is past the last class.
std::size_t class_of(std::size_t size) {
    return size == 0 ? 0 : (size + kGranule - 1) / kGranule - 1;
}

}  // namespace

BlockPool::~BlockPool() {
    while (chunks_) {
        Chunk* c = chunks_;
        chunks_ = c->next;
        ::operator delete(c, kAlign);
    }
}

void BlockPool::grow(std::size_t c) {
    const std::size_t block = (c + 1) * kGranule;
    const std::size_t n = std::max<std::size_t>(made_[c], 4);
    // The chunk's first granule links it to the others, for the pool's end.
    auto* chunk = static_cast<Chunk*>(::operator new(kGranule + n * block, kAlign));
    chunk->next = chunks_;
    chunks_ = chunk;
    ++stats_.heap_allocations;
    // This overwrites the old range, so grow may run only once that range is used up.
    fresh_[c] = reinterpret_cast<char*>(chunk) + kGranule;
    fresh_end_[c] = fresh_[c] + n * block;
    // Chunks of 4, 4, 8 and 16 blocks bring the total to 4, 8, 16 and 32.
    made_[c] += static_cast<std::uint32_t>(n);
}

void* BlockPool::allocate(std::size_t size) {
    ++stats_.live;
    const std::size_t c = class_of(size);
    if (c >= kClasses) {
        ++stats_.heap_allocations;
        return ::operator new(size, kAlign);
    }
    if (FreeNode* n = free_[c]) {
        free_[c] = n->next;
        return n;
    }
    if (fresh_[c] == fresh_end_[c]) grow(c);
    void* p = fresh_[c];
    fresh_[c] += (c + 1) * kGranule;
    return p;
}

void BlockPool::release(void* ptr, std::size_t size) noexcept {
    if (!ptr) return;
    --stats_.live;
    const std::size_t c = class_of(size);
    if (c >= kClasses) {
        ::operator delete(ptr, kAlign);
        return;
    }
    auto* n = static_cast<FreeNode*>(ptr);
    // The link overwrites the block's first bytes, so its contents must be finished with by now.
    n->next = free_[c];
    free_[c] = n;
}

namespace frame_pool {
namespace {

BlockPool& pool() {
    static BlockPool p;
    return p;
}

}  // namespace

void* allocate(std::size_t size) {
    return pool().allocate(size);
}
void release(void* ptr, std::size_t size) noexcept {
    pool().release(ptr, size);
}
Stats stats() {
    return pool().stats();
}

}  // namespace frame_pool
}  // namespace engine
