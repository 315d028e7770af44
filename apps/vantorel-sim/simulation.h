// apps/vantorel-sim: a battle screen run headless as fast as the machine allows, steered by a
// rule or the autoplay bot through the engine's joystick input, with an optional event log.
//
// Purpose: balance work and regression hunting. The same options and seed give the same run.
// Dependencies: the game (screens, content), the headless backend (fakes, in-memory saved
// progress: every run starts from a fresh store with only "NightLevel" and, when asked,
// "PlayerLevel" set).
// Limitations: only the screens the game registers can be run; the bot plays like a careful
// player, not a good one; nothing is drawn. Level-up cards are taken by a rule, never the
// re-roll or pick-two.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace sim {

enum class Steer { Idle, Circle, Flee, Bot };
// Which card of an open level-up offer the sim takes: the leftmost, any at random, or the
// greedy rule of card_policy.h.
enum class Pick { First, Random, Greedy };

struct Options {
    std::string screen = "FirstScene";
    int night = 0;
    std::uint64_t seed = 1;
    double seconds = 480.0;
    Steer steer = Steer::Idle;
    Pick pick = Pick::First;  // a run waits on every offer, so one card is always taken
    bool invulnerable = false;
    int cultivation = 0;      // saved "PlayerLevel" of the fresh store (0 = none)
    std::string events_path;  // "" = no event log
    std::string content_dir;  // "" = the build's content folder
};

struct Summary {
    std::string screen;
    int night = 0;
    double game_seconds = 0;
    double wall_seconds = 0;
    std::map<std::string, int, std::less<>> spawned;
    std::map<std::string, int, std::less<>> killed;
    int despawned = 0;
    int gems = 0;
    int picks = 0;
    int level = 0;
    float hp = 0;
    float hp_max = 0;
    std::map<int, double> damage;  // weapon hits by item number
    // "daybreak", "died", "time limit"
    std::string ended;
    int reward = 0;
};

// Runs one battle. False with `error` when the content is bad, the screen unknown or the
// event file cannot be written.
bool run(const Options& options, Summary& summary, std::string& error);

void print(const Summary& s, std::ostream& out);

}  // namespace sim
