#include "game/enemies/hp_text_controler.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_rect.h"
#include "game/core/entity_pool.h"

namespace game {

void HPTextControler::on_create() {
    rect_ = entity().get<engine::UiRect>();
}

// Every showing starts a full life; a routine ends with the hiding, so none is left over.
void HPTextControler::on_show() {
    entity().set_local_scale(engine::Vec3{1.0f, 1.0f, 1.0f});
    // Nothing turns a number while it rises: its direction is read once per showing.
    up_ = entity().up();
    start(Vanish());
}

engine::Routine HPTextControler::Vanish() {
    co_await engine::wait(engine::GameSeconds(ttl));
    engine::Entity* canvas = entity().parent();
    EntityPool* pool = canvas && from_ ? canvas->get<EntityPool>() : nullptr;
    if (pool) {
        pool->park(entity(), from_);
    } else {
        world().destroy(entity());
    }
}

void HPTextControler::on_frame() {
    const engine::Vec2 up = up_;
    const float d = speed * world().frame_delta().value;
    if (rect_) {
        // The canvas runs y down, the world y up.
        rect_->set_position(rect_->position() + engine::Vec2{up.x, -up.y} * d);
        return;
    }
    const engine::Vec3 p = entity().position();
    entity().set_position(engine::Vec3{p.xy() + up * d, p.z});
}

}  // namespace game
