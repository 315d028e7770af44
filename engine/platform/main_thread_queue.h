// engine/platform: hands work from any thread to the main thread.
// Services whose results arrive later (HTTP replies, ad events) post them here; the backend
// drains the queue once per frame, so every callback into the game runs on the main thread,
// between frames, in the order it was posted.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // Any thread.
    void post(Task task);

    // Main thread. Runs the tasks posted before this call, in post order, and returns how
    // many ran. Tasks posted while draining wait for the next drain, so a task that posts
    // again cannot keep one frame busy forever. Tasks must not throw.
    std::size_t drain();

    // Any thread; a snapshot.
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
};

}  // namespace engine
