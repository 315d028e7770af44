// engine/time: routines, the game's timed sequences, as C++20 coroutines.
//
//   Routine Blink() { while (true) { flash(); co_await wait(GameSeconds{0.2f}); } }
//   start(Blink());   // runs synchronously up to the first wait
//
// A routine waits in scaled game time on the fixed-step timeline. Each wait has an exact
// target (the previous target plus the wait), so a loop of waits never drifts; it resumes
// at the first fixed step at or after the target, and never in the step that suspended it
// (a zero wait and next_step() both let one step pass). Frames come from a pool.
// Limitations: g++ 12 miscompiles co_await inside brace initialisers and in expressions
// with capturing lambdas; keep each co_await in a statement of its own.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/time/frame_pool.h"
#include "engine/time/game_time.h"

namespace engine {

class Scheduler;

class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        std::uint32_t slot = 0;

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }

        static void* operator new(std::size_t n) { return frame_pool::allocate(n); }
        static void operator delete(void* p, std::size_t n) noexcept { frame_pool::release(p, n); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine that was never started frees its frame here.
    ~Routine() { reset(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies one started routine; reads as finished once it ends or is stopped.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 = none
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// The awaitable behind wait() and next_step().
struct WaitAwaiter {
    GameTicks ticks = 0;
    bool one_step = false;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits `s` of scaled game time (negative and NaN count as 0; see to_ticks).
inline WaitAwaiter wait(GameSeconds s) {
    return WaitAwaiter{to_ticks(s.value), false};
}
// Resumes at the next fixed step.
inline WaitAwaiter next_step() {
    return WaitAwaiter{0, true};
}

}  // namespace engine
