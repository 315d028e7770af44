// engine/render: a sprite on an entity, drawn at its world pose.
// The sprite id names a sprite described in content; the backend resolves it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace engine {

class SpriteRenderer : public Cloneable<SpriteRenderer, Renderer> {
public:
    SpriteRenderer();
    explicit SpriteRenderer(std::string sprite);

    const std::string& sprite() const { return *sprite_; }
    void set_sprite(std::string_view sprite);

    Color color() const { return color_; }
    void set_color(Color c) { color_ = c; }

    // Mirrors the image left-right, on top of the entity's own mirror flag.
    bool flip_x() const { return flip_x_; }
    void set_flip_x(bool on) { flip_x_ = on; }

    // Draws the white silhouette variant (hit flashes).
    bool white() const { return white_; }
    void set_white(bool on) { white_ = on; }

    // Integer material parameters; an unset name reads 0.
    void set_material_int(std::string_view name, int value);
    int material_int(std::string_view name) const;
    bool has_material_int(std::string_view name) const;
    using MaterialInts =
        std::vector<std::pair<std::string, int>, SceneAllocator<std::pair<std::string, int>>>;
    const MaterialInts& material_ints() const { return material_; }

private:
    // Names are kept once for the process (there are as many as the content has sprites):
    // copies of a template share the one, so making a copy costs no allocation.
    const std::string* sprite_;
    Color color_{};
    bool flip_x_ = false;
    bool white_ = false;
    // A handful of entries at most: a flat list beats a map here. From the scene pool, like
    // the renderer, since every copy of an enemy copies its flash switch.
    MaterialInts material_;
};

}  // namespace engine
