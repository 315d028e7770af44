// engine/scene: generational handles to entities.
// A reference reads as empty from the moment its entity is destroyed ("that enemy no
// longer exists" is !ref), even while the entity's memory lives on to the end of the frame.
#pragma once

#include <cstdint>

namespace engine {

class Entity;

struct EntitySlot {
    Entity* entity = nullptr;
    std::uint32_t generation = 1;
};

class EntityRef {
public:
    EntityRef() = default;
    EntityRef(Entity* e);  // NOLINT: a raw entity converts to its handle
    EntityRef(Entity& e) : EntityRef(&e) {}  // NOLINT

    explicit operator bool() const { return get() != nullptr; }
    Entity* get() const {
        return slot_ && slot_->generation == generation_ ? slot_->entity : nullptr;
    }
    Entity* operator->() const { return get(); }
    Entity& operator*() const { return *get(); }
    void reset() { *this = EntityRef{}; }

    bool operator==(const EntityRef& o) const {
        return slot_ == o.slot_ && generation_ == o.generation_;
    }

private:
    EntitySlot* slot_ = nullptr;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
