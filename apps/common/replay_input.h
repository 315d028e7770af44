// apps/common: playing a replay's frames into a World, for the simulator and for the
// window (vantorel --replay): the recorded input into the engine's Input, then the recorded
// presses, the level-up offer's through the hand, which logs them as it did when it made them.
//
// Dependencies: engine/replay (the file), game/replay (its start, the content check), the
// hand (offer_hand.h).
// Limitations: a press that finds no button to take it stops the replay (the run would go
// on differently from the one recorded); a video the player watched on the desktop plays
// here as the test SDK's, closed at once.
#pragma once

#include <string>

#include "engine/replay/replay.h"
#include "engine/scene/world.h"
#include "offer_hand.h"

namespace sim {

// Reads the replay at `path` and checks it against the content of `content_dir`; false with
// `error` naming the file and the reason it is refused.
bool load_replay(const std::string& path, const std::string& content_dir,
                 engine::replay::Replay& out, std::string& error);

// One frame's input and presses, before the World's frame; false with `error` when a
// recorded press finds no button to take it.
bool play_frame(const engine::replay::Frame& f, engine::World& world, OfferHand& hand,
                std::string& error);

// Records a frame: the Input as filled, the hand's presses since the last frame.
class FrameRecorder {
public:
    // Hooks the hand, whose presses go into the next frame recorded.
    explicit FrameRecorder(OfferHand& hand);
    bool open(const std::string& path, const engine::replay::Header& header, std::string& error) {
        return writer_.open(path, header, error);
    }
    bool is_open() const { return writer_.is_open(); }
    void frame(engine::World& world, engine::RealSeconds delta);
    bool close() { return writer_.close(); }

private:
    engine::replay::Writer writer_;
    std::vector<std::string> presses_;
};

}  // namespace sim
