#include <cstddef>

#include "game/content/battle_content.h"
#include "game/core/global_tool_box.h"
#include "game/core/saved_values.h"
#include "game/enemies/enemy_templates.h"
#include "game/frontend/test_scene.h"
#include "game/meta/talent_file.h"
#include "game/screens/battle_screens.h"
#include "game/screens/game_stack.h"
#include "game/screens/main_screen.h"

namespace game {

bool register_screens(GameStack& stack, const std::string& content_dir, std::string& error) {
    auto content = load_battle_content(content_dir, error);
    if (!content) return false;
    // The authored slots are the equipped talents of a process whose talent file has not
    // been read (yet); written into the one list in place, never swapped for another.
    auto& slots = GlobalToolBox::talentInventory.talentDatas;
    const auto& authored = content->weapons.talentInventory.talentDatas;
    for (std::size_t i = 0; i < slots.size() && i < authored.size(); ++i) slots[i] = authored[i];
    // Read here once per process, so a screen opened directly (the apps' --screen, the
    // simulator) plays with them too; the boot screen's own read then finds it done.
    load_talent_file_once(stack.context().services().files, stack.context().log());
    // Once per process too: a bad saved value is named once, not at each read.
    check_saved_values(stack.context().preferences(), stack.context().log());
    engine::World& world = stack.world();
    BattleTemplates templates = install_battle_templates(world, *content);
    world.register_screen(kBootScene, [texts = content->texts](engine::World& w) {
        build_boot_screen(w, texts);
    });
    world.register_screen(kMainScene, [c = *content](engine::World& w) { build_main_screen(w, c); });
    for (const char* name : {kFirstScene, kBossScene, kEndlessScene}) {
        world.register_screen(name,
                              [stage = stage_of(name), c = *content, templates](engine::World& w) {
                                  build_battle(w, stage, c, templates);
                              });
    }
    return true;
}

void register_screens(GameStack& stack) {
    std::string error;
    if (!register_screens(stack, default_content_dir(), error)) stack.context().log().error(error);
}

}  // namespace game
