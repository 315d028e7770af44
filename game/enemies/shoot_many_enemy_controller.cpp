/*
 * Fires rings of bullets from an endless routine and, in mode 0, scales the shooter's hit points
 * with the same night factor as the single shooter.
 */
#include "game/enemies/shoot_many_enemy_controller.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/global_tool_box.h"
#include "game/enemies/bullet_controller.h"
#include "game/enemies/shoot_enemy_controller.h"

namespace game {

void ShootManyEnemyController::on_create() {
    EnemyControllerBase::on_create();
    // Started ahead of the mode check, so the rings are fired whatever the stage.
    start(Shoot(interval));
    if (GlobalToolBox::gameMode != 0) return;
    const GlobalToolBox* run = GlobalToolBox::globalToolBox;
    Hp *= shooter_night_factor(run ? run->time : GlobalToolBox::kNightSeconds);
}

engine::Routine ShootManyEnemyController::Shoot(float t) {
    while (true) {
        co_await engine::wait(engine::GameSeconds(t));
        if (!bullet) continue;
        const engine::Vec3 at = entity().position();
        for (int k = 0; k < 6; ++k) {
            engine::Entity& b = world().instantiate(bullet, at, 0.0f);
            b.set_local_scale(engine::Vec3{2.0f, 2.0f, 0.0f});
            if (auto* bc = b.get<BulletController>()) {
                // Steps of 60 degrees fill the circle: k = 0 is straight up, k = 3 is 180 degrees,
                // straight down.
                bc->SetDir(engine::rotate(engine::Vec2{0.0f, 1.0f}, 60.0f * static_cast<float>(k)));
            }
        }
    }
}

}  // namespace game
