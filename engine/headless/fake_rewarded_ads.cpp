/*
 * Plays an ad service by recording calls and posting events to the main-thread queue. load() and
 * show() choose the events from the state set beforehand, and post() wraps each one in a task.
 * When the task runs, it updates the ready set and calls whichever listener is set at that moment.
 */
#include "engine/headless/fake_rewarded_ads.h"

#include <utility>

#include "engine/platform/main_thread_queue.h"

namespace engine {

FakeRewardedAds::FakeRewardedAds(MainThreadQueue& queue) : queue_(queue) {}

void FakeRewardedAds::initialise(std::string_view app_id, std::string_view app_key) {
    calls_.push_back(Call{CallKind::Initialise, std::string(app_id)});
    initialised_ = true;
    app_id_ = app_id;
    app_key_ = app_key;
}

void FakeRewardedAds::set_listener(AdListener listener) {
    state_->listener = std::move(listener);
}

void FakeRewardedAds::fail_loads(std::string error) {
    // Even an empty string makes loads fail, since load() tests whether the optional is set.
    load_error_ = std::move(error);
}

void FakeRewardedAds::post(AdEventKind kind, std::string placement, std::string error) {
    std::weak_ptr<State> weak = state_;
    queue_.post([weak, event = AdEvent{kind, std::move(placement), std::move(error)}] {
        std::shared_ptr<State> state = weak.lock();
        if (!state) return;
        // Marked on delivery, so is_ready() stays false until the drain, and before the listener
        // runs, so it can call show() straight from Loaded.
        if (event.kind == AdEventKind::Loaded) state->ready.insert(event.placement);
        // A copy: the listener may replace itself while handling the event.
        AdListener listener = state->listener;
        if (listener) listener(event);
    });
}

void FakeRewardedAds::load(std::string_view placement) {
    calls_.push_back(Call{CallKind::Load, std::string(placement)});
    if (!initialised_) {
        post(AdEventKind::LoadFailed, std::string(placement), "not initialised");
    } else if (load_error_) {
        post(AdEventKind::LoadFailed, std::string(placement), *load_error_);
    } else {
        post(AdEventKind::Loaded, std::string(placement));
    }
}

bool FakeRewardedAds::is_ready(std::string_view placement) const {
    return state_->ready.find(placement) != state_->ready.end();
}

void FakeRewardedAds::show(std::string_view placement) {
    calls_.push_back(Call{CallKind::Show, std::string(placement)});
    auto it = state_->ready.find(placement);
    if (it == state_->ready.end()) {
        post(AdEventKind::PlayFailed, std::string(placement), "no ad ready");
        return;
    }
    // The ad is used up here, before its events are delivered: a second show() without another
    // Loaded gets PlayFailed.
    state_->ready.erase(it);
    const std::string p(placement);
    post(AdEventKind::Started, p);
    if (mode_ == FakeAdShowMode::CloseEarly) {
        post(AdEventKind::Closed, p);
        return;
    }
    if (mode_ == FakeAdShowMode::ClickAndWatch) post(AdEventKind::Clicked, p);
    post(AdEventKind::Ended, p);
    post(AdEventKind::Reward, p);
    post(AdEventKind::Closed, p);
}

}  // namespace engine
