#include "engine/time/frame_pool.h"

#include <array>
#include <new>

namespace engine::frame_pool {
namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // pooled up to 2 KiB; larger frames use the heap

struct FreeNode {
    FreeNode* next;
};

struct Pool {
    std::array<FreeNode*, kClasses> free{};
    Stats stats;

    ~Pool() {
        for (auto*& head : free) {
            while (head) {
                FreeNode* n = head;
                head = n->next;
                ::operator delete(n);
            }
        }
    }
};

Pool& pool() {
    static Pool p;
    return p;
}

std::size_t class_of(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* allocate(std::size_t size) {
    Pool& p = pool();
    ++p.stats.live;
    std::size_t c = class_of(size);
    if (c >= kClasses) {
        ++p.stats.heap_allocations;
        return ::operator new(size);
    }
    if (FreeNode* n = p.free[c]) {
        p.free[c] = n->next;
        return n;
    }
    ++p.stats.heap_allocations;
    return ::operator new((c + 1) * kGranule);
}

void release(void* ptr, std::size_t size) noexcept {
    if (!ptr) return;
    Pool& p = pool();
    --p.stats.live;
    std::size_t c = class_of(size);
    if (c >= kClasses) {
        ::operator delete(ptr);
        return;
    }
    auto* n = static_cast<FreeNode*>(ptr);
    n->next = p.free[c];
    p.free[c] = n;
}

Stats stats() { return pool().stats; }

}  // namespace engine::frame_pool
