#include "engine/sdl/desktop/desktop_rewarded_ads.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "engine/platform/log.h"
#include "engine/platform/main_thread_queue.h"

namespace engine {

// Main-thread state the posted events reach through a weak pointer.
struct DesktopRewardedAds::State {
    AdListener listener;
    // Being a set, it counts two loads of one placement as a single ad, good for one show.
    // std::less<> lets a string_view be looked up without building a string.
    std::set<std::string, std::less<>> ready;
};

// Hands events to the main thread when they are due; equal due times keep their order.
class DesktopRewardedAds::EventThread {
public:
    using Clock = std::chrono::steady_clock;

    explicit EventThread(MainThreadQueue& queue) : queue_(queue), thread_([this] { run(); }) {}

    // Tasks still pending are destroyed with the map, not posted.
    ~EventThread() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // Order follows the due time, not the call: an event with no delay overtakes a Loaded still
    // waiting out its 500 ms. For equal times the multimap inserts after those already there.
    void schedule(std::chrono::milliseconds delay, MainThreadQueue::Task task) {
        {
            std::lock_guard lock(mutex_);
            pending_.emplace(Clock::now() + delay, std::move(task));
        }
        // Needed even when the thread is already waiting for an event, since the new one may be
        // due sooner.
        wake_.notify_one();
    }

private:
    // A wait can end because of a new event, a stop or nothing at all, so each wake goes back to
    // the top and looks at the earliest event afresh.
    void run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (pending_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto first = pending_.begin();
            if (first->first > Clock::now()) {
                // The key stays valid while the lock is released: schedule() only inserts, which
                // moves no existing entry, and only this thread erases.
                wake_.wait_until(lock, first->first);
                continue;
            }
            MainThreadQueue::Task task = std::move(first->second);
            pending_.erase(first);
            // Posting without the lock keeps schedule() from waiting on the queue. stop_ is tested
            // again once the lock is back.
            lock.unlock();
            queue_.post(std::move(task));
            lock.lock();
        }
    }

    MainThreadQueue& queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<Clock::time_point, MainThreadQueue::Task> pending_;  // guarded by mutex_
    bool stop_ = false;                                                // guarded by mutex_
    std::thread thread_;  // last: starts once the rest is ready
};

DesktopRewardedAds::DesktopRewardedAds(MainThreadQueue& queue, Log& log,
                                       std::chrono::milliseconds load_delay)
    : log_(log),
      load_delay_(load_delay),
      state_(std::make_shared<State>()),
      stand_in_([this](AdEventKind kind, const std::string& placement) { raise(kind, placement); }),
      events_(std::make_unique<EventThread>(queue)) {}

DesktopRewardedAds::~DesktopRewardedAds() = default;

// The closure owns its strings because it runs after the caller's views may be gone. It holds the
// state weakly, since it can sit in the queue longer than this object lives.
void DesktopRewardedAds::raise(AdEventKind kind, std::string placement, std::string error,
                               std::chrono::milliseconds delay) {
    std::weak_ptr<State> weak = state_;
    events_->schedule(delay, [weak, event = AdEvent{kind, std::move(placement), std::move(error)}] {
        std::shared_ptr<State> state = weak.lock();
        if (!state) return;
        // Ready from the moment the game hears Loaded, so is_ready agrees with the events.
        if (event.kind == AdEventKind::Loaded) state->ready.insert(event.placement);
        // A copy: the listener may replace itself while handling the event.
        AdListener listener = state->listener;
        if (listener) listener(event);
    });
}

void DesktopRewardedAds::initialise(std::string_view app_id, std::string_view app_key) {
    // The stand-in needs neither value, so neither is kept.
    initialised_ = true;
    log_.info(app_id.empty() || app_key.empty()
                  ? "ads: desktop stand-in initialised without an app id or key"
                  : "ads: desktop stand-in initialised");
}

// The listener is looked up at delivery, so events already on their way reach the new one.
void DesktopRewardedAds::set_listener(AdListener listener) {
    state_->listener = std::move(listener);
}

// Both outcomes arrive as events, never from inside this call. The placement is not ready until
// its Loaded event is handled.
void DesktopRewardedAds::load(std::string_view placement) {
    if (!initialised_) {
        log_.error("ads: load before initialise");
        raise(AdEventKind::LoadFailed, std::string(placement), "not initialised");
        return;
    }
    raise(AdEventKind::Loaded, std::string(placement), {}, load_delay_);
}

bool DesktopRewardedAds::is_ready(std::string_view placement) const {
    return state_->ready.find(placement) != state_->ready.end();
}

// The open check comes first so that a show refused during another ad does not use up a loaded
// one.
void DesktopRewardedAds::show(std::string_view placement) {
    if (stand_in_.is_open()) {
        log_.info("ads: show refused, an ad is already showing");
        raise(AdEventKind::PlayFailed, std::string(placement), "an ad is already showing");
        return;
    }
    auto it = state_->ready.find(placement);
    if (it == state_->ready.end()) {
        log_.info("ads: show refused, no ad loaded");
        raise(AdEventKind::PlayFailed, std::string(placement), "no ad ready");
        return;
    }
    // Spent when the video starts, not when it ends, so the next show needs a fresh load.
    state_->ready.erase(it);
    log_.info("ads: showing the stand-in video");
    stand_in_.open(std::string(placement));
}

}  // namespace engine
