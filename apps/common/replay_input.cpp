/*
 * Loads a recorded run, plays it into a World one frame at a time, and records frames in the same
 * form. A replay is first read, parsed and matched against the content folder. Then each frame
 * sets the World's Input and makes its presses in the order they are stored. The recorder gathers
 * the hand's presses between two calls and writes them with the Input captured at the second.
 */
#include "replay_input.h"

#include "engine/scene/entity.h"
#include "engine/ui/selectable.h"
#include "game/levelup/level_up_controller.h"
#include "game/replay/battle_replay.h"

namespace sim {

bool load_replay(const std::string& path, const std::string& content_dir,
                 engine::replay::Replay& out, std::string& error) {
    std::string bytes;
    if (!engine::replay::read_file(path, bytes)) {
        error = path + ": cannot be read";
        return false;
    }
    try {
        out = engine::replay::parse(bytes);
    } catch (const engine::replay::ReplayError& e) {
        error = path + ": " + e.what();
        return false;
    }
    // A hash of 0 stands for failure, and the error text is then whatever content_hash left. `out`
    // is already filled by now, so use it only when true is returned.
    const std::uint64_t hash = game::content_hash(content_dir, error);
    if (hash == 0) return false;
    const std::string why = game::refusal(out.header, hash);
    if (!why.empty()) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

bool play_frame(const engine::replay::Frame& f, engine::World& world, OfferHand& hand,
                std::string& error) {
    engine::replay::apply(f, world.input());
    engine::Entity* panel = world.find_with_tag("LevelUpPanel");
    auto* offer = panel ? panel->get<game::LevelUpController>() : nullptr;
    // The hand must be following this offer before the loop asks it to make recorded presses.
    if (offer) hand.follow(*offer);
    for (const engine::replay::InputEvent& e : f.events) {
        if (e.kind != engine::replay::InputEvent::Kind::Press) continue;
        engine::Entity* target = engine::replay::find_path(world, e.text);
        auto* button = target ? target->get<engine::Button>() : nullptr;
        // The hand gets the first try while an offer controller exists. A press it declines, or
        // one made without an offer, goes to the ordinary button, which must accept the pointer
        // before it is clicked.
        const bool pressed = button && ((offer && hand.press_recorded(*offer, *target)) ||
                                        (button->accepts_pointer() && button->click()));
        if (!pressed) {
            error =
                "the replay does not fit this build: no button takes the press at '" + e.text + "'";
            return false;
        }
    }
    return true;
}

FrameRecorder::FrameRecorder(OfferHand& hand) {
    // The callback holds `this`, so the recorder must stay at one address for as long as the hand
    // can report presses.
    hand.on_press(
        [this](const engine::Entity& e) { presses_.push_back(engine::replay::path_of(e)); });
}

void FrameRecorder::frame(engine::World& world, engine::RealSeconds delta) {
    if (writer_.is_open()) {
        writer_.add(engine::replay::capture(world.input(), delta, std::move(presses_)));
    }
    // Needed in both cases: a moved-from vector has no guaranteed content, and presses made while
    // no file is open must not pile up into a later recording.
    presses_.clear();
}

}  // namespace sim
