// apps/common: the options of a simulated run, which the sim's hand on the level-up offer
// reads too (the desktop's --auto-cards uses the hand with the defaults).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

enum class Steer { Idle, Circle, Flee, Bot };
// Which card of an open level-up offer the sim takes: the leftmost, any at random, or the
// greedy rule of card_policy.h.
enum class Pick { First, Random, Greedy };
// When the sim presses a level-up extra (re-roll, pick-two): never, while free uses are left,
// or also for the video that refills them.
enum class Extra { Never, Free, Ads };

struct Options {
    std::string screen = "FirstScene";
    // Saved "NightLevel" before the run: 0 in a fresh store when not given; with a data
    // directory, not given plays the night saved there.
    std::optional<int> night;
    std::uint64_t seed = 1;
    double seconds = 480.0;
    Steer steer = Steer::Idle;
    Pick pick = Pick::First;  // a run waits on every offer, so one card is always taken
    Extra reroll = Extra::Never;
    Extra pick_two = Extra::Never;
    bool suction = false;  // press the endless stage's global suction when it shows
    bool invulnerable = false;
    int cultivation = 0;       // saved "PlayerLevel" of the fresh store (0 = none)
    std::string talents_path;  // a talent file to equip from, as the game's own ("" = none)
    std::string events_path;   // "" = no event log
    std::string content_dir;   // "" = the build's content folder
    // "" = a fresh in-memory store; otherwise the game's data directory as the desktop keeps it
    // (preferences.json, data/), created when missing, its stray temporary files swept
    std::string data_dir;
    std::string record_path;   // "" = no replay written (docs/replay.md)
    // Frames a second of real time; 50 runs one fixed step per frame, so the steering rule
    // sees every step. Another rate shows what the frame rate changes (docs/replay.md).
    double frame_rate = 50;
    // A replay to play instead of the options above: its screen, seed, store and inputs.
    std::string replay_path;
};

}  // namespace sim
