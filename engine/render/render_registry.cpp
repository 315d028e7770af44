/*
 * Tracks the shown renderers and cameras, samples their positions each fixed step, and serves a
 * sorted draw list and blended positions. Each item stores its own registry link, index and
 * motion, which add, swap_remove and fixed_step keep in line with the lists. Changes to renderers
 * only set dirty_; the next draw_list call does the filtering and sorting.
 */
#include "engine/render/render_registry.h"

#include <algorithm>

#include "engine/core/hints.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"

namespace engine {
namespace {

// The clamp keeps drawing between the two samples: from x 1 to x 3, alpha 0.25 gives 1.5, and any
// alpha above 1 gives 3.
Vec3 blend(const DrawMotion& m, float alpha) {
    float t = std::clamp(alpha, 0.0f, 1.0f);
    return m.previous + (m.current - m.previous) * t;
}

}  // namespace

// The last item fills the gap and takes over the index: removing B from A, B, C leaves A, C with C
// at index 1. If the item is itself last, the assignments change nothing. The item must be in this
// list, since its index is used unchecked.
template <class T>
void RenderRegistry::swap_remove(std::vector<T*>& list, T& item) {
    const std::uint32_t i = item.index_;
    T* last = list.back();
    list[i] = last;
    last->index_ = i;
    list.pop_back();
    item.registry_ = nullptr;
}

void RenderRegistry::add(Renderer& r) {
    if (r.registry_ == this) return;
    // The counter is incremented before use, so its first value is 1 and 0 can mean not yet
    // numbered. An item shown again keeps its earlier number.
    if (r.creation_order_ == 0) r.creation_order_ = next_creation_order();
    r.registry_ = this;
    r.index_ = static_cast<std::uint32_t>(renderers_.size());
    renderers_.push_back(&r);
    // Shown things appear where they are, not sliding in from where they were hidden.
    const Vec3 p = r.entity().position();
    r.motion_ = DrawMotion{p, p};
    dirty_ = true;
}

void RenderRegistry::remove(Renderer& r) {
    if (r.registry_ != this) return;
    swap_remove(renderers_, r);
    // draw_list_ may still hold this renderer's pointer until it is rebuilt, so a list fetched
    // earlier must not be used after a removal.
    dirty_ = true;
}

void RenderRegistry::add(Camera& c) {
    if (c.registry_ == this) return;
    if (c.creation_order_ == 0) c.creation_order_ = next_creation_order();
    c.registry_ = this;
    c.index_ = static_cast<std::uint32_t>(cameras_.size());
    cameras_.push_back(&c);
    const Vec3 p = c.entity().position();
    c.motion_ = DrawMotion{p, p};
}

void RenderRegistry::remove(Camera& c) {
    if (c.registry_ != this) return;
    swap_remove(cameras_, c);
}

const std::vector<const Renderer*>& RenderRegistry::draw_list() {
    if (!dirty_) return draw_list_;
    draw_list_.clear();
    for (const Renderer* r : renderers_) {
        if (r->visible()) draw_list_.push_back(r);
    }
    std::sort(draw_list_.begin(), draw_list_.end(), [](const Renderer* a, const Renderer* b) {
        if (a->sort_order() != b->sort_order()) return a->sort_order() < b->sort_order();
        // std::sort does not keep equal elements in order, and swap_remove shuffles the source
        // list, so this tie-break is what stops overlapping sprites from swapping depth.
        return a->creation_order() < b->creation_order();
    });
    dirty_ = false;
    return draw_list_;
}

// One pass finds both candidates by comparing creation orders, because list position says nothing
// about age after a swap-remove.
Camera* RenderRegistry::main_camera() const {
    Camera* tagged = nullptr;
    Camera* oldest = nullptr;
    for (Camera* c : cameras_) {
        if (!oldest || c->creation_order() < oldest->creation_order()) oldest = c;
        if (c->entity().tag() == Camera::kMainTag &&
            (!tagged || c->creation_order() < tagged->creation_order())) {
            tagged = c;
        }
    }
    return tagged ? tagged : oldest;
}

Vec3 RenderRegistry::draw_position(const Renderer& r, float alpha) const {
    return r.registry_ == this ? blend(r.motion_, alpha) : r.entity().position();
}

Vec3 RenderRegistry::draw_position(const Camera& c, float alpha) const {
    return c.registry_ == this ? blend(c.motion_, alpha) : c.entity().position();
}

void RenderRegistry::fixed_step(World& world) {
    const GameTicks now = world.now();
    const std::size_t n = renderers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Renderers and their entities lie scattered on the heap: ask for them ahead.
        if (i + 16 < n) prefetch(renderers_[i + 16]);
        // This renderer was requested eight rounds earlier, so reading its entity pointer now
        // should be cheap; the entity and its parent are then fetched for the position lookup
        // eight rounds later.
        if (i + 8 < n) {
            const Entity& ahead = renderers_[i + 8]->entity();
            prefetch(&ahead);
            if (ahead.parent()) prefetch(ahead.parent());
        }
        Renderer* r = renderers_[i];
        // The old sample must be shifted before the new one is written, or both would be equal and
        // blending would have no effect.
        r->motion_.previous = r->motion_.current;
        r->motion_.current = r->entity().position();
        if (r->kind() == Renderer::Kind::Trail) {
            // The cast relies on kind() alone, so only TrailRenderer may report Kind::Trail.
            static_cast<TrailRenderer*>(r)->record(r->motion_.current, now);
        }
    }
    for (Camera* c : cameras_) {
        c->motion_.previous = c->motion_.current;
        c->motion_.current = c->entity().position();
    }
}

void RenderRegistry::expect_drawing(std::string sprite, bool both_facings) {
    expect(ExpectedSprite{std::move(sprite), both_facings, false});
}

void RenderRegistry::expect_turning(std::string sprite) {
    expect(ExpectedSprite{std::move(sprite), false, true});
}

// One existing entry must cover every flag asked for. A sprite listed with both facings absorbs a
// later plain request, while the reverse order appends a second entry.
void RenderRegistry::expect(ExpectedSprite wanted) {
    // Appended only, so a backend can keep its place in the list.
    const bool named = std::any_of(drawing_.begin(), drawing_.end(), [&](const ExpectedSprite& x) {
        return x.sprite == wanted.sprite && (x.both_facings || !wanted.both_facings) &&
               (x.turning || !wanted.turning);
    });
    if (!named) drawing_.push_back(std::move(wanted));
}

}  // namespace engine
