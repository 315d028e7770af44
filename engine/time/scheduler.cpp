/*
 * Drives suspended coroutines from one wait to the next. start() gives a routine a slot and runs
 * it at once; each co_await leads through await_suspend() to suspend(), which queues a Due entry
 * with place(). run_step() later collects the entries of a step and resumes them by seq. Stopping
 * leaves queued entries where they are, and the slot's generation tells resume_due() to drop them.
 * Slots, nodes and heap are shared state that a running routine can change, so references into
 * them don't outlive a resumption.
 */
#include "engine/time/scheduler.h"

#include <algorithm>
#include <cassert>

#include "engine/core/hints.h"

namespace engine {
namespace {

// Min-heap on (step, seq) for waits beyond the wheel: earliest first, then start order.
constexpr auto later = [](const auto& a, const auto& b) {
    return a.step != b.step ? a.step > b.step : a.seq > b.seq;
};

// Rounds up for a non-negative `a`: 30,000 ticks over steps of 20,000 gives 49,999 / 20,000 = 2,
// while exactly 20,000 gives 1.
std::int64_t ceil_div(GameTicks a, GameTicks b) {
    return (a + b - 1) / b;
}

}  // namespace

bool WaitAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& promise = h.promise();
    assert(promise.scheduler && "a routine must be started with start() before it waits");
    promise.scheduler->suspend(promise.slot, ticks, one_step);
    // Returning true keeps the coroutine suspended, so control goes back to resume().
    return true;
}

Scheduler::~Scheduler() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].live && slots_[i].handle) slots_[i].handle.destroy();
    }
}

RoutineHandle Scheduler::start(Routine routine, RoutineOwner& owner) {
    // The scheduler owns the frame from here on, and finish() or the destructor destroys it.
    Routine::Handle h = routine.release();
    if (!h) return {};
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        // Every routine may end in one step: room for all their slots on the free list.
        if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    }
    Slot& s = slots_[index];
    s.handle = h;
    s.live = true;
    s.running = false;
    s.stop_requested = false;
    s.base = now();
    s.target = now();
    // Kept for the routine's whole life, so its later waits still resume in start order.
    s.seq = next_seq_++;
    h.promise().scheduler = this;
    h.promise().slot = index;
    ++live_;
    // Linked before the first run, so the routine can already be stopped through its owner while
    // it runs.
    link(index, owner);
    RoutineHandle result{index, s.generation};
    resume(index);
    // The first run may have ended or stopped the routine, in which case the generation or the
    // flag no longer matches.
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
    // A frame can't be destroyed while it executes, so resume() finishes it after it suspends. It
    // leaves the owner's list now, because the owner may be gone by then.
    if (s.running) {
        s.stop_requested = true;
        unlink(h.slot);
        return;
    }
    finish(h.slot);
}

