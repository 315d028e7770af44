#include "engine/scene/behaviour.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"

namespace engine {

BlockPool& scene_blocks() {
    static BlockPool* pool = new BlockPool;
    return *pool;
}

void Behaviour::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!entity_ || entity_->is_prototype() || entity_->destroyed() || !created_) return;
    if (!entity_->active()) return;
    if (on && !shown_) {
        shown_ = true;
        on_show();
    } else if (!on && shown_) {
        shown_ = false;
        on_hide();
    }
}

RoutineHandle Behaviour::start(Routine r) {
    // Like a hidden entity, a prototype or a destroyed one runs nothing: the routine
    // would otherwise outlive the moment that stops it.
    if (!entity_ || entity_->is_prototype() || entity_->destroyed() || !entity_->active()) {
        return {};
    }
    return world().scheduler().start(std::move(r), routines_);
}

void Behaviour::stop(RoutineHandle h) {
    if (entity_ && !entity_->is_prototype()) world().scheduler().stop(h);
}

void Behaviour::stop_all_routines() {
    if (entity_ && !entity_->is_prototype()) world().scheduler().stop_all(routines_);
}

bool Behaviour::is_running(RoutineHandle h) const {
    return entity_ && !entity_->is_prototype() && world().scheduler().is_running(h);
}

}  // namespace engine
