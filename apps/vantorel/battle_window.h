// apps/vantorel: the game in the desktop window, from the boot screen or any screen directly.
// The game runs on the desktop services: saved progress in the player's data directory,
// toasts, the ad stand-in, SDL sound when the build has it.
#pragma once

#include <string>

namespace battle {

struct BattleWindowOptions {
    std::string screen;  // "" = the boot screen, or FirstScene when a night is given
    // The night to play; -1 plays the next night of the saved progress. Another night than
    // the next one is played as a replay, so clearing it leaves "NightLevel" as it was.
    int night = -1;
    // A panel of the screen kept open alone every frame ("none": all closed); "" leaves the
    // panels to the game.
    std::string show;
    std::string renderer = "auto";
    std::string screenshot;
    long frames = 0;
    bool pace = true;
    bool report_frame_times = false;  // print frame time p50 and p99 on exit
    bool fixed_delta = false;         // every frame is 1/60 s of game (SdlOptions)
    // For the battle bench (bench/sdl/run --battle), as the simulator's switches of the same
    // names: the player's hit points never fall; every offer is answered by its leftmost card
    // through the sim's hand; no presentation effects (GameContext::effectsOff).
    bool invulnerable = false;
    bool auto_cards = false;
    bool effects_off = false;
    // Game seconds played headless, one fixed step at a time and nothing drawn, before the
    // window's first frame: the bench times a late crowd without waiting for it.
    double skip_seconds = 0;
    // The game's random seed; < 0: the clock's.
    double seed = -1;
    // The event log of the battles played (docs/simulator.md's lines), "" = none.
    std::string events_path;
    // Where every battle's replay goes (the last kReplaysKept kept); "" = <data dir>/replays.
    std::string replay_dir;
    // A replay to play in the window instead (nothing saved is read or written then).
    std::string replay_path;
};

inline constexpr int kReplaysKept = 20;

// Returns the process exit status: 1 without a display, 2 for bad content, an unknown screen or
// an unknown panel, a refused replay or an event log that cannot be written, 3 when the
// screenshot asked for could not be saved.
int run_battle_window(const BattleWindowOptions& options);

}  // namespace battle
