/*
 * Converts between world units and screen pixels for an orthographic camera, and keeps a Camera
 * listed in the RenderRegistry while it is shown. view() builds a new snapshot from the entity
 * position, half height and screen size on each call, and the conversions work on that snapshot
 * alone.
 */
#include "engine/render/camera.h"

#include "engine/render/render_registry.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

bool degenerate(const CameraView& v) {
    return v.screen.x <= 0.0f || v.screen.y <= 0.0f || v.half_height <= 0.0f;
}

}  // namespace

float CameraView::aspect() const {
    return screen.x > 0.0f && screen.y > 0.0f ? screen.x / screen.y : 1.0f;
}

Vec2 CameraView::half_extents() const {
    return {half_height * aspect(), half_height};
}

// With a 1080 by 1920 screen and half height 5, one unit is 192 px, so a point one unit right of
// and above the centre lands at (732, 768). Y is subtracted because the screen's y runs down.
Vec2 CameraView::world_to_screen(Vec2 world) const {
    if (degenerate(*this)) return {};
    const float px_per_unit = screen.y / (2.0f * half_height);
    return {screen.x * 0.5f + (world.x - centre.x) * px_per_unit,
            screen.y * 0.5f - (world.y - centre.y) * px_per_unit};
}

Vec2 CameraView::screen_to_world(Vec2 px) const {
    if (degenerate(*this)) return centre;
    const float units_per_px = (2.0f * half_height) / screen.y;
    return {centre.x + (px.x - screen.x * 0.5f) * units_per_px,
            centre.y - (px.y - screen.y * 0.5f) * units_per_px};
}

Camera::Camera() {
    skip_frame_steps();
    skip_physics_steps();
}

// Only the half height and background carry over; the registry link, index and creation order keep
// their initial values, so a copy never appears to be listed already.
Camera::Camera(const Camera& other)
    : Cloneable(other), half_height_(other.half_height_), background_(other.background_) {
    skip_frame_steps();
    skip_physics_steps();
}

bool Camera::set_half_height(float h) {
    if (!(h > 0.0f)) return false;
    half_height_ = h;
    return true;
}

CameraView Camera::view() const {
    return CameraView{entity().position().xy(), half_height_, world().screen_size()};
}

Camera* Camera::main(const World& world) {
    auto* registry = world.system<RenderRegistry>();
    return registry ? registry->main_camera() : nullptr;
}

void Camera::on_create() {
    if (auto* registry = world().system<RenderRegistry>()) {
        creation_order_ = registry->next_creation_order();
    }
}

void Camera::on_show() {
    if (auto* registry = world().system<RenderRegistry>()) registry->add(*this);
}

void Camera::on_hide() {
    // Goes through the stored link, which remove() clears, so hiding an unlisted camera does
    // nothing.
    if (registry_) registry_->remove(*this);
}

}  // namespace engine
