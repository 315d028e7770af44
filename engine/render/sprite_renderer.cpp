#include "engine/render/sprite_renderer.h"

#include <algorithm>

namespace engine {

SpriteRenderer::SpriteRenderer() : Cloneable(Kind::Sprite) {}

SpriteRenderer::SpriteRenderer(std::string sprite)
    : Cloneable(Kind::Sprite), sprite_(std::move(sprite)) {}

void SpriteRenderer::set_material_int(std::string_view name, int value) {
    for (auto& [key, v] : material_) {
        if (key == name) {
            v = value;
            return;
        }
    }
    material_.emplace_back(std::string(name), value);
}

int SpriteRenderer::material_int(std::string_view name) const {
    for (const auto& [key, v] : material_) {
        if (key == name) return v;
    }
    return 0;
}

bool SpriteRenderer::has_material_int(std::string_view name) const {
    return std::any_of(material_.begin(), material_.end(),
                       [name](const auto& entry) { return entry.first == name; });
}

}  // namespace engine
