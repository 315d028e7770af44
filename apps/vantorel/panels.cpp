/*
 * Finds the panels of a loaded screen by walking the entity tree under each canvas of the UI
 * system and keeping the entities that carry the PanelRoot marker. Both showing one panel and
 * listing all screens rest on that walk, so an entity without the marker is invisible to them.
 * Listing builds its own headless game and loads the screens into it one after another.
 */
#include "panels.h"

#include "engine/headless/headless_services.h"
#include "engine/scene/entity.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/content/battle_content.h"
#include "game/core/run_statics.h"
#include "game/screens/battle_screens.h"
#include "game/screens/game_stack.h"
#include "game/screens/ui_kit.h"

namespace app {
namespace {

// Goes on below a panel it has found, so nested panels are listed too, each after its parent.
void collect(engine::Entity& e, std::vector<engine::Entity*>& out) {
    if (e.get<game::ui_kit::PanelRoot>()) out.push_back(&e);
    for (engine::Entity* c : e.children()) collect(*c, out);
}

}  // namespace

std::vector<engine::Entity*> panels_of(engine::World& world) {
    std::vector<engine::Entity*> out;
    if (auto* ui = world.system<engine::UiSystem>()) {
        for (engine::Canvas* c : ui->canvases()) collect(c->entity(), out);
    }
    return out;
}

bool show_only(engine::World& world, const std::string& name) {
    const std::vector<engine::Entity*> panels = panels_of(world);
    bool found = name == "none";
    // The name is looked up before anything is switched, which keeps a failed call free of
    // changes.
    for (engine::Entity* p : panels) found = found || p->name() == name;
    if (!found) return false;
    for (engine::Entity* p : panels) p->set_active(p->name() == name);
    return true;
}

bool list_screens(std::ostream& out, std::ostream& err) {
    engine::HeadlessServices services;
    game::reset_process_statics();
    game::GameStack stack(services.services(), nullptr, 1);
    std::string error;
    // Content is loaded before any output, so a failure leaves `out` empty.
    if (!game::register_screens(stack, game::default_content_dir(), error)) {
        err << "vantorel: " << error << "\n";
        return false;
    }
    engine::World& world = stack.world();
    for (const std::string& screen : world.screen_names()) {
        world.load_screen_now(screen);
        // What a screen opens on its first frame is listed too.
        world.frame(engine::RealSeconds{1.0f / 60.0f});
        out << screen;
        for (const engine::Entity* p : panels_of(world)) out << '\t' << p->name();
        out << '\n';
    }
    return true;
}

}  // namespace app