void Scheduler::stop_all(RoutineOwner& owner) {
    // Both branches unlink the head, so the loop ends; the head is read afresh on each pass.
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

void Scheduler::place(const Due& d) {
    // Less than a full turn ahead, so a wheel slot never mixes two steps. At step 10, a wait for
    // 265 goes to slot 9, but 266 would land in the current slot 10 and goes to the heap.
    if (d.step - step_ < kWheel) {
        std::uint32_t n;
        if (!free_nodes_.empty()) {
            n = free_nodes_.back();
            free_nodes_.pop_back();
        } else {
            n = static_cast<std::uint32_t>(nodes_.size());
            nodes_.emplace_back();
            // Every node may come due in one step, or be freed in one: room for that now, so
            // that a step with no more nodes than ever before allocates nothing.
            if (running_.capacity() < nodes_.capacity()) {
                running_.reserve(nodes_.capacity());
                free_nodes_.reserve(nodes_.capacity());
            }
        }
        nodes_[n] = Node{d, RoutineOwner::kNone};
        auto w = static_cast<std::size_t>(d.step % kWheel);
        if (tail_[w] == RoutineOwner::kNone) {
            head_[w] = n;
        } else {
            nodes_[tail_[w]].next = n;
        }
        tail_[w] = n;
    } else {
        far_.push_back(d);
        std::push_heap(far_.begin(), far_.end(), later);
    }
}

void Scheduler::run_step(std::int64_t step) {
    assert(step >= step_ && "the timeline only moves forward");
    // Skipped steps are run one by one, so each routine sees now() at its own due step.
    for (std::int64_t s = step_ + 1; s <= step; ++s) {
        step_ = s;
        // Runs before the slot is read and before any routine resumes, moving each wait into the
        // wheel once it is under kWheel steps away.
        while (!far_.empty() && far_.front().step - s < kWheel) {
            std::pop_heap(far_.begin(), far_.end(), later);
            Due d = far_.back();
            far_.pop_back();
            place(d);
        }
        auto w = static_cast<std::size_t>(s % kWheel);
        if (head_[w] == RoutineOwner::kNone) continue;
        // Take the whole slot first: resumed routines suspend into later slots only.
        for (std::uint32_t n = head_[w]; n != RoutineOwner::kNone; n = nodes_[n].next) {
            // Copied out because the freed node may be reused as soon as a routine waits again.
            running_.push_back(nodes_[n].due);
            free_nodes_.push_back(n);
        }
        head_[w] = tail_[w] = RoutineOwner::kNone;
        // Entries sit in the order they were queued: if seq 5 waits ten steps at step 0 and seq 2
        // waits five at step 5, the slot holds 5 before 2.
        if (!std::is_sorted(running_.begin(), running_.end(),
                            [](const Due& a, const Due& b) { return a.seq < b.seq; })) {
            std::sort(running_.begin(), running_.end(),
                      [](const Due& a, const Due& b) { return a.seq < b.seq; });
        }
        // Many routines come due together (a crowd's timers, a heap of gems): ask for the
        // coming ones' frames ahead of their resumption.
        const std::size_t count = running_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 4 < count) {
                const Slot& ahead = slots_[running_[i + 4].slot];
                if (ahead.live) prefetch(ahead.handle.address());
            }
            resume_due(running_[i]);
        }
        running_.clear();
    }
    step_ = step;
}

void Scheduler::resume_due(const Due& due) {
    {
        Slot& s = slots_[due.slot];
        if (!s.live || s.generation != due.generation || s.stop_requested) return;
        // A wait that overshot its target by a whole step (zero waits, next_step) counts
        // on from now; otherwise from the exact target, so waits never drift.
        s.base = (now() - s.target >= kFixedStepTicks) ? now() : s.target;
    }
    // Passed by value: the run may grow slots_ and, through place(), move running_, which `due`
    // refers to.
    resume(due.slot);
}

std::int64_t Scheduler::due_step(GameTicks ticks) const {
    // Counts from now(), as a newly started routine does: at step 5, 30,000 ticks aim at 130,000
    // and give step 7.
    return std::max(step_ + 1, ceil_div(now() + ticks, kFixedStepTicks));
}

void Scheduler::suspend(std::uint32_t slot, GameTicks ticks, bool one_step) {
    Slot& s = slots_[slot];
    if (s.stop_requested) return;
    if (one_step) {
        s.base = now();
        s.target = now();
    } else {
        // From base 0, two waits of 30,000 ticks aim at 30,000 and 60,000 and resume at steps 2
        // and 3; counting from the resumption would give step 4.
        s.target = s.base + ticks;
    }
    std::int64_t due = std::max(step_ + 1, ceil_div(s.target, kFixedStepTicks));
    place(Due{due, s.seq, slot, s.generation});
}

void Scheduler::resume(std::uint32_t slot) {
    Routine::Handle h = slots_[slot].handle;
    slots_[slot].running = true;
    ++resumed_;
    h.resume();
    // slots_ may have grown while the routine ran: index again.
    Slot& s = slots_[slot];
    s.running = false;
    // A routine stopped during its run queued no wait, so it ends here.
    if (h.done() || s.stop_requested) finish(slot);
}

void Scheduler::finish(std::uint32_t slot) {
    unlink(slot);
    Slot& s = slots_[slot];
    Routine::Handle h = s.handle;
    s.handle = {};
    s.live = false;
    s.stop_requested = false;
    // Makes old handles and queued entries stale before the slot is reused; 0 is skipped because
    // it means no routine.
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    --live_;
    free_.push_back(slot);
    // Last, since destructors in the frame may start or stop routines, reusing this slot or moving
    // slots_.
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
    // Already unlinked when a running routine was stopped before finish().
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
