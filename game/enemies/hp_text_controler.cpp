#include "game/enemies/hp_text_controler.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_rect.h"

namespace game {

void HPTextControler::on_create() {
    rect_ = entity().get<engine::UiRect>();
    entity().set_local_scale(engine::Vec3{1.0f, 1.0f, 1.0f});
    world().destroy(entity(), engine::GameSeconds{ttl});
}

void HPTextControler::on_frame() {
    const engine::Vec2 up = entity().up();
    const float d = speed * world().delta();
    if (rect_) {
        // The canvas runs y down, the world y up.
        rect_->set_position(rect_->position() + engine::Vec2{up.x, -up.y} * d);
        return;
    }
    const engine::Vec3 p = entity().position();
    entity().set_position(engine::Vec3{p.xy() + up * d, p.z});
}

}  // namespace game
