// engine/render: the shown renderers and cameras, for the backend to draw.
// Renderers and cameras add themselves when shown and remove themselves when hidden
// (swap-remove, O(1)). Each fixed step it samples every listed entity's world position, so
// drawing can blend between the last two steps, and feeds the trails.
// Register it after the physics system: systems run in registration order and the samples
// must see where bodies ended up. It must outlive the World's entities.
// Limitations: positions are sampled only on fixed steps, so something moved while time is
// stopped (time scale 0) draws at its last sampled place until the next step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/world.h"

namespace engine {

class Camera;
class Renderer;

class RenderRegistry final : public System {
public:
    RenderRegistry() = default;
    RenderRegistry(const RenderRegistry&) = delete;
    RenderRegistry& operator=(const RenderRegistry&) = delete;

    // Every shown renderer / camera, in no particular order.
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }

    // Shown and visible renderers, back to front: sort order, then creation order. Sorted
    // again only after something changed, so a steady frame does not allocate.
    const std::vector<const Renderer*>& draw_list();

    // See Camera::main.
    Camera* main_camera() const;

    // Blend between the previous and the current fixed-step position; alpha is
    // World::interpolation(). An unlisted one reads its entity's position.
    Vec3 draw_position(const Renderer& r, float alpha) const;
    Vec3 draw_position(const Camera& c, float alpha) const;

    void fixed_step(World& world) override;

    // Sprites the scene may show later (a panel's art, the enemy kinds of a stage): a backend
    // that rasterises art makes it before it first draws the scene, not in the frame that first
    // shows it. `both_facings` asks for the art facing the other way too. In the order named,
    // each once (naming it again with both facings adds the other one).
    struct ExpectedSprite {
        std::string sprite;
        bool both_facings = false;
        bool turning = false;  // see expect_turning
    };
    void expect_drawing(std::string sprite, bool both_facings = false);
    // A sprite the scene will draw turned (a spinning blade), listed with the rest: a backend
    // that rasterises turned textures of its own makes its whole turn before it first draws the
    // scene, not in the frames that show it turning.
    void expect_turning(std::string sprite);
    const std::vector<ExpectedSprite>& expected_sprites() const { return drawing_; }

private:
    friend class Renderer;
    friend class Camera;

    std::uint64_t next_creation_order() { return ++creation_counter_; }
    void expect(ExpectedSprite wanted);
    void add(Renderer& r);
    void remove(Renderer& r);
    void add(Camera& c);
    void remove(Camera& c);
    void changed() { dirty_ = true; }
    // For lists whose items keep their own index.
    template <class T>
    static void swap_remove(std::vector<T*>& list, T& item);

    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<const Renderer*> draw_list_;
    std::vector<ExpectedSprite> drawing_;
    std::uint64_t creation_counter_ = 0;
    bool dirty_ = true;
};

}  // namespace engine
