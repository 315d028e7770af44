#include "game/levelup/level_up_controller.h"

#include <algorithm>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/global_tool_box.h"
#include "game/player/player_controller.h"

namespace game {

void LevelUpController::on_create() {
    levelUpList = SwordIntro.SwrodIntroduction;
    LevelUp();
    ShowAdText(0, std::to_string(reSelectNum));
    ShowAdText(1, std::to_string(selectTwoNum));
}

void LevelUpController::LevelUp() {}

void LevelUpController::ReSetNum() {}

void LevelUpController::GlobalSuctionADCallBack() {
    GlobalToolBox::expRangeBuff = 1000.0f;
    if (engine::Entity* e = world().find_with_tag("Player")) {
        if (auto* player = e->get<PlayerController>()) {
            player->isGlobalSuctionOn = true;
            // The heal card's effect; the player's own applier is not reachable from here.
            player->Hp = std::min(player->HpMax, player->Hp + 0.5f * player->HpMax);
            if (player->HP_UI && player->HpMax > 0.0f) {
                player->HP_UI->set_fill_amount(player->Hp / player->HpMax);
            }
        }
    }
    if (engine::Entity* panel = levelUpPanel.get()) panel->set_active(false);
    world().set_time_scale(1.0f);
}

void LevelUpController::ShowAdText(std::size_t i, std::string text) {
    if (i < adText.size() && adText[i]) adText[i]->set_text(std::move(text));
}

}  // namespace game
