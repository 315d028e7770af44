// apps/vantorel-sim: what a simulated run reports - counts for the summary and, when asked,
// one JSON object per event (JSON Lines), with t in seconds of game time since the run began.
// The line format is documented in docs/simulator.md and kept stable for the balance tools.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/scene/world.h"
#include "game/core/run_events.h"

namespace sim {

class EventLog final : public game::RunEvents {
public:
    // `lines` may be null: then only the counts are kept.
    EventLog(const engine::World& world, std::ostream* lines) : world_(world), out_(lines) {}

    // Game time counts from here.
    void begin() { t0_ = world_.game_time(); }
    double start() const { return t0_; }

    void spawn(std::string_view kind, engine::Vec2 at, float hp, float speed) override;
    void kill(std::string_view kind) override;
    void despawn(std::string_view kind) override;
    void gem() override;
    void levelup(int level) override;
    void hurt(float h, float hp_after) override;
    void clock(std::string_view text) override;
    void gameover(int mode, int reward) override;
    void hit(int weapon, float damage, std::string_view target) override;
    // Reported by the sim itself, which takes the cards: the item numbers on show, left to
    // right, and the card taken with the level it brings.
    void offer(const int (&cards)[3]);
    void pick(int no, int level);
    // The player's state, once a second of game time: hit points, live enemies, level.
    void sample(float hp, float hp_max, int enemies, int level);

    std::map<std::string, int, std::less<>> spawned;
    std::map<std::string, int, std::less<>> killed;
    int despawned = 0;
    int gems = 0;
    int hurts = 0;
    int hits = 0;
    std::map<int, double> damage;  // by weapon item number
    bool over = false;
    int over_mode = 0;
    int over_reward = 0;
    std::string last_clock;

private:
    // Starts a line: {"t":..,"ev":"..."; the caller adds fields and ends it.
    std::ostream* line(std::string_view ev);
    const engine::World& world_;
    std::ostream* out_;
    double t0_ = 0;
};

// JSON text of a string, quotes included.
std::string json_string(std::string_view s);
// Shortest decimal that reads back as the same float.
std::string json_number(float v);

}  // namespace sim
