// engine/render: the orthographic 2D camera.
// World space has y up; screen space is pixels with the origin top-left and y down. The view
// spans 2 * half_height world units vertically and as much horizontally as the screen's
// aspect allows, centred on the camera entity's world position.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "engine/scene/behaviour.h"

namespace engine {

class RenderRegistry;
class World;

// A camera frozen at one position and screen size: the maths without the entity.
struct CameraView {
    Vec2 centre{};                  // world position of the screen centre
    float half_height = 5.0f;       // world units from the centre to the top edge
    Vec2 screen{1080.0f, 1920.0f};  // pixels

    // Width / height of the screen; 1 for a degenerate screen.
    float aspect() const;
    // World units per pixel is half_height * 2 / screen.y.
    Vec2 half_extents() const;
    Vec2 world_to_screen(Vec2 world) const;
    Vec2 screen_to_world(Vec2 px) const;
};

class Camera : public Cloneable<Camera> {
public:
    static constexpr float kDefaultHalfHeight = 5.0f;
    // The tag that picks the main camera when several are shown.
    static constexpr const char* kMainTag = "MainCamera";

    Camera();
    Camera(const Camera& other);

    float half_height() const { return half_height_; }
    // Non-positive values are refused (returns false).
    bool set_half_height(float h);

    Color background() const { return background_; }
    void set_background(Color c) { background_ = c; }

    // Added to the centre when the world is drawn, and nowhere else: view() and the
    // conversions ignore it, so a shake moves the picture, never what the game computes.
    Vec2 view_offset() const { return view_offset_; }
    void set_view_offset(Vec2 o) { view_offset_ = o; }

    // From world().screen_size().
    float aspect() const { return view().aspect(); }
    CameraView view() const;
    Vec2 world_to_screen(Vec3 world) const { return view().world_to_screen(world.xy()); }
    // On the z = 0 plane.
    Vec3 screen_to_world(Vec2 px) const { return Vec3{view().screen_to_world(px), 0.0f}; }

    // The shown camera tagged kMainTag (oldest first), else the oldest shown camera;
    // nullptr when none is shown or the world has no RenderRegistry.
    static Camera* main(const World& world);

    std::uint64_t creation_order() const { return creation_order_; }
    bool registered() const { return registry_ != nullptr; }
    const DrawMotion& motion() const { return motion_; }

private:
    friend class RenderRegistry;

    void on_create() override;
    void on_show() override;
    void on_hide() override;

    float half_height_ = kDefaultHalfHeight;
    Color background_{0.0f, 0.0f, 0.0f, 1.0f};
    Vec2 view_offset_{};
    RenderRegistry* registry_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint64_t creation_order_ = 0;
    DrawMotion motion_;
};

}  // namespace engine
