/*
 * Arranges child rectangles in rows of equal cells. layout() counts the children to place, gets
 * the column count from columns_for(), then walks the children again to set position and size.
 * Showing and hiding only maintain the UiSystem's count of grids.
 */
#include "engine/ui/grid_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace engine {

GridLayout::GridLayout() {
    skip_frame_steps();
    skip_physics_steps();
}

// A copy is counted once it is shown, by the system of the World it is shown in.
GridLayout::GridLayout(const GridLayout& other)
    : Cloneable<GridLayout>(other),
      cell_size_(other.cell_size_),
      spacing_(other.spacing_),
      constraint_(other.constraint_),
      count_(other.count_) {}

void GridLayout::on_show() {
    if (auto* ui = world().system<UiSystem>()) {
        ui_ = ui;
        ++ui->shown_grids_;
    }
}

void GridLayout::on_hide() {
    // Null when no UiSystem was found on show, so only a counted grid is subtracted.
    if (!ui_) return;
    --ui_->shown_grids_;
    ui_ = nullptr;
}

void GridLayout::set_constraint(Constraint c, int count) {
    constraint_ = c;
    // Kept at 1 or more because columns_for() divides by it.
    count_ = std::max(count, 1);
}

int GridLayout::columns_for(int children) const {
    switch (constraint_) {
        case Constraint::FixedColumns:
            return count_;
        case Constraint::FixedRows:
            // Rounds up: 7 children in 2 rows need 4 columns. Fewer rows may be used, as 5
            // children with a count of 4 get 2 columns and fill 3 rows.
            return std::max(1, (children + count_ - 1) / count_);
        case Constraint::Flexible:
            break;
    }
    const auto* rect = entity().get<UiRect>();
    const float width = rect ? rect->size().x : 0.0f;
    // The last column needs no gap after it, so one spacing is added to the width: 320 with cells
    // of 100 and gaps of 10 gives 330 / 110 = 3.
    const float pitch = cell_size_.x + spacing_.x;
    if (!(pitch > 0.0f)) return 1;
    // A small tolerance so a width that is an exact fit in floats still fits.
    const int fit = static_cast<int>(std::floor((width + spacing_.x) / pitch + 1e-4f));
    return std::max(1, fit);
}

void GridLayout::layout() {
    int placed = 0;
    for (const Entity* child : entity().children()) {
        if (child->active_self() && child->get<UiRect>()) ++placed;
    }
    if (placed == 0) return;
    const int columns = columns_for(placed);
    const auto* own = entity().get<UiRect>();
    const Vec2 size = own ? own->size() : Vec2{};
    const Vec2 first = size * -0.5f + cell_size_ * 0.5f;  // relative to the grid's centre

    int i = 0;
    for (Entity* child : entity().children()) {
        auto* rect = child->get<UiRect>();
        // The same test as in the count above, so skipped children leave no empty cell.
        if (!child->active_self() || !rect) continue;
        const int col = i % columns;
        const int row = i / columns;
        rect->set_position({first.x + static_cast<float>(col) * (cell_size_.x + spacing_.x),
                            first.y + static_cast<float>(row) * (cell_size_.y + spacing_.y)});
        rect->set_size(cell_size_);
        ++i;
    }
}

}  // namespace engine
