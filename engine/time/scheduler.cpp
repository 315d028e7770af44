#include "engine/time/scheduler.h"

#include <algorithm>
#include <cassert>

namespace engine {
namespace {

// Min-heap on (step, seq): earliest first, then in start order.
constexpr auto later = [](const auto& a, const auto& b) {
    return a.step != b.step ? a.step > b.step : a.seq > b.seq;
};

std::int64_t ceil_div(GameTicks a, GameTicks b) { return (a + b - 1) / b; }

}  // namespace

bool WaitAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& promise = h.promise();
    assert(promise.scheduler && "a routine must be started with start() before it waits");
    promise.scheduler->suspend(promise.slot, ticks, one_step);
    return true;
}

Scheduler::~Scheduler() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].live && slots_[i].handle) slots_[i].handle.destroy();
    }
}

RoutineHandle Scheduler::start(Routine routine, RoutineOwner& owner) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.handle = h;
    s.live = true;
    s.running = false;
    s.stop_requested = false;
    s.base = now();
    s.target = now();
    s.seq = next_seq_++;
    h.promise().scheduler = this;
    h.promise().slot = index;
    ++live_;
    link(index, owner);
    RoutineHandle result{index, s.generation};
    resume(index);
    return is_running(result) ? result : RoutineHandle{};
}

bool Scheduler::is_running(RoutineHandle h) const {
    if (!h || h.slot >= slots_.size()) return false;
    const Slot& s = slots_[h.slot];
    return s.live && s.generation == h.generation && !s.stop_requested;
}

void Scheduler::stop(RoutineHandle h) {
    if (!is_running(h)) return;
    Slot& s = slots_[h.slot];
    if (s.running) {
        s.stop_requested = true;
        unlink(h.slot);
        return;
    }
    finish(h.slot);
}

void Scheduler::stop_all(RoutineOwner& owner) {
    while (owner.head != RoutineOwner::kNone) {
        std::uint32_t index = owner.head;
        Slot& s = slots_[index];
        if (s.running) {
            s.stop_requested = true;
            unlink(index);
        } else {
            finish(index);
        }
    }
}

void Scheduler::run_step(std::int64_t step) {
    step_ = step;
    while (!heap_.empty() && heap_.front().step <= step) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        Due due = heap_.back();
        heap_.pop_back();
        Slot& s = slots_[due.slot];
        if (!s.live || s.generation != due.generation || s.stop_requested) continue;
        // A wait that overshot its target by a whole step (zero waits, next_step) counts
        // on from now; otherwise from the exact target, so waits never drift.
        s.base = (now() - s.target >= kFixedStepTicks) ? now() : s.target;
        resume(due.slot);
    }
}

void Scheduler::suspend(std::uint32_t slot, GameTicks ticks, bool one_step) {
    Slot& s = slots_[slot];
    if (s.stop_requested) return;
    if (one_step) {
        s.base = now();
        s.target = now();
    } else {
        s.target = s.base + ticks;
    }
    std::int64_t due = std::max(step_ + 1, ceil_div(s.target, kFixedStepTicks));
    heap_.push_back(Due{due, s.seq, slot, s.generation});
    std::push_heap(heap_.begin(), heap_.end(), later);
}

void Scheduler::resume(std::uint32_t slot) {
    Routine::Handle h = slots_[slot].handle;
    slots_[slot].running = true;
    h.resume();
    // slots_ may have grown while the routine ran: index again.
    Slot& s = slots_[slot];
    s.running = false;
    if (h.done() || s.stop_requested) finish(slot);
}

void Scheduler::finish(std::uint32_t slot) {
    unlink(slot);
    Slot& s = slots_[slot];
    Routine::Handle h = s.handle;
    s.handle = {};
    s.live = false;
    s.stop_requested = false;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    --live_;
    free_.push_back(slot);
    if (h) h.destroy();
}

void Scheduler::link(std::uint32_t slot, RoutineOwner& owner) {
    Slot& s = slots_[slot];
    s.owner = &owner;
    s.prev = RoutineOwner::kNone;
    s.next = owner.head;
    if (owner.head != RoutineOwner::kNone) slots_[owner.head].prev = slot;
    owner.head = slot;
}

void Scheduler::unlink(std::uint32_t slot) {
    Slot& s = slots_[slot];
    if (!s.owner) return;
    if (s.prev != RoutineOwner::kNone) {
        slots_[s.prev].next = s.next;
    } else {
        s.owner->head = s.next;
    }
    if (s.next != RoutineOwner::kNone) slots_[s.next].prev = s.prev;
    s.owner = nullptr;
    s.prev = s.next = RoutineOwner::kNone;
}

}  // namespace engine
