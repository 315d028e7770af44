// apps/vantorel: the panels of a built screen (each root ui_kit::panel marks), for showing one
// alone in a screenshot and for listing what there is to show.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace app {

// The panel roots under the shown canvases, hidden ones included, in tree order.
std::vector<engine::Entity*> panels_of(engine::World& world);

// Opens the panel named `name` and closes every other one; "none" closes them all. False,
// with nothing changed, when the screen has no panel of that name.
bool show_only(engine::World& world, const std::string& name);

// Builds every registered screen headless and prints one line each: its name, then its
// panels' names, separated by tabs. False when the content cannot be loaded.
bool list_screens(std::ostream& out, std::ostream& err);

}  // namespace app
