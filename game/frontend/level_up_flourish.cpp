/*
 * Delays the level-up cards behind a short ring animation. on_show sets `left`, which acts as the
 * running flag; on_frame counts it down and paints the ring; Finish, reached from on_frame or
 * on_hide, undoes what on_show changed.
 */
#include "game/frontend/level_up_flourish.h"

#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/widgets.h"
#include "game/core/game_context.h"
#include "game/player/player_controller.h"

namespace game {
namespace {

constexpr engine::Color kRing{1.0f, 0.84f, 0.38f, 1.0f};
constexpr float kRingFrom = 0.6f;  // scale at the start
constexpr float kRingTo = 2.2f;    // and at the end

engine::SpriteRenderer* sprite_of(const engine::EntityRef& e) {
    engine::Entity* p = e.get();
    return p ? p->get<engine::SpriteRenderer>() : nullptr;
}

// `done` runs from 0 to 1: at 0.5 the scale is 0.6 + 1.6 * 0.5 = 1.4 and alpha is 1 - 0.25 = 0.75.
void paint_ring(const engine::EntityRef& ring, float done) {
    engine::Entity* e = ring.get();
    engine::SpriteRenderer* sr = sprite_of(ring);
    if (!e || !sr) return;
    const float s = kRingFrom + (kRingTo - kRingFrom) * done;
    e->set_local_scale(engine::Vec3{s, s, 1.0f});
    engine::Color c = kRing;
    c.a = 1.0f - done * done;
    sr->set_color(c);
}

}  // namespace

void LevelUpFlourish::on_show() {
    const GameContext& context = GameContext::of(world());
    if (context.cardsAtOnce || context.effectsOff) return;
    const PlayerController* player = PlayerController::palyer;
    const int level = player ? player->playerLevel : 0;
    // shownLevel starts at 0, so a panel opened at level 0 plays no ring.
    if (level <= shownLevel) return;
    shownLevel = level;
    left = kSeconds;
    if (engine::Entity* c = cards.get()) c->set_active(false);
    if (auto* dim = entity().get<engine::Image>()) {
        backdrop = dim->color();
        engine::Color clear = backdrop;
        clear.a = 0.0f;
        dim->set_color(clear);
    }
    if (engine::SpriteRenderer* sr = sprite_of(ring)) sr->set_visible(true);
    paint_ring(ring, 0.0f);
}

void LevelUpFlourish::on_hide() {
    // Closing mid-ring must restore the backdrop, or the next on_show would save the clear colour
    // as the one to return to.
    if (Running()) Finish();
}

void LevelUpFlourish::on_frame() {
    if (!Running()) return;
    left -= world().real_delta().value;
    if (left > 0.0f) {
        paint_ring(ring, 1.0f - left / kSeconds);
        return;
    }
    Finish();
}

void LevelUpFlourish::Finish() {
    left = 0.0f;
    if (auto* dim = entity().get<engine::Image>()) dim->set_color(backdrop);
    if (engine::SpriteRenderer* sr = sprite_of(ring)) sr->set_visible(false);
    if (engine::Entity* c = cards.get()) c->set_active(true);
}

}  // namespace game
