// engine/platform: rewarded video ads, shaped like the mobile ad SDK the game was built for.
// initialise once, load a placement, ask is_ready, show; results come back as events to one
// listener, always on the main thread (implementations post them to the MainThreadQueue) and
// in the order they happened. The app id, key and placement ids are secrets: no
// implementation logs them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class AdEventKind {
    Loaded,
    LoadFailed,  // error says why
    Started,
    Ended,
    PlayFailed,  // show() could not play; error says why
    Reward,
    Clicked,
    Closed,
};

const char* to_string(AdEventKind kind);

struct AdEvent {
    AdEventKind kind = AdEventKind::Loaded;
    std::string placement;
    std::string error;  // only for LoadFailed and PlayFailed
};

using AdListener = std::function<void(const AdEvent&)>;

class RewardedAds {
public:
    virtual ~RewardedAds() = default;

    virtual void initialise(std::string_view app_id, std::string_view app_key) = 0;
    // Replaces the previous listener. Events already posted go to the listener set when they
    // are delivered.
    virtual void set_listener(AdListener listener) = 0;
    // Answered by Loaded or LoadFailed.
    virtual void load(std::string_view placement) = 0;
    virtual bool is_ready(std::string_view placement) const = 0;
    // A ready ad plays and is used up (load again for the next one); without one, PlayFailed.
    virtual void show(std::string_view placement) = 0;
};

}  // namespace engine
