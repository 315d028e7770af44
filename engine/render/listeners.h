// engine/render: a list of callbacks that stays safe while it is being called.
// A listener may add or remove listeners (itself included) during a call: additions wait for
// the next call, removals take effect at once and are compacted when the outermost call ends.
// Copies start empty: a cloned template must bind its own callbacks (in on_create), since
// the template's callbacks point at the template's objects.
// Limitations: main thread only; the owner must outlive the call (entities are freed at the
// end of the frame, so destroying one's own entity from a callback is fine).
// Entries and their callables come from the scene pool: a copy of a template that binds its
// callbacks in on_create allocates nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "engine/scene/scene_function.h"

namespace engine {

using ListenerId = std::uint32_t;  // 0 = none
constexpr ListenerId kNoListener = 0;

template <class... Args>
class Listeners {
public:
    using Fn = SceneFunction<void(Args...)>;

    Listeners() = default;
    Listeners(const Listeners&) {}
    Listeners& operator=(const Listeners&) = delete;

    // An empty function is refused (kNoListener).
    ListenerId add(Fn fn) {
        if (!fn) return kNoListener;
        ListenerId id = next_id_++;
        entries_.push_back(Entry{id, std::move(fn), false});
        return id;
    }

    bool remove(ListenerId id) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [id](const Entry& e) { return e.id == id && !e.dead; });
        if (it == entries_.end()) return false;
        if (depth_ > 0) {
            it->dead = true;  // the function may be running right now
            garbage_ = true;
        } else {
            entries_.erase(it);
        }
        return true;
    }

    void clear() {
        if (depth_ == 0) {
            entries_.clear();
            return;
        }
        for (Entry& e : entries_) e.dead = true;
        garbage_ = true;
    }

    std::size_t size() const {
        return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                      [](const Entry& e) { return !e.dead; }));
    }
    bool empty() const { return size() == 0; }

    void notify(Args... args) {
        ++depth_;
        // A deque keeps references to existing entries valid across push_back.
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Entry& e = entries_[i];
            if (!e.dead) e.fn(args...);
        }
        if (--depth_ == 0 && garbage_) {
            std::erase_if(entries_, [](const Entry& e) { return e.dead; });
            garbage_ = false;
        }
    }

private:
    struct Entry {
        ListenerId id;
        Fn fn;
        bool dead;
    };
    std::deque<Entry, SceneAllocator<Entry>> entries_;
    ListenerId next_id_ = 1;
    int depth_ = 0;
    bool garbage_ = false;
};

}  // namespace engine
