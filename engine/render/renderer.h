// engine/render: what every drawn behaviour shares (sort order, visibility, draw motion).
// A renderer is listed in the RenderRegistry while it is shown, so the backend draws without
// walking the tree.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace engine {

class RenderRegistry;

// Positions after the last two fixed steps, so drawing can blend between them.
struct DrawMotion {
    Vec3 previous{};
    Vec3 current{};
};

class Renderer : public Behaviour {
public:
    enum class Kind : std::uint8_t { Sprite, Trail };

    Kind kind() const { return kind_; }

    // Lower draws first (further back); ties draw in creation order.
    int sort_order() const { return sort_order_; }
    void set_sort_order(int order);

    bool visible() const { return visible_; }
    void set_visible(bool on);

    // Set from the registry's counter when created; 0 until then.
    std::uint64_t creation_order() const { return creation_order_; }
    // Listed in a registry (shown, and a registry exists).
    bool registered() const { return registry_ != nullptr; }
    const DrawMotion& motion() const { return motion_; }

protected:
    explicit Renderer(Kind kind);
    Renderer(const Renderer& other);

private:
    friend class RenderRegistry;

    void on_create() override;
    void on_show() override;
    void on_hide() override;
    // Called when listed again after being hidden (trails drop their old points).
    virtual void shown() {}

    Kind kind_;
    int sort_order_ = 0;
    bool visible_ = true;
    // Bookkeeping, never copied.
    RenderRegistry* registry_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint64_t creation_order_ = 0;
    DrawMotion motion_;
};

}  // namespace engine
