// engine/time: runs routines on the fixed-step timeline.
// Due routines resume in the order they were started. A routine belongs to an owner (a
// behaviour) and ends with it; stopping a routine that is running right now (it stopped
// itself, or destroyed its own entity) takes effect when it next suspends.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/time/game_time.h"
#include "engine/time/routine.h"

namespace engine {

// Embedded in each owner; heads an intrusive list of its routines.
struct RoutineOwner {
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t head = kNone;
    RoutineOwner() = default;
    // A copied owner owns nothing: routines are never cloned.
    RoutineOwner(const RoutineOwner&) {}
    RoutineOwner& operator=(const RoutineOwner&) { return *this; }
};

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Runs the routine synchronously up to its first wait. Returns an empty handle when
    // the routine finished without waiting.
    RoutineHandle start(Routine routine, RoutineOwner& owner);
    void stop(RoutineHandle h);
    void stop_all(RoutineOwner& owner);
    bool is_running(RoutineHandle h) const;

    // Advances the timeline to fixed step `step` and resumes every routine due by then.
    void run_step(std::int64_t step);

    std::int64_t step() const { return step_; }
    GameTicks now() const { return step_ * kFixedStepTicks; }
    std::size_t live_routines() const { return live_; }
    // Resumptions since the scheduler was made, for benches that split a step's work.
    std::uint64_t resumed_count() const { return resumed_; }
    // Routines started since the scheduler was made. Work that must resume in the place a
    // routine of its own would have (after every routine started before it, before every
    // one started after) may share one routine with the work queued since this last moved.
    std::uint64_t started_count() const { return next_seq_ - 1; }
    // The step a wait of `ticks` begun now would resume in: work timed without a routine of
    // its own (too many to start one each) comes due in the same step as one would.
    std::int64_t due_step(GameTicks ticks) const;

private:
    friend struct WaitAwaiter;

    struct Slot {
        Routine::Handle handle;
        std::uint32_t generation = 1;
        RoutineOwner* owner = nullptr;
        std::uint32_t prev = RoutineOwner::kNone;
        std::uint32_t next = RoutineOwner::kNone;
        GameTicks base = 0;    // where the next wait counts from
        GameTicks target = 0;  // what the current wait aims at
        std::uint64_t seq = 0;
        bool live = false;
        bool running = false;
        bool stop_requested = false;
    };
    struct Due {
        std::int64_t step;
        std::uint64_t seq;
        std::uint32_t slot;
        std::uint32_t generation;
    };

    void suspend(std::uint32_t slot, GameTicks ticks, bool one_step);
    void resume(std::uint32_t slot);
    void resume_due(const Due& due);
    void finish(std::uint32_t slot);
    void link(std::uint32_t slot, RoutineOwner& owner);
    void unlink(std::uint32_t slot);

    // Waits due within kWheel steps sit in the wheel slot of their step, already in start
    // order as a rule; later ones wait in a heap and move to the wheel as their step nears.
    static constexpr std::int64_t kWheel = 256;
    void place(const Due& d);

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    // Wheel slots are linked lists through one node array, so memory follows the number of
    // waits, not the number of slots they ever visited.
    struct Node {
        Due due;
        std::uint32_t next;
    };
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> free_nodes_;
    std::array<std::uint32_t, kWheel> head_ = filled(RoutineOwner::kNone);
    std::array<std::uint32_t, kWheel> tail_ = filled(RoutineOwner::kNone);
    std::vector<Due> far_;
    std::vector<Due> running_;
    static constexpr std::array<std::uint32_t, kWheel> filled(std::uint32_t v) {
        std::array<std::uint32_t, kWheel> a{};
        for (auto& x : a) x = v;
        return a;
    }
    std::int64_t step_ = 0;
    std::uint64_t next_seq_ = 1;
    std::size_t live_ = 0;
    std::uint64_t resumed_ = 0;
};

}  // namespace engine
