/*
 * Sets a battle up in steps that depend on each other. The constructor resets the statics and
 * builds the stack, register_screens() fills its World, hook() makes the log and the hand, and
 * enter() loads the screen and starts the log's time. enter() dereferences the log, so hook() has
 * to come before it.
 */
#include "battle_run.h"

#include "game/ads/reward_ad_script.h"
#include "game/core/run_statics.h"
#include "game/screens/battle_screens.h"

namespace sim {
namespace {

// Returns true just so that it can initialise a member, which puts its work ahead of the stack's
// construction.
bool reset_statics(const engine::Services& services, const engine::replay::Header* replay) {
    game::reset_process_statics();
    game::reset_ad_statics();
    if (replay) game::restore(*replay, services.preferences, services.files);
    return true;
}

std::string battles_of(const engine::World& world) {
    std::string names;
    for (const char* name : {game::kFirstScene, game::kBossScene, game::kEndlessScene}) {
        if (!world.has_screen(name)) continue;
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    return names;
}

}  // namespace

BattleRun::BattleRun(const engine::Services& services, engine::AudioOutput* audio,
                     std::uint64_t seed, const engine::replay::Header* replay)
    : reset_(reset_statics(services, replay)), stack_(services, audio, seed) {}

bool BattleRun::register_screens(const std::string& content_dir, const std::string& screen,
                                 std::string& error) {
    if (!game::register_screens(stack_, content_dir, error)) return false;
    if (!world().has_screen(screen)) {
        error = "no screen named '" + screen + "' (this build has: " + battles_of(world()) + ")";
        return false;
    }
    return true;
}

void BattleRun::hook(const game::BattleStart& start, std::ostream* events,
                     const Options& hand_options, AdWatch& ads) {
    // Applied while the log is not attached yet, so whatever this reports does not reach it.
    game::apply(start, stack_.context(), world());
    log_.emplace(world(), events);
    stack_.context().set_events(&*log_);
    ads_ = &ads;
    ads.set_log(&*log_);
    hand_.emplace(hand_options, *log_, ads);
}

std::map<int, int> BattleRun::enter(const std::string& screen) {
    world().load_screen_now(screen);
    game::RewardAdScript::InitAds(world());
    game::RewardAdScript::LoadRewardAD(world());
    // Last, so the time spent loading is not counted and the talent lines stand at t = 0.
    return log_->begin_run();
}

// The log and the hand stay alive, so their counts can still be read afterwards. A second call, or
// one without hook(), does no harm because ads_ is null.
void BattleRun::unhook() {
    stack_.context().set_events(nullptr);
    if (ads_) ads_->set_log(nullptr);
    ads_ = nullptr;
}

}  // namespace sim
