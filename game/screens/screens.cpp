#include "game/screens/game_stack.h"

namespace game {

void register_screens(GameStack&) {}

}  // namespace game
