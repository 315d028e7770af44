// engine/ui: places children in a grid of equal cells.
// Active children that have a UiRect are placed in child order, row by row, starting at the
// top-left corner of the grid's own UiRect, and given the cell size. The UiSystem lays out
// every shown grid at the start of its frame step; call layout() to see the result at once.
// A grid counts itself in its World's UiSystem while shown (so, like a Canvas, it must be
// shown after the system is added); with none shown the frame step skips its layout walk.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace engine {

class UiSystem;

class GridLayout : public Cloneable<GridLayout> {
public:
    enum class Constraint {
        Flexible,      // as many columns as fit the grid's width (at least one)
        FixedColumns,  // `count` columns
        FixedRows,     // `count` rows; columns grow to fit the children
    };

    GridLayout();
    GridLayout(const GridLayout& other);

    Vec2 cell_size() const { return cell_size_; }
    void set_cell_size(Vec2 s) { cell_size_ = s; }
    Vec2 spacing() const { return spacing_; }
    void set_spacing(Vec2 s) { spacing_ = s; }

    Constraint constraint() const { return constraint_; }
    int constraint_count() const { return count_; }
    // A count below 1 counts as 1.
    void set_constraint(Constraint c, int count = 1);

    // Columns used for `children` placed children.
    int columns_for(int children) const;
    void layout();

private:
    void on_show() override;
    void on_hide() override;

    UiSystem* ui_ = nullptr;  // the system that counts it, while shown
    Vec2 cell_size_{100.0f, 100.0f};
    Vec2 spacing_{};
    Constraint constraint_ = Constraint::Flexible;
    int count_ = 1;
};

}  // namespace engine
