/*
 * Scales a bat's hit points by how late in the night it spawns, on top of the shared creation
 * scaling.
 */
#include "game/enemies/bat_enemy_controller.h"

#include "game/core/global_tool_box.h"

namespace game {

void BatEnemyController::on_create() {
    EnemyControllerBase::on_create();
    if (GlobalToolBox::gameMode != 0) return;
    const GlobalToolBox* run = GlobalToolBox::globalToolBox;
    // Without a run the factor below is 1.
    const int time = run ? run->time : GlobalToolBox::kNightSeconds;
    Hp *= (static_cast<float>(GlobalToolBox::kNightSeconds - time) / 480.0f + 1.0f);
}

}  // namespace game
