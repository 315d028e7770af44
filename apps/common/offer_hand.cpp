/*
 * Plays an open level-up offer by pressing its buttons. play() loops within a frame: it logs the
 * cards on show, tries the extras, then takes a card, until the offer closes or a video has to be
 * waited for. follow() keeps the per-offer state across frames, and press_recorded() uses the same
 * state to log recorded presses in place of play(). Presses of both kinds go through press().
 */
#include "offer_hand.h"

#include <algorithm>

#include "ad_watch.h"
#include "card_policy.h"
#include "engine/scene/entity.h"
#include "event_log.h"
#include "game/levelup/level_up_controller.h"
#include "game/player/player_controller.h"

namespace sim {
namespace {

// Presses for videos that never paid, per offer, before the hand takes a card instead.
constexpr int kMaxAsks = 3;
// Presses in one frame; an offer needs at most a few (re-rolls, then two cards).
constexpr int kMaxActs = 64;

// The buttons sit in a fixed order: 0 re-roll, 1 pick-two, 2 suction. A panel with fewer of them
// gives null for the rest.
const engine::Ref<engine::Button>* extra_button(const game::LevelUpController& offer,
                                                std::size_t i) {
    return i < offer.AdActionButton.size() ? &offer.AdActionButton[i] : nullptr;
}

bool shown_and_pressable(const game::LevelUpController& offer, std::size_t i) {
    const auto* b = extra_button(offer, i);
    return b && *b && (*b)->accepts_pointer();
}

}  // namespace

OfferHand::OfferHand(const Options& options, EventLog& log, const AdWatch& ads)
    : options_(options), log_(log), ads_(ads), rng_(options.seed) {}

bool OfferHand::press(const engine::Ref<engine::Button>& b) {
    if (!b || !b->accepts_pointer()) return false;
    // Told after the check and before the click, so a button that would not take the press is not
    // reported.
    if (on_press_) on_press_(b->entity());
    return b->click();
}

void OfferHand::log_offer(const game::LevelUpController& offer) {
    // An offer can stand open for many passes and frames; the flag gives one line per set of
    // cards.
    if (logged_) return;
    const int cards[3] = {offer.card_no(0), offer.card_no(1), offer.card_no(2)};
    log_.offer(cards);
    logged_ = true;
}

void OfferHand::follow(const game::LevelUpController& offer) {
    if (!offer.is_open()) {
        left_open_ = false;
        return;
    }
    // Only a new offer starts the counts afresh. One still open after a wait for a video keeps its
    // count, or the limit on asking would never be reached.
    if (!left_open_) {  // an offer the hand has not seen yet
        logged_ = false;
        asked_ = 0;
    }
    left_open_ = true;
}

bool OfferHand::press_recorded(game::LevelUpController& offer, const engine::Entity& button) {
    auto is = [&button](const engine::Ref<engine::Button>& b) {
        return b && &b->entity() == &button;
    };
    for (std::size_t i = 0; i < 3; ++i) {
        if (!is(offer.skillButton[i])) continue;
        log_offer(offer);
        // Read before the press, which may close the offer or change its cards.
        const int no = offer.card_no(static_cast<int>(i));
        if (!press(offer.skillButton[i])) return false;
        ++picks_;
        log_.pick(no, std::max(0, offer.mySkills.level_of(no)));
        return true;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const auto* b = extra_button(offer, i);
        if (!b || !is(*b)) continue;
        log_offer(offer);
        // A reference, so the log gets the uses left after the press, while `free` below is
        // settled before it. With one use left, the press is free and is logged with what the
        // panel has left.
        int& uses = i == 0 ? offer.reSelectNum : offer.selectTwoNum;
        const bool free = i < 2 && uses > 0;
        if (!press(*b)) return false;
        if (i == 2) {
            log_.suction();
        } else {
            (log_.*(i == 0 ? &EventLog::reroll : &EventLog::pick_two))(uses, !free);
            // A re-roll that asks for a video leaves the flag alone: the cards have not been
            // replaced by that press.
            if (i == 0 && free) logged_ = false;  // new cards on show
        }
        return true;
    }
    return false;
}

void OfferHand::play(game::LevelUpController& offer) {
    follow(offer);
    if (!offer.is_open()) return;
    // take() does not say whether its press worked, so a card button that keeps refusing would
    // loop forever without this bound.
    for (int act = 0; act < kMaxActs && offer.is_open(); ++act) {
        if (ads_.showing()) return;  // the reward, if any, comes with the next frame
        std::vector<int> pressable;
        for (int i = 0; i < 3; ++i) {
            const auto& b = offer.skillButton[static_cast<std::size_t>(i)];
            if (b && b->accepts_pointer()) pressable.push_back(i);
        }
        log_offer(offer);
        bool wait = false;
        // The extras are tried only while this state is -1; otherwise the hand goes straight to
        // the cards. After a free extra the loop starts over, as the cards and buttons may have
        // changed.
        if (offer.select_two_state() == -1 && press_extra(offer, pressable, wait)) {
            if (wait) return;
            continue;
        }
        // Nothing can be pressed yet. The offer stays marked as open, so the next frame goes on
        // with the same counts.
        if (pressable.empty()) return;
        take(offer, pressable);
    }
    // Cleared as soon as a card closes the offer, so another one opened before the next frame is
    // still taken as new.
    left_open_ = offer.is_open();
}

bool OfferHand::press_extra(game::LevelUpController& offer, const std::vector<int>& pressable,
                            bool& wait) {
    const bool may_ask = asked_ < kMaxAsks;
    const game::PlayerController* player = game::PlayerController::palyer;
    // Suction comes first and has no free uses, so it falls under the limit on asking. Without a
    // player its state cannot be read, and it is passed over.
    if (options_.suction && may_ask && player && !player->isGlobalSuctionOn &&
        shown_and_pressable(offer, 2) && press(*extra_button(offer, 2))) {
        log_.suction();
        ++asked_;
        wait = true;
        return true;
    }
    auto try_extra = [&](Extra rule, std::size_t button, int& uses, bool wanted, auto logger) {
        if (rule == Extra::Never || !wanted || !shown_and_pressable(offer, button)) return false;
        const bool free = uses > 0;
        // Without free uses, a press needs the `ads` rule, a video on offer and room under the
        // limit. The `free` rule stops here.
        if (!free && !(rule == Extra::Ads && offer.isAdYes && may_ask)) return false;
        if (!press(*extra_button(offer, button))) return false;
        (log_.*logger)(uses, !free);
        if (!free) {
            ++asked_;
            wait = true;
        }
        return true;
    };
    if (try_extra(options_.reroll, 0, offer.reSelectNum, want_reroll(offer, pressable),
                  &EventLog::reroll)) {
        if (!wait) logged_ = false;  // a free re-roll put new cards on show
        return true;
    }
    return try_extra(options_.pick_two, 1, offer.selectTwoNum, want_pick_two(offer, pressable),
                     &EventLog::pick_two);
}

void OfferHand::take(game::LevelUpController& offer, const std::vector<int>& pressable) {
    // The first pressable card stands unless the random or the greedy rule replaces it. Only the
    // random rule draws from the generator.
    int i = pressable[0];
    if (options_.pick == Pick::Random) {
        i = pressable[std::uniform_int_distribution<std::size_t>(0, pressable.size() - 1)(rng_)];
    } else if (options_.pick == Pick::Greedy) {
        i = greedy_card(offer, pressable);
    }
    const int no = offer.card_no(i);
    if (!press(offer.skillButton[static_cast<std::size_t>(i)])) return;
    ++picks_;
    // The filler is handed over at level 0 and never kept.
    log_.pick(no, std::max(0, offer.mySkills.level_of(no)));
}

}  // namespace sim
