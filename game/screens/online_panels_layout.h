// game/screens: the main screen's panels that talk to the game server: the two leaderboards
// and the upgrade notice.
//
// Purpose: build_ranking_panel makes a hidden leaderboard panel: the title, two pairs of
// columns (names and values: ranks 1-20, and 21-40 behind a page button, since a pair needs
// the card's width at a readable size), 刷新 (fetch) and 返回 (`on_back`). The upgrade notice
// is a popup that a press outside closes.
// Dependencies: the online panels' controllers, the front end's popup, ui_kit.
#pragma once

#include <functional>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"

namespace game {

enum class Board { Night, Boss };

engine::Entity& build_ranking_panel(engine::World& w, engine::Entity& canvas, Board board,
                                    std::function<void()> on_back);
engine::Entity& build_upgrade_notice(engine::World& w, engine::Entity& canvas);

}  // namespace game
