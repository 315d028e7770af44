// engine/headless: RewardedAds that answer at once, for tests and the simulator.
// Everything happens on the next drain of the MainThreadQueue: a load turns into Loaded (or
// LoadFailed, if the test says so); a show of a ready ad into Started, Ended, Reward, Closed,
// or Started, Closed when the player closes early; a show with nothing ready into a single
// PlayFailed. Calls are recorded. Loading before initialise() fails, as the SDK's would.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/rewarded_ads.h"

namespace engine {

class MainThreadQueue;

enum class FakeAdShowMode {
    WatchToEnd,     // Started, Ended, Reward, Closed
    CloseEarly,     // Started, Closed
    ClickAndWatch,  // Started, Clicked, Ended, Reward, Closed
};

class FakeRewardedAds final : public RewardedAds {
public:
    enum class CallKind { Initialise, Load, Show };
    struct Call {
        CallKind kind;
        std::string argument;  // placement for Load and Show, app id for Initialise
        bool operator==(const Call&) const = default;
    };

    explicit FakeRewardedAds(MainThreadQueue& queue);
    FakeRewardedAds(const FakeRewardedAds&) = delete;
    FakeRewardedAds& operator=(const FakeRewardedAds&) = delete;

    void initialise(std::string_view app_id, std::string_view app_key) override;
    void set_listener(AdListener listener) override;
    void load(std::string_view placement) override;
    bool is_ready(std::string_view placement) const override;
    void show(std::string_view placement) override;

    // Later loads fail with error until succeed_loads().
    void fail_loads(std::string error);
    void succeed_loads() { load_error_.reset(); }
    void set_show_mode(FakeAdShowMode mode) { mode_ = mode; }

    const std::vector<Call>& calls() const { return calls_; }
    bool initialised() const { return initialised_; }
    const std::string& app_id() const { return app_id_; }
    const std::string& app_key() const { return app_key_; }

private:
    // Posted events hold it weakly, so a drain after this object is gone does nothing.
    struct State {
        AdListener listener;
        std::set<std::string, std::less<>> ready;
    };

    void post(AdEventKind kind, std::string placement, std::string error = {});

    MainThreadQueue& queue_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::optional<std::string> load_error_;
    FakeAdShowMode mode_ = FakeAdShowMode::WatchToEnd;
    std::vector<Call> calls_;
    bool initialised_ = false;
    std::string app_id_;
    std::string app_key_;
};

}  // namespace engine
