#include "engine/platform/main_thread_queue.h"

#include <utility>

namespace engine {

void MainThreadQueue::post(Task task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

std::size_t MainThreadQueue::drain() {
    std::vector<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    // Run unlocked: a task may post, and another thread may post meanwhile.
    for (Task& task : batch) task();
    return batch.size();
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

}  // namespace engine
