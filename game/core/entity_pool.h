// game/core: copies of templates kept hidden for reuse. A battle at its height shows thousands
// of damage numbers a second and collects gems by the thousand at once; making and freeing
// each one costs far more than hiding it and showing it again. Lives on an entity of the
// screen (the canvas for damage numbers, the GlobalToolBox entity for gems), so the screen's
// end takes the parked copies with it.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/scene/world.h"

namespace game {

class EntityPool : public engine::Cloneable<EntityPool> {
public:
    // A hidden copy of `t` to show again, or null when there is none.
    engine::Entity* take(engine::TemplateRef t);
    // Hides `copy` (stopping its routines) and keeps it for the next take of `t`.
    void park(engine::Entity& copy, engine::TemplateRef t);
    std::size_t parked() const { return parked_.size(); }

    // The pool on `e`, added the first time it is asked for.
    static EntityPool& on(engine::Entity& e);

private:
    struct Parked {
        engine::EntityRef copy;
        engine::TemplateRef from;
    };
    std::vector<Parked> parked_;
};

}  // namespace game
