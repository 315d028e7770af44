/*
 * Scales a shooter's hit points by how much of the night has passed and runs the endless routine
 * that fires its aimed bullets.
 */
#include "game/enemies/shoot_enemy_controller.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/global_tool_box.h"
#include "game/enemies/bullet_controller.h"

namespace game {

// With 240 seconds gone the factor is 240 / 480 * 3 = 1.5.
float shooter_night_factor(int time_left) {
    return static_cast<float>(GlobalToolBox::kNightSeconds - time_left) / 480.0f * 3.0f;
}

void ShootEnemyController::on_create() {
    EnemyControllerBase::on_create();
    start(Shoot(interval));
    if (GlobalToolBox::gameMode != 0) return;
    const GlobalToolBox* run = GlobalToolBox::globalToolBox;
    Hp *= shooter_night_factor(run ? run->time : GlobalToolBox::kNightSeconds);
}

engine::Routine ShootEnemyController::Shoot(float t) {
    while (true) {
        co_await engine::wait(engine::GameSeconds(t));
        // The wait comes first in the loop, so a missing template skips this volley without
        // spinning.
        if (!bullet) continue;
        const engine::Vec2 from = entity().position().xy();
        engine::Entity& b = world().instantiate(bullet, engine::Vec3{from, 0.0f}, 0.0f);
        if (auto* bc = b.get<BulletController>()) {
            bc->SetDir((GlobalToolBox::playerPosition - from).normalized());
        }
    }
}

}  // namespace game
