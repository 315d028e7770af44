/*
 * Keeps an entity's place in the tree, its active state and its transform in step. Poses are
 * stored relative to the parent, and world values are worked out on demand by walking up the
 * parents. Both set_active and set_parent end in refresh_active for live entities, which carries a
 * change down the tree and runs the show and hide hooks. Prototypes take the same calls but run no
 * hooks and stay out of the World's tag index.
 */
#include "engine/scene/entity.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/world.h"

namespace engine {

Entity::Entity(World& world, std::uint64_t id, std::string_view name, bool prototype)
    : world_(&world), prototype_(prototype), id_(id), name_(name) {}

Entity::~Entity() = default;

void Entity::clear_for_reuse() {
    behaviours_.clear();
    children_.clear();
    child_keys_.clear();
    child_holes_ = 0;
    next_child_key_ = 0;
}

// Leaves the behaviours and child lists alone, so clear_for_reuse must have emptied them first;
// world_ and prototype_ also keep their values.
void Entity::reuse(std::uint64_t id, std::string_view name) {
    local_ = Pose{};
    parent_ = nullptr;
    layer_ = 0;
    active_self_ = true;
    active_ = true;
    destroyed_ = false;
    tag_indexed_ = false;
    live_index_ = 0xFFFFFFFFu;
    child_key_ = 0;
    child_place_ = 0;
    tag_index_ = 0xFFFFFFFFu;
    id_ = id;
    slot_ = nullptr;
    name_.assign(name);
    tag_.clear();
}

void Entity::set_tag(std::string tag) {
    if (tag == tag_) return;
    if (prototype_ || destroyed_) {
        tag_ = std::move(tag);
        return;
    }
    // Unindexed while tag_ still holds the old tag, and indexed again only once it holds the new
    // one.
    world_->unindex_tag(*this);
    tag_ = std::move(tag);
    world_->index_tag(*this);
}

void Entity::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    if (prototype_) {
        active_ = on && (!parent_ || parent_->active_);
        return;
    }
    if (destroyed_) return;
    refresh_active(!parent_ || parent_->active_);
}

void Entity::refresh_active(bool parent_active) {
    bool now = parent_active && active_self_;
    // A child switched off by its own flag stops the walk here: its state was false and stays
    // false, so nothing below it changes.
    if (now == active_) return;
    active_ = now;
    // Callbacks may create or destroy entities; walk by index and re-check.
    for (std::size_t i = 0; i < behaviours_.size() && !destroyed_; ++i) {
        Behaviour& b = *behaviours_[i];
        if (!b.created_) continue;
        if (!now && b.shown_) {
            // Set before the hook runs, so a hook that toggles the entity again does not hide this
            // behaviour twice.
            b.shown_ = false;
            b.on_hide();
            b.stop_all_routines();
        } else if (now && !b.shown_ && b.enabled_ && active_) {
            // active_ is tested as well as now because an earlier on_show may have switched the
            // entity off again.
            b.shown_ = true;
            b.on_show();
        }
    }
    if (destroyed_) return;
    // A copy, since hooks run below may add, drop or close up children_. The parent test then
    // skips a child that was moved away meanwhile.
    std::vector<Entity*> kids = children_;
    for (Entity* c : kids) {
        if (c && c->parent_ == this && !c->destroyed_) c->refresh_active(active_);
    }
}

Pose Entity::pose() const {
    if (!parent_) return local_;
    return compose(parent_->pose(), local_);
}

namespace {

// Unturned, unmirrored and unscaled: the frame only offsets its children.
bool plain(const Pose& p) {
    // Exact comparison: a rotation of 360 counts as turned and merely takes the slower path.
    return p.rotation == 0.0f && !p.mirrored && p.scale.x == 1.0f && p.scale.y == 1.0f &&
           p.scale.z == 1.0f;
}

}  // namespace

// Most parents are plain containers: walk up adding offsets, composing only when needed.
Vec3 Entity::position() const {
    Vec3 p = local_.position;
    for (const Entity* a = parent_; a; a = a->parent_) {
        // An offset under a turned or scaled parent cannot simply be added, so the partial sum is
        // dropped.
        if (!plain(a->local_)) return pose().position;
        p += a->local_.position;
    }
    return p;
}

void Entity::set_position(Vec3 p) {
    if (!parent_) {
        local_.position = p;
        return;
    }
    Vec3 offset{};
    bool all_plain = true;
    for (const Entity* a = parent_; a && all_plain; a = a->parent_) {
        all_plain = plain(a->local_);
        offset += a->local_.position;
    }
    if (all_plain) {
        // With plain parents at x 10 and 100, a world x of 115 leaves a local x of 5.
        local_.position = p - offset;
        return;
    }
    Pose parent_pose = parent_->pose();
    // Only x and y go through the parent's inverse; depth is a plain difference.
    local_.position = Vec3{parent_pose.apply_inverse(p.xy()), p.z - parent_pose.position.z};
}

void Entity::set_local_rotation(float degrees, bool mirrored) {
    local_.rotation = degrees;
    local_.mirrored = mirrored;
}

