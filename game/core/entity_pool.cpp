/*
 * Parks hidden copies in one list, each with the template it came from, and searches that list
 * from the end when one is wanted.
 */
#include "game/core/entity_pool.h"

#include "engine/scene/entity.h"

namespace game {

engine::Entity* EntityPool::take(engine::TemplateRef t) {
    for (std::size_t i = parked_.size(); i-- > 0;) {
        if (!(parked_[i].from == t)) continue;
        engine::Entity* e = parked_[i].copy.get();
        // The last entry fills the gap; the backward search has already passed it, so none is
        // skipped.
        parked_[i] = parked_.back();
        parked_.pop_back();
        if (e) return e;  // one destroyed meanwhile is only dropped
    }
    return nullptr;
}

void EntityPool::park(engine::Entity& copy, engine::TemplateRef t) {
    copy.set_active(false);
    parked_.push_back(Parked{copy.ref(), t});
}

EntityPool& EntityPool::on(engine::Entity& e) {
    if (auto* pool = e.get<EntityPool>()) return *pool;
    return e.add<EntityPool>();
}

}  // namespace game
