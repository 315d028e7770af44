// engine/ui: where widgets sit on the reference canvas.
// Canvas coordinates are pixels on the 1080 x 1920 portrait reference, origin top-left, y down
// (the same space as pointer events). A UiRect's position is the offset of its centre from
// the centre of the nearest ancestor UiRect, or from the canvas centre (540, 960) when there
// is none below the Canvas, so moving a panel moves its contents. Entities without a UiRect
// in between add nothing. A UiRect on the Canvas entity itself is ignored: the canvas always
// covers the whole reference.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace engine {

class Entity;
class UiSystem;

struct Rect {
    Vec2 centre{};
    Vec2 size{};

    Vec2 top_left() const { return centre - size * 0.5f; }
    Vec2 bottom_right() const { return centre + size * 0.5f; }
    // The top and left edges are inside, the bottom and right ones are not, so touching
    // cells never both claim a point.
    bool contains(Vec2 p) const;
};

class Canvas : public Cloneable<Canvas> {
public:
    static constexpr Vec2 kReferenceSize{1080.0f, 1920.0f};
    static constexpr Vec2 kCentre{540.0f, 960.0f};

    Canvas();

    // Canvases draw (and take pointers) in sort order, then in the order they were first
    // shown; a later one is on top.
    int sort_order() const { return sort_order_; }
    void set_sort_order(int order);

    static Rect rect() { return Rect{kCentre, kReferenceSize}; }
    std::uint64_t shown_order() const { return shown_order_; }

private:
    friend class UiSystem;
    void on_show() override;
    void on_hide() override;

    int sort_order_ = 0;
    UiSystem* ui_ = nullptr;  // set while registered
    std::uint64_t shown_order_ = 0;
};

class UiRect : public Cloneable<UiRect> {
public:
    UiRect();
    UiRect(Vec2 position, Vec2 size);

    Vec2 position() const { return position_; }
    void set_position(Vec2 p) { position_ = p; }
    Vec2 size() const { return size_; }
    void set_size(Vec2 s) { size_ = s; }

    // Absolute centre on the canvas.
    Vec2 canvas_centre() const;
    void set_canvas_centre(Vec2 c);
    Rect canvas_rect() const { return Rect{canvas_centre(), size_}; }

private:
    Vec2 position_{};
    Vec2 size_{100.0f, 100.0f};
};

// The canvas point that positions of rects on `e` are relative to: the sum described above,
// for e's parent chain.
Vec2 ui_origin_of_children(const Entity& e);

}  // namespace engine