void Entity::set_rotation(float degrees, bool mirrored) {
    bool all_plain = true;
    for (const Entity* a = parent_; a && all_plain; a = a->parent_) all_plain = plain(a->local_);
    if (all_plain) {
        set_local_rotation(degrees, mirrored);
        return;
    }
    // A root has no parents to fail the test above, so parent_ is set here. Only rotation and
    // mirror are taken back; position and scale stay.
    Pose world = pose();
    world.rotation = degrees;
    world.mirrored = mirrored;
    Pose local = relative_to(parent_->pose(), world);
    local_.rotation = local.rotation;
    local_.mirrored = local.mirrored;
}

void Entity::rotate(float degrees) {
    // Turning about the view axis: a mirrored frame turns the other way in local terms.
    Pose world = pose();
    set_rotation(world.rotation + degrees, world.mirrored);
}

void Entity::rotate_around(Vec2 point, float degrees) {
    Vec3 p = position();
    // Turning (3,0) about (1,0) by 90 degrees swings the offset (2,0) to (0,2), giving (1,2).
    Vec2 moved = point + engine::rotate(p.xy() - point, degrees);
    set_position(Vec3{moved, p.z});
    rotate(degrees);
}

void Entity::set_up(Vec2 dir) {
    if (dir.length_squared() == 0.0f) return;
    bool m = mirrored();
    // up() = rotate(mirror(0,1)) = rotate((0,1)); the mirror does not move the y axis.
    set_rotation(angle_of(dir) - 90.0f, m);
}

Entity* Entity::find_child(std::string_view name) const {
    for (Entity* c : children_) {
        if (c && c->name_ == name) return c;
    }
    return nullptr;
}

void Entity::set_parent(Entity* parent, bool keep_world_pose) {
    if (parent == parent_) return;
    assert(!destroyed_ && "set_parent on a destroyed entity");
    assert((!parent || parent->prototype_ == prototype_) &&
           "a prototype and a live entity cannot be parent and child");
    for (Entity* p = parent; p; p = p->parent_) {
        assert(p != this && "set_parent would make a cycle");
        // With asserts compiled out, a would-be cycle leaves the tree untouched.
        if (p == this) return;
    }
    // Read before the links change, because pose() walks parent_.
    Pose world = pose();
    if (parent_) parent_->drop_child(*this);
    parent_ = parent;
    if (parent_) parent_->add_child(*this);
    if (keep_world_pose) local_ = parent_ ? relative_to(parent_->pose(), world) : world;
    if (prototype_) {
        active_ = active_self_ && (!parent_ || parent_->active_);
        return;
    }
    refresh_active(!parent_ || parent_->active_);
}

void Entity::add_child(Entity& c) {
    // Closing up once the holes are half the list keeps the walk and the room bounded for a
    // list nobody reads; a reader closes it up sooner.
    if (child_holes_ > 0 && child_holes_ * 2 >= children_.size()) close_up_children();
    c.child_key_ = next_child_key_++;
    // The index the push below fills, so it must be read after any closing up.
    c.child_place_ = static_cast<std::uint32_t>(children_.size());
    children_.push_back(&c);
    child_keys_.push_back(c.child_key_);
}

void Entity::drop_child(Entity& c) {
    std::size_t at = c.child_place_;
    if (at >= children_.size() || children_[at] != &c) {
        // Moved by a closing up. The keys rise, holes keeping theirs: a binary search, never
        // a walk of the crowd.
        auto it = std::lower_bound(child_keys_.begin(), child_keys_.end(), c.child_key_);
        // With keys 4, 7, 9, the child holding key 7 is found at index 1.
        at = static_cast<std::size_t>(it - child_keys_.begin());
    }
    assert(at < children_.size() && children_[at] == &c);
    children_[at] = nullptr;
    ++child_holes_;
    // The newest child often leaves first (a canvas's last number): no hole is kept then.
    while (!children_.empty() && !children_.back()) {
        // Trimming keeps the last slot non-null, so the list is empty exactly when no child is
        // left.
        children_.pop_back();
        child_keys_.pop_back();
        --child_holes_;
    }
}

void Entity::close_up_children() const {
    std::size_t w = 0;
    for (std::size_t r = 0; r < children_.size(); ++r) {
        if (!children_[r]) continue;
        // Order is kept and w never passes r: a, null, b becomes a, b. The children's child_place_
        // goes stale here, which drop_child allows for.
        children_[w] = children_[r];
        child_keys_[w] = child_keys_[r];
        ++w;
    }
    children_.resize(w);
    child_keys_.resize(w);
    child_holes_ = 0;
}

Entity& Entity::create_child(std::string name) {
    Entity& child = world_->make_entity(std::move(name), this, prototype_);
    return child;
}

void Entity::attach(std::unique_ptr<Behaviour> b) {
    assert(!destroyed_ && "adding a behaviour to a destroyed entity");
    Behaviour& ref = *b;
    ref.entity_ = this;
    // Only ownership moves, not the object, so ref stays valid.
    behaviours_.push_back(std::move(b));
    if (prototype_) return;
    world_->register_behaviour(ref);
    world_->run_create(ref);
}

}  // namespace engine
