// game/enemies: the damage numbers alive on one canvas. Hits on the same enemy within
// kMergeWindow of its number's first hit add to that number (it grows and pops, and its life
// starts again) instead of stacking a new one over it; at most kMaxAlive are shown, and past
// that the oldest gives its entity to the newest. A vanished number is parked in the canvas's
// EntityPool, so once the pool has grown to the cap a steady battle makes no new entity.
//
// Why 60: with merging a number stands for one enemy's last 0.4 s, and a late night keeps
// about as many enemies on screen under fire. Sixty numbers of the 44 px font cover about a
// sixth of the 1080 x 1920 canvas; more would bury the enemies they label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/scene/world.h"

namespace game {

class DamageNumbers : public engine::Cloneable<DamageNumbers> {
public:
    static constexpr std::size_t kMaxAlive = 60;
    static constexpr double kMergeWindow = 0.4;  // game seconds from a number's first hit

    // Shows `h` at `at` (reference-canvas pixels) as a copy of `hit_text`, or adds it to the
    // number `target` got within the window. An empty target never merges.
    void show(engine::TemplateRef hit_text, engine::EntityRef target, engine::Vec2 at, float h);

    // The numbers on screen now, oldest first.
    std::size_t alive() const;

    // The board on `canvas`, added the first time it is asked for.
    static DamageNumbers& on(engine::Entity& canvas);

    // A number on this canvas was hidden or destroyed: the next show forgets what vanished.
    void number_hidden() { stale_ = true; }

    // `number`, one of this board's, starts a life of `ttl` game seconds: the board hides it
    // in the step a routine's wait begun now would end. False for a number it does not hold.
    bool time_vanish(const engine::Entity& number, float ttl);

private:
    struct Shown {
        engine::EntityRef number;
        engine::EntityRef target;
        engine::TemplateRef from;
        double first = 0.0;  // game time of the first hit
        double sum = 0.0;
        std::int64_t due = kNotTimed;  // the step it vanishes in
        std::uint64_t order = 0;       // when its life began, among this board's numbers
    };
    static constexpr std::int64_t kNotTimed = INT64_MAX;

    void on_create() override;
    void on_step() override;
    void prune();
    engine::Entity& fresh(engine::TemplateRef hit_text);

    std::vector<Shown> shown_;  // oldest first
    // Set while shown_ may hold a vanished number. Every hit shows a number, and walking
    // the sixty to find none gone read as many cold entities a hit.
    bool stale_ = false;
    // A routine each to hide the numbers started one between every two hits, and so kept
    // a step's kills from sharing anything that waits on the start order.
    std::int64_t next_due_ = kNotTimed;
    std::uint64_t lives_ = 0;
    std::vector<std::size_t> due_;  // this step's vanishing, by when their lives began
};

}  // namespace game
