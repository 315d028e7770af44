#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace {

using engine::GridLayout;
using engine::UiRect;
using engine::Vec2;
using C = GridLayout::Constraint;

class GridTest : public test::UiTest {};

TEST_F(GridTest, PlacesActiveChildrenRowByRowFromTheTopLeft) {
    struct Case {
        const char* name;
        Vec2 grid_size;
        Vec2 cell;
        Vec2 spacing;
        C constraint;
        int count;
        int children;
        std::vector<Vec2> expect;  // child positions relative to the grid centre
    };
    // clang-format off
    const Case cases[] = {
        // 300 wide fits three 100 cells; the fourth child starts a second row.
        {"flexible", {300, 300}, {100, 100}, {0, 0}, C::Flexible, 1, 4,
         {{-100, -100}, {0, -100}, {100, -100}, {-100, 0}}},
        // With 10 spacing only two fit in 300 (100 + 10 + 100 + 10 + 100 = 320).
        {"flexible with spacing", {300, 300}, {100, 100}, {10, 10}, C::Flexible, 1, 3,
         {{-100, -100}, {10, -100}, {-100, 10}}},
        {"exact fit with spacing", {320, 100}, {100, 50}, {10, 0}, C::Flexible, 1, 3,
         {{-110, -25}, {0, -25}, {110, -25}}},
        {"narrower than a cell still gets a column", {50, 400}, {100, 100}, {0, 0},
         C::Flexible, 1, 2, {{25, -150}, {25, -50}}},  // overhangs to the right
        {"fixed columns", {400, 400}, {100, 50}, {20, 5}, C::FixedColumns, 2, 3,
         {{-150, -175}, {-30, -175}, {-150, -120}}},
        // Three rows of seven children: three columns, filled row by row.
        {"fixed rows", {600, 300}, {100, 100}, {0, 0}, C::FixedRows, 3, 7,
         {{-250, -100}, {-150, -100}, {-50, -100},
          {-250, 0}, {-150, 0}, {-50, 0},
          {-250, 100}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& grid_entity = panel("grid", {0, 0}, c.grid_size);
        auto& grid = grid_entity.add<GridLayout>();
        grid.set_cell_size(c.cell);
        grid.set_spacing(c.spacing);
        grid.set_constraint(c.constraint, c.count);
        std::vector<UiRect*> kids;
        for (int i = 0; i < c.children; ++i) {
            kids.push_back(panel("cell", {999, 999}, {1, 1}, &grid_entity).get<UiRect>());
        }
        frame();  // the UiSystem lays grids out each frame
        ASSERT_EQ(kids.size(), c.expect.size());
        for (std::size_t i = 0; i < kids.size(); ++i) {
            SCOPED_TRACE("child " + std::to_string(i));
            EXPECT_NEAR(kids[i]->position().x, c.expect[i].x, 1e-3f);
            EXPECT_NEAR(kids[i]->position().y, c.expect[i].y, 1e-3f);
            EXPECT_EQ(kids[i]->size(), c.cell);
        }
        world.destroy(grid_entity);
    }
}

TEST_F(GridTest, SkipsInactiveChildrenAndOnesWithoutARect) {
    auto& grid_entity = panel("grid", {0, 0}, {200, 200});
    auto& grid = grid_entity.add<GridLayout>();
    grid.set_cell_size({100, 100});
    auto& a = *panel("a", {}, {}, &grid_entity).get<UiRect>();
    auto& hidden = panel("hidden", {7, 7}, {}, &grid_entity);
    world.create("label", &grid_entity);  // no rect: not a cell
    auto& b = *panel("b", {}, {}, &grid_entity).get<UiRect>();
    hidden.set_active(false);
    grid.layout();
    EXPECT_EQ(a.position(), (Vec2{-50, -50}));
    EXPECT_EQ(b.position(), (Vec2{50, -50}));
    EXPECT_EQ(hidden.get<UiRect>()->position(), (Vec2{7, 7}));

    hidden.set_active(true);
    grid.layout();
    EXPECT_EQ(b.position(), (Vec2{-50, 50}));
    // Laid-out cells are hit where they were placed.
    auto& button = b.entity().add<engine::Button>();
    EXPECT_EQ(ui.hit_test({540 - 50, 960 + 50}), &button.entity());
}

// The frame step skips its layout walk while no grid is shown, so the count must follow every
// shown grid, template copies included, or copies would silently stop being laid out. A
// prototype is never laid out and does not count.
TEST_F(GridTest, CountFollowsShownCopiedHiddenAndDestroyedGrids) {
    EXPECT_EQ(ui.grid_count(), 0u);
    auto& own = panel("own", {0, 0}, {200, 200});
    own.add<GridLayout>();
    EXPECT_EQ(ui.grid_count(), 1u);
    auto t = world.create_template("Bag");
    world.prototype(t).add<UiRect>(Vec2{}, Vec2{200, 100});
    world.prototype(t).add<GridLayout>().set_cell_size({100, 100});
    world.prototype(t).create_child("cell").add<UiRect>(Vec2{999, 999}, Vec2{1, 1});
    world.prototype(t).create_child("cell").add<UiRect>(Vec2{999, 999}, Vec2{1, 1});
    EXPECT_EQ(ui.grid_count(), 1u);
    auto& bag = world.instantiate(t, &canvas);
    EXPECT_EQ(ui.grid_count(), 2u);
    world.destroy(own);
    EXPECT_EQ(ui.grid_count(), 1u);
    frame();  // the copy is still laid out
    ASSERT_EQ(bag.children().size(), 2u);
    EXPECT_EQ(bag.children()[0]->get<UiRect>()->position(), (Vec2{-50, 0}));
    EXPECT_EQ(bag.children()[1]->get<UiRect>()->position(), (Vec2{50, 0}));
    // Hidden, then shown again with a cell moved away: counted again and laid out again.
    bag.set_active(false);
    EXPECT_EQ(ui.grid_count(), 0u);
    bag.children()[0]->get<UiRect>()->set_position({999, 999});
    bag.get<GridLayout>()->set_enabled(false);
    bag.set_active(true);
    EXPECT_EQ(ui.grid_count(), 0u) << "a disabled grid is not shown";
    bag.get<GridLayout>()->set_enabled(true);
    EXPECT_EQ(ui.grid_count(), 1u);
    frame();
    EXPECT_EQ(bag.children()[0]->get<UiRect>()->position(), (Vec2{-50, 0}));
    world.destroy(bag);
    EXPECT_EQ(ui.grid_count(), 0u);
}

// Each World's UiSystem counts only its own grids: one World's grids neither make another
// walk its canvases nor keep it from skipping the walk.
TEST_F(GridTest, GridsOfAnotherWorldDoNotCount) {
    engine::UiSystem other_ui;
    engine::World other{4};
    other.add_system(other_ui);
    auto& other_canvas = other.create("canvas");
    other_canvas.add<engine::Canvas>();

    auto& own = panel("own", {0, 0}, {200, 200});
    own.add<GridLayout>();
    EXPECT_EQ(ui.grid_count(), 1u);
    EXPECT_EQ(other_ui.grid_count(), 0u);

    auto& theirs = other.create("grid", &other_canvas);
    theirs.add<UiRect>(Vec2{}, Vec2{200, 100});
    theirs.add<GridLayout>().set_cell_size({100, 100});
    auto& cell = other.create("cell", &theirs).add<UiRect>(Vec2{999, 999}, Vec2{1, 1});
    world.destroy(own);
    EXPECT_EQ(ui.grid_count(), 0u);
    EXPECT_EQ(other_ui.grid_count(), 1u);
    other.frame(engine::RealSeconds{0.016f});
    EXPECT_EQ(cell.position(), (Vec2{-50, 0}));
}

}  // namespace
