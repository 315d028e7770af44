/*
 * Turns a back press into a pause toggle on the GameUIController of the same entity.
 */
#include "game/screens/back_key_pause.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/frontend/game_ui_controller.h"

namespace game {

void BackKeyPause::on_frame() {
    if (!world().input().back_pressed()) return;
    GameUIController* ui = entity().get<GameUIController>();
    if (!ui) return;
    engine::Entity* panel = ui->pausePanel.get();
    // Tested before the clock, so an open panel continues the game whatever the time scale.
    if (panel && panel->active_self()) {
        ui->ContinueGame();
    } else if (world().time_scale() > 0.0f) {
        ui->PauseGame();
    }
}

}  // namespace game
