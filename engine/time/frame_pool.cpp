#include "engine/time/frame_pool.h"

#include <new>

namespace engine {
namespace {

constexpr std::size_t kGranule = 64;
constexpr std::align_val_t kAlign{kGranule};

std::size_t class_of(std::size_t size) {
    return size == 0 ? 0 : (size + kGranule - 1) / kGranule - 1;
}

}  // namespace

BlockPool::~BlockPool() {
    for (FreeNode*& head : free_) {
        while (head) {
            FreeNode* n = head;
            head = n->next;
            ::operator delete(n, kAlign);
        }
    }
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
    ++stats_.heap_allocations;
    return ::operator new((c + 1) * kGranule, kAlign);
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
