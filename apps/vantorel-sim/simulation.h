// apps/vantorel-sim: a battle screen run headless as fast as the machine allows, steered by a
// rule or the autoplay bot through the engine's joystick input, with an optional event log.
//
// Purpose: balance work and regression hunting. The same options and seed give the same run.
// Dependencies: the game (screens, content), the headless backend (fakes, in-memory saved
// progress: every run starts from a fresh store with only "NightLevel" and, when asked,
// "PlayerLevel" and the talent file set; or, with a data directory, the files the desktop game
// keeps there, read and written as the game does).
// Limitations: only the screens the game registers can be run; the bot plays like a careful
// player, not a good one; nothing is drawn. Level-up cards are taken by a rule; the offer's
// extras only when the options ask (offer_hand.h), their videos watched to the end at once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "run_options.h"

namespace sim {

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
    int rerolls = 0;
    int pick_twos = 0;
    int suctions = 0;
    int ads = 0;  // videos watched (closed)
    int level = 0;
    float hp = 0;
    float hp_max = 0;
    std::map<int, double> damage;  // weapon hits by item number
    // "daybreak" (a night's end), "time up" (the boss stage's end), "died", "time limit"
    std::string ended;
    int mode = 0;  // of the game over: 0 night, 1 endless, 2 boss
    int reward = 0;
    std::int64_t boss_damage = 0;
    int endless_minutes = 0;
    bool extras = false;  // the options pressed the offer's extras: the summary tells them
    // The equipped talents the run began with (level >= 0), by weapon: their grade.
    std::map<int, int> talents;
    // Playing a replay: its frames, and whether the file was cut short (then the run played
    // only to the cut).
    std::uint64_t replay_frames = 0;
    bool replay_cut_short = false;
};

// Runs one battle. False with `error` when the content is bad, the screen unknown, the talent
// file missing or refused in any piece, the event or replay file cannot be written, or the
// replay asked for is refused (damaged, another format version, other content) or does not
// fit the run (a recorded press finds no button to take it).
bool run(const Options& options, Summary& summary, std::string& error);

// The game mode a screen plays: 1 EndlessScene, 2 BossScene, 0 any other (the night battle).
int mode_of(const std::string& screen);

void print(const Summary& s, std::ostream& out);

}  // namespace sim
