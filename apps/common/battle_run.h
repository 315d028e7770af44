// apps/common: what both apps do to start a battle they drive (the simulator's runs, and a
// replay played in the window), in the one order that makes a run the same in both.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "ad_watch.h"
#include "engine/replay/replay.h"
#include "event_log.h"
#include "game/replay/battle_replay.h"
#include "game/screens/game_stack.h"
#include "offer_hand.h"
#include "run_options.h"

namespace sim {

class BattleRun {
public:
    // A fresh process's statics, then the saved progress of `replay` (when given) put into
    // the services' store and files, then the stack: the stack reads the store as it is made
    // (the text size), so a replay's store must be in place first.
    BattleRun(const engine::Services& services, engine::AudioOutput* audio, std::uint64_t seed,
              const engine::replay::Header* replay);
    // The log goes before the World does, whose last callbacks must not reach it.
    ~BattleRun() { unhook(); }
    BattleRun(const BattleRun&) = delete;
    BattleRun& operator=(const BattleRun&) = delete;

    game::GameStack& stack() { return stack_; }
    engine::World& world() { return stack_.world(); }

    // The game's screens from `content_dir`; false, with `error` set, when they cannot be
    // read or `screen` is not among the battles they hold.
    bool register_screens(const std::string& content_dir, const std::string& screen,
                          std::string& error);

    // The start applied, and the event log (lines to `events` when not null) and the hand on
    // the offers hooked up to the game and the ads. The hand keeps `hand_options` and `ads`:
    // both must outlive the run.
    void hook(const game::BattleStart& start, std::ostream* events, const Options& hand_options,
              AdWatch& ads);
    EventLog& log() { return *log_; }
    OfferHand& hand() { return *hand_; }

    // The screen loaded and the ads started as the boot screen would (but the usage ping);
    // the log's game time begins. The equipped talents' grades, by weapon.
    std::map<int, int> enter(const std::string& screen);

    void unhook();

private:
    [[maybe_unused]] bool reset_;  // the statics go before anything of the stack is made
    game::GameStack stack_;
    AdWatch* ads_ = nullptr;
    std::optional<EventLog> log_;
    std::optional<OfferHand> hand_;
};

}  // namespace sim
