/*
 * Works out stage damage and flies a bullet until it meets the player's body box or its timer
 * ends. Creation fixes the damage and starts the timer, each step moves the bullet, and a hit
 * passes the stored damage on.
 */
#include "game/enemies/bullet_controller.h"

#include <cmath>

#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/overlap.h"
#include "engine/scene/world.h"
#include "game/core/global_tool_box.h"
#include "game/enemies/enemy_motion.h"
#include "game/player/player_controller.h"

namespace game {

float stage_hit(float template_hit) {
    switch (GlobalToolBox::gameMode) {
        case 0: {
            // At nightLevel 2 a template hit of 35 becomes 35 x 1.44 = 50.4; without a run it
            // stays 35.
            const GlobalToolBox* run = GlobalToolBox::globalToolBox;
            const int n = run ? run->nightLevel : 0;
            return template_hit * std::pow(1.2f, static_cast<float>(n));
        }
        case 1:
        case 2:
            // The template value drops out here: a base maximum of 200 gives 20.
            if (PlayerController::palyer) return PlayerController::palyer->HpMaxOriginal / 10.0f;
            return template_hit;
        default:
            return template_hit;
    }
}

void BulletController::on_create() {
    hit = stage_hit(hit);
    apply_palette(world(), entity().get<engine::SpriteRenderer>());
    start(DelayDestory(3.0f));
}

void BulletController::on_step() {
    const engine::Vec3 p = entity().position();
    // With a unit direction, 4 units per second for 3 seconds reaches about 12 units.
    const engine::Vec2 next = p.xy() + 飞行方向 * 飞行速度 * world().step_delta().value;
    entity().set_position(engine::Vec3{next, p.z});
}

void BulletController::on_overlap(const engine::Overlap& o) {
    if (o.other.tag() != "Player" || o.other_kind != engine::ShapeKind::Box) return;
    if (auto* player = o.other.get<PlayerController>()) player->GetHurt(hit);
    world().destroy(entity());
}

engine::Routine BulletController::DelayDestory(float t) {
    co_await engine::wait(engine::GameSeconds(t));
    world().destroy(entity());
}

}  // namespace game
