// apps/common: what a simulated run reports - counts for the summary and, when asked,
// one JSON object per event (JSON Lines), with t in seconds of game time since the run began.
// The line format is documented in docs/simulator.md and kept stable for the balance tools.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/scene/world.h"
#include "game/core/run_events.h"
#include "game/core/talent_data.h"

namespace sim {

class EventLog final : public game::RunEvents {
public:
    // `lines` may be null: then only the counts are kept.
    EventLog(const engine::World& world, std::ostream* lines) : world_(world), out_(lines) {}

    // Game time counts from here.
    void begin() { t0_ = world_.game_time(); }
    // What every logged battle does once its screen is loaded, before the first frame: begin,
    // then a `talent` line per equipped talent. The equipped talents' grades, by weapon.
    std::map<int, int> begin_run();
    double start() const { return t0_; }
    const engine::World& world() const { return world_; }

    void spawn(std::string_view kind, engine::Vec2 at, float hp, float speed) override;
    void kill(std::string_view kind) override;
    void despawn(std::string_view kind) override;
    void gem() override;
    void levelup(int level) override;
    void hurt(float h, float hp_after) override;
    void clock(std::string_view text) override;
    void gameover(const game::GameOverReport& r) override;
    void hit(int weapon, float damage, std::string_view target) override;
    // Reported by the sim itself, which takes the cards: the item numbers on show, left to
    // right, and the card taken with the level it brings.
    void offer(const int (&cards)[3]);
    void pick(int no, int level);
    // The level-up offer's extras as the sim presses them: uses left after the press, and
    // whether the press asked for a video because none were left.
    void reroll(int left, bool ad);
    void pick_two(int left, bool ad);
    void suction();
    // A video closed: the broker's ad number and whether it was watched to the end.
    void ad(int no, bool rewarded);
    // An equipped talent the run begins with, logged at t = 0 before the first frame.
    void talent(const game::TalentData& t);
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
    std::int64_t over_boss_damage = 0;
    int over_endless_minutes = 0;
    int rerolls = 0;
    int pick_twos = 0;
    int suctions = 0;
    int ads = 0;  // videos closed
    std::string last_clock;

private:
    // Starts a line: {"t":..,"ev":"..."; the caller adds fields and ends it.
    std::ostream* line(std::string_view ev);
    const engine::World& world_;
    std::ostream* out_;
    double t0_ = 0;
};

// The `sample` lines: once a second of game time from the log's start, the player's hit
// points and level and the live enemies. tick() runs before every frame.
class SampleClock {
public:
    void tick(EventLog& log);

private:
    double next_ = 0;
};

// The event log's file. Writes go straight to the descriptor through a buffer, and the first
// failure is kept with its reason (a full disk, say), which std::ofstream would turn into a
// bare failed state; after it, output is dropped.
class EventFile {
public:
    EventFile() : out_(&buffer_) {}
    EventFile(const EventFile&) = delete;
    EventFile& operator=(const EventFile&) = delete;
    ~EventFile() { (void)close(); }

    // Creates or empties the file; false with `error` naming the file and the reason.
    bool open(const std::string& path, std::string& error);
    bool is_open() const { return buffer_.fd >= 0; }
    std::ostream& stream() { return out_; }
    // The first write that failed, if any.
    std::error_code error() const { return buffer_.error; }
    // Writes out what is buffered and closes; the first error of the file's life, if any.
    std::error_code close();

private:
    struct Buffer final : std::streambuf {
        Buffer() { setp(data, data + sizeof data); }
        int_type overflow(int_type c) override;
        int sync() override { return drain() ? 0 : -1; }
        bool drain();

        int fd = -1;
        std::error_code error;
        char data[64 * 1024];
    };
    Buffer buffer_;
    std::ostream out_;
};

// JSON text of a string, quotes included.
std::string json_string(std::string_view s);
// Shortest decimal that reads back as the same float.
std::string json_number(float v);

}  // namespace sim
