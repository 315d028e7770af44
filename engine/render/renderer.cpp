/*
 * Connects a renderer's show and hide events to the RenderRegistry and marks the draw list stale
 * when sort order or visibility changes. Without a registry in the world, the setters still store
 * their values and nothing is listed.
 */
#include "engine/render/renderer.h"

#include "engine/render/render_registry.h"
#include "engine/scene/world.h"

namespace engine {

Renderer::Renderer(Kind kind) : kind_(kind) {
    skip_frame_steps();
    skip_physics_steps();
}

Renderer::Renderer(const Renderer& other)
    : Behaviour(other),
      kind_(other.kind_),
      sort_order_(other.sort_order_),
      visible_(other.visible_) {
    skip_frame_steps();
    skip_physics_steps();
}

void Renderer::set_sort_order(int order) {
    // Setting the same value again must not mark the list dirty, or code that does so every frame
    // would force a sort every frame.
    if (order == sort_order_) return;
    sort_order_ = order;
    if (registry_) registry_->changed();
}

void Renderer::set_visible(bool on) {
    if (on == visible_) return;
    visible_ = on;
    if (registry_) registry_->changed();
}

void Renderer::on_create() {
    if (auto* registry = world().system<RenderRegistry>()) {
        creation_order_ = registry->next_creation_order();
    }
}

void Renderer::on_show() {
    if (auto* registry = world().system<RenderRegistry>()) registry->add(*this);
    // Runs after add(), so an override already sees the fresh motion samples.
    shown();
}

void Renderer::on_hide() {
    if (registry_) registry_->remove(*this);
}

}  // namespace engine
