#include "game/content/battle_content.h"
#include "game/screens/first_scene.h"
#include "game/screens/game_stack.h"

namespace game {

bool register_screens(GameStack& stack, const std::string& content_dir, std::string& error) {
    auto content = load_battle_content(content_dir, error);
    if (!content) return false;
    engine::World& world = stack.world();
    BattleTemplates templates = install_battle_templates(world, *content);
    world.register_screen(kFirstScene, [c = *content, templates](engine::World& w) {
        build_first_scene(w, c, templates);
    });
    return true;
}

void register_screens(GameStack& stack) {
    std::string error;
    if (!register_screens(stack, default_content_dir(), error)) stack.context().log().error(error);
}

}  // namespace game
