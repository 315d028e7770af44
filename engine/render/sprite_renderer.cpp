/*
 * Stores a sprite's name and integer material parameters. Names go through intern, which keeps one
 * shared string per distinct name, so a renderer holds just a pointer and sprites with equal names
 * point at the same string.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <set>

namespace engine {
namespace {

// Never freed: renderers freed during static destruction still point into it.
const std::string* intern(std::string_view name) {
    // Set nodes do not move when others are inserted, so the returned pointers remain valid. The
    // transparent comparator lets find take a string_view without building a string.
    static auto* names = new std::set<std::string, std::less<>>;
    auto it = names->find(name);
    if (it == names->end()) it = names->emplace(name).first;
    return &*it;
}

}  // namespace

// Interning here too means sprite_ is never null, which sprite() relies on when it dereferences
// it.
SpriteRenderer::SpriteRenderer() : Cloneable(Kind::Sprite), sprite_(intern({})) {}

SpriteRenderer::SpriteRenderer(std::string sprite)
    : Cloneable(Kind::Sprite), sprite_(intern(sprite)) {}

void SpriteRenderer::set_sprite(std::string_view sprite) {
    sprite_ = intern(sprite);
}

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
