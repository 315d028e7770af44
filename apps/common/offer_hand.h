// apps/common: the sim's hand on the level-up panel. On every frame an offer stands
// open it presses what the run options ask for, as a player's taps would, through the panel's
// own buttons: the global suction ("全局吸取"), a re-roll ("换一批"), a pick-two ("选两个"),
// then the card or cards the --pick rule chooses; each press goes to the event log.
//
// When: suction whenever its button shows and suction is not on yet (always a video); a
// re-roll when no card on show is worth taking but the pool holds one (card_policy.h); a
// pick-two when two cards on show are worth taking. `free` presses only while free uses
// are left, `ads` also asks for the video that refills them, once it is on offer.
// Dependencies: the level-up offer (game/levelup), the player (game/player), AdWatch (is a
// video playing), the card rule.
// Limitations: a press that asks for a video waits a frame for it, and after three such
// presses in one offer without a reward it gives up and takes a card, so an SDK that never
// delivers cannot hold a run up.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "run_options.h"

namespace engine {
class Button;
class Entity;
template <typename T>
class Ref;
}  // namespace engine

namespace game {
class LevelUpController;
}

namespace sim {

class AdWatch;
class EventLog;

class OfferHand {
public:
    OfferHand(const Options& options, EventLog& log, const AdWatch& ads);

    // Acts on the offer, if it is open, until it closes or waits for a video.
    void play(game::LevelUpController& offer);
    int picks() const { return picks_; }

    // Told of every button it presses, before the press (a replay records them).
    void on_press(std::function<void(const engine::Entity&)> f) { on_press_ = std::move(f); }

    // Playing a replay: follow() on every frame instead of play(), and press_recorded() for
    // each recorded press of the offer's buttons, which presses and logs as play() did.
    void follow(const game::LevelUpController& offer);
    // False when `button` is none of the offer's buttons or would not take the press.
    bool press_recorded(game::LevelUpController& offer, const engine::Entity& button);

private:
    bool press(const engine::Ref<engine::Button>& b);
    void log_offer(const game::LevelUpController& offer);
    // True when it pressed one; `wait` set when the press asked for a video.
    bool press_extra(game::LevelUpController& offer, const std::vector<int>& pressable, bool& wait);
    void take(game::LevelUpController& offer, const std::vector<int>& pressable);

    const Options& options_;
    EventLog& log_;
    const AdWatch& ads_;
    std::function<void(const engine::Entity&)> on_press_;
    // Its own generator, so the card rule leaves the game's draws as they are.
    std::mt19937_64 rng_;
    int picks_ = 0;
    bool left_open_ = false;  // the last play() left this offer open (a video to wait for)
    bool logged_ = false;     // the cards on show are in the log
    int asked_ = 0;           // presses of this offer that asked for a video
};

}  // namespace sim
