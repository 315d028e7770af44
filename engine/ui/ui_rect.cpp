/*
 * Converts between parent-relative positions and absolute canvas coordinates, and registers a
 * Canvas with the World's UiSystem while it is shown. Positions are summed up the parent chain on
 * every call and nothing is cached, so a moved panel takes effect at once.
 */
#include "engine/ui/ui_rect.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"

namespace engine {

bool Rect::contains(Vec2 p) const {
    const Vec2 a = top_left();
    const Vec2 b = bottom_right();
    return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y;
}

Canvas::Canvas() {
    skip_frame_steps();
    skip_physics_steps();
}

void Canvas::set_sort_order(int order) {
    if (order == sort_order_) return;
    sort_order_ = order;
    // An unregistered canvas only stores the order; add() sorts when it is shown.
    if (ui_) ui_->sort_canvases();
}

void Canvas::on_show() {
    if (auto* ui = world().system<UiSystem>()) ui->add(*this);
}

void Canvas::on_hide() {
    if (ui_) ui_->remove(*this);
}

UiRect::UiRect() {
    skip_frame_steps();
    skip_physics_steps();
}

UiRect::UiRect(Vec2 position, Vec2 size) : UiRect() {
    position_ = position;
    size_ = size;
}

Vec2 ui_origin_of_children(const Entity& e) {
    Vec2 sum{};
    for (const Entity* x = &e; x; x = x->parent()) {
        // Tested before the UiRect, so a rect on the canvas entity adds nothing. Rects at (0, 100)
        // and (20, -30) below it give (560, 1030).
        if (x->get<Canvas>()) break;
        if (const auto* r = x->get<UiRect>()) sum += r->position();
    }
    return Canvas::kCentre + sum;
}

Vec2 UiRect::canvas_centre() const {
    if (entity().get<Canvas>()) return Canvas::kCentre;
    const Entity* parent = entity().parent();
    return (parent ? ui_origin_of_children(*parent) : Canvas::kCentre) + position_;
}

void UiRect::set_canvas_centre(Vec2 c) {
    const Entity* parent = entity().parent();
    position_ = c - (parent ? ui_origin_of_children(*parent) : Canvas::kCentre);
}

}  // namespace engine
