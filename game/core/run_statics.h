// game/core: the two resets of the static run state. Every process (app, simulator, bench,
// test fixture) starts with reset_process_statics(); every battle screen's GlobalToolBox runs
// reset_run_statics() before its first frame, so a buff of one run never reaches the next.
// Statics not listed here either belong to one behaviour and clear themselves with it
// (GlobalToolBox::globalToolBox, PlayerController::palyer, GameUIController::gameUIController)
// or are only ever written by the main menu (gameMode, whichNight: process reset only).
#pragma once

namespace engine {
class Preferences;
}

namespace game {

// The highest night a battle plays. Saved values beyond it (a corrupt or edited file) would
// overflow the rewards and the enemies' hit points; below 0 the spawn intervals turn negative.
inline constexpr int kMaxNightLevel = 400;

// The values before any battle screen has run: stage, night offset, display settings, kill
// counter, player position, visible half-width, the buff values, and twelve empty talent slots.
void reset_process_statics();

// What every battle screen sets when its run starts: the buff values back to neutral, the
// display settings copied from saved progress, the kill counter at 0.
void reset_run_statics(const engine::Preferences& prefs);

// The night a battle plays: saved "NightLevel" + whichNight, kept within [0, kMaxNightLevel].
int battle_night_level(const engine::Preferences& prefs, int whichNight);

}  // namespace game
