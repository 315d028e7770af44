/*
 * Checks that the render registry keeps its lists of renderers and cameras, its draw list and its
 * position samples in step with the world. The tests change entities through the world and their
 * components, then compare the registry with an answer worked out from the entities themselves.
 * The lists must be right straight after a change, while positions are sampled when the world
 * steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "render_fixture.h"

namespace {

using engine::Camera;
using engine::Entity;
using engine::EntityRef;
using engine::Renderer;
using engine::SpriteRenderer;
using engine::TrailRenderer;
using engine::Vec3;

class RegistryTest : public test::RenderTest {
protected:
    // Every renderer the test made whose entity still exists.
    std::vector<EntityRef> made;
    // Counts the calls to make and gives the next position: (1, -1), then (2, -2) and so on.
    int placed = 0;

    // Adds the entity to `made`, which expect_consistent relies on. A test that creates a renderer
    // or camera in another way must push its ref itself, or the check sees a listed item it did
    // not expect.
    Entity& make(const char* sprite, int sort, Entity* parent = nullptr) {
        auto& e = world.create(sprite, parent);
        // Each in a place of its own, so that a sample read from another entity shows.
        ++placed;
        e.set_local_position(Vec3{static_cast<float>(placed), static_cast<float>(-placed), 0});
        e.add<SpriteRenderer>(sprite).set_sort_order(sort);
        made.push_back(e.ref());
        return e;
    }

    // The registry must list exactly the shown renderers and cameras, and its draw list
    // exactly the visible ones, back to front.
    void expect_consistent() {
        std::set<const Renderer*> shown;
        std::set<const Camera*> shown_cameras;
        for (const EntityRef& ref : made) {
            Entity* e = ref.get();
            // Refs of destroyed entities stay in `made` and read as null, so they are skipped
            // rather than removed.
            if (!e) continue;
            for (const auto& b : e->behaviours()) {
                // Asks the behaviour itself, so a disabled one on an active entity counts as
                // hidden, and so does an enabled one under an inactive parent.
                if (auto* r = dynamic_cast<const Renderer*>(b.get());
                    r && r->active_and_enabled()) {
                    shown.insert(r);
                }
                if (auto* c = dynamic_cast<const Camera*>(b.get()); c && c->active_and_enabled()) {
                    shown_cameras.insert(c);
                }
            }
        }
        const auto& listed = registry.renderers();
        EXPECT_EQ(std::set<const Renderer*>(listed.begin(), listed.end()), shown);
        // The set comparison above folds duplicates together, so only the sizes can tell that a
        // renderer was listed twice.
        EXPECT_EQ(listed.size(), shown.size()) << "listed twice";
        const auto& cams = registry.cameras();
        EXPECT_EQ(std::set<const Camera*>(cams.begin(), cams.end()), shown_cameras);
        EXPECT_EQ(cams.size(), shown_cameras.size());

        std::vector<const Renderer*> expect;
        for (const Renderer* r : shown) {
            // The visible flag keeps a renderer out of the draw list only; it stays in the list of
            // renderers.
            if (r->visible()) expect.push_back(r);
        }
        // The set is ordered by address, which means nothing for drawing. Creation order breaks
        // ties in sort order, so that exactly one sequence is right and the lists can be compared
        // element by element.
        std::sort(expect.begin(), expect.end(), [](const Renderer* a, const Renderer* b) {
            return a->sort_order() != b->sort_order() ? a->sort_order() < b->sort_order()
                                                      : a->creation_order() < b->creation_order();
        });
        EXPECT_EQ(registry.draw_list(), expect);
    }

    // Right after a step, every listed renderer's sample is its own entity's position.
    void expect_sampled_where_they_are() {
        for (const Renderer* r : registry.renderers()) {
            const Vec3 at = r->entity().position();
            // Alpha 1 asks for the latest sample alone, so the comparison can be exact. It holds
            // only until an entity moves again, as the sample is not retaken before the next step.
            const Vec3 drawn = registry.draw_position(*r, 1.0f);
            EXPECT_EQ(drawn.x, at.x) << r->entity().name();
            EXPECT_EQ(drawn.y, at.y) << r->entity().name();
        }
    }

    static std::vector<std::string> names(const std::vector<const Renderer*>& list) {
        std::vector<std::string> out;
        for (const Renderer* r : list) out.push_back(r->entity().name());
        return out;
    }
};

TEST_F(RegistryTest, DrawListIsBySortOrderThenCreationOrder) {
    make("a", 1);
    make("b", 0);
    auto& c = make("c", 1);
    make("d", -5);
    using V = std::vector<std::string>;
    // b at 0 follows d at -5, and a comes before c because both are at 1 and a was made first.
    EXPECT_EQ(names(registry.draw_list()), (V{"d", "b", "a", "c"}));

    c.get<SpriteRenderer>()->set_sort_order(0);
    // c now ties with b at 0 and goes after it, being younger. The change shows without a step.
    EXPECT_EQ(names(registry.draw_list()), (V{"d", "b", "c", "a"}));
    c.get<SpriteRenderer>()->set_visible(false);
    EXPECT_EQ(names(registry.draw_list()), (V{"d", "b", "a"}));
    EXPECT_EQ(registry.renderers().size(), 4u);  // hidden by flag is still listed
}

TEST_F(RegistryTest, StaysConsistentThroughShowHideAndDestroy) {
    // The fixed seed makes the generator repeat its numbers, so a failing round can be reproduced.
    engine::Random rng(99);
    auto& group = world.create("group");
    // Away from the origin, so that a child's local position differs from its world position and a
    // sample taken from the wrong one shows.
    group.set_position(Vec3{100.0f, 50.0f, 0.0f});
    for (int i = 0; i < 6; ++i) make("child", rng.range(0, 3), &group);
    for (int i = 0; i < 6; ++i) make("loose", rng.range(0, 3));
    {
        auto& cam = world.create("cam");
        cam.add<Camera>();
        // The camera and the trail do not go through make, so they are recorded by hand.
        made.push_back(cam.ref());
        auto& trail = world.create("trail");
        trail.add<TrailRenderer>(8).set_sort_order(1);
        made.push_back(trail.ref());
    }
    expect_consistent();

    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The upper bound of range has to be exclusive here, as the result indexes `made`. The
        // pick may be an entity destroyed in an earlier round, in which case only actions 0 and 2
        // do anything.
        EntityRef pick =
            made[static_cast<std::size_t>(rng.range(0, static_cast<int>(made.size())))];
        const int action = rng.range(0, 10);
        if (action == 0) {
            group.set_active(!group.active_self());  // a whole subtree at once
        } else if (action == 1 && pick) {
            world.destroy(*pick);
        } else if (action == 2) {
            make("late", rng.range(0, 3), rng.range(0, 2) ? &group : nullptr);
        } else if (action == 3 && pick) {
            // Null for the camera's entity, which has no renderer.
            if (auto* r = pick->get<Renderer>()) r->set_sort_order(rng.range(0, 3));
        } else if (action == 4 && pick) {
            if (auto* r = pick->get<Renderer>()) r->set_visible(!r->visible());
        } else if (action == 5 && pick) {
            if (auto* r = pick->get<Renderer>()) r->set_enabled(!r->enabled());
        } else if (pick) {
            // Actions 6 to 9 end up here, so toggling a single entity is the most frequent change.
            pick->set_active(!pick->active_self());
        }
        // Steps come only every seventh round, so in the rounds between, the lists are also
        // checked while destroyed entities still wait to be freed.
        if (round % 7 == 0) {
            step();  // frees destroyed entities, and samples where the rest are
            expect_sampled_where_they_are();
        }
        expect_consistent();
        // Later rounds build on this state and would repeat the same failure up to 300 times.
        if (::testing::Test::HasFailure()) break;
    }
}

TEST_F(RegistryTest, TemplatesAreNotListedButTheirCopiesAre) {
    auto t = world.create_template("bullet");
    world.prototype(t).add<SpriteRenderer>("bullet").set_sort_order(2);
    make("ground", 0);
    // Only the ground counts: the template's own renderer exists but is not listed.
    EXPECT_EQ(registry.renderers().size(), 1u);
    auto& copy = world.instantiate(t);
    made.push_back(copy.ref());
    auto& later = make("later", 2);
    using V = std::vector<std::string>;
    // The copy carries the template's sort order of 2 and ties with "later", so its earlier
    // creation puts it first.
    EXPECT_EQ(names(registry.draw_list()), (V{"ground", "bullet", "later"}));
    EXPECT_EQ(copy.get<SpriteRenderer>()->sprite(), "bullet");
    EXPECT_LT(copy.get<SpriteRenderer>()->creation_order(),
              later.get<SpriteRenderer>()->creation_order());
    expect_consistent();
}

TEST_F(RegistryTest, DrawPositionBlendsTheLastTwoSteps) {
    auto& e = make("ship", 0);
    // Replaces the place make gave it, so the steps start from (2, 0) and reach (3, 0.5), then (4,
    // 1).
    e.set_position(Vec3{2.0f, 0.0f, 0.0f});
    e.add<test::Mover>().velocity = {1.0f, 0.5f};
    const auto& r = *e.get<SpriteRenderer>();

    step();
    step();  // previous (3, 0.5), current (4, 1)
    struct Case {
        float alpha;
        Vec3 expect;
    };
    // Alpha 0.5 gives the midpoint (3.5, 0.75). Values outside 0 to 1 are clamped, so -1 reads as
    // 0 and 2 as 1, and nothing is drawn beyond the two samples.
    const Case cases[] = {{0.0f, {3.0f, 0.5f}},
                          {0.5f, {3.5f, 0.75f}},
                          {1.0f, {4.0f, 1.0f}},
                          {-1.0f, {3.0f, 0.5f}},
                          {2.0f, {4.0f, 1.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("alpha " + std::to_string(c.alpha));
        Vec3 p = registry.draw_position(r, c.alpha);
        EXPECT_FLOAT_EQ(p.x, c.expect.x);
        EXPECT_FLOAT_EQ(p.y, c.expect.y);
    }

    // Shown again elsewhere: it appears there rather than sliding from the old place.
    e.set_active(false);
    e.set_position(Vec3{-50.0f, 0.0f, 0.0f});
    e.set_active(true);
    // Both ends of the blend must be the new place with no step taken, so showing an entity has to
    // reset the previous sample as well as the current one.
    EXPECT_FLOAT_EQ(registry.draw_position(r, 0.0f).x, -50.0f);
    EXPECT_FLOAT_EQ(registry.draw_position(r, 1.0f).x, -50.0f);
}

TEST_F(RegistryTest, SpriteMaterialIntsReadZeroUntilSetAndSurviveCloning) {
    auto t = world.create_template("slime");
    auto& proto = world.prototype(t).add<SpriteRenderer>("slime");
    proto.set_material_int("_Phase", 2);
    // Setting a name again replaces its value, which is why the copy has one entry and reads 3.
    proto.set_material_int("_Phase", 3);
    proto.set_white(true);
    auto& copy = *world.instantiate(t).get<SpriteRenderer>();
    EXPECT_EQ(copy.material_int("_Phase"), 3);
    EXPECT_EQ(copy.material_ints().size(), 1u);
    EXPECT_EQ(copy.material_int("_Other"), 0);
    // Checked after the read above, which must not have added an entry.
    EXPECT_FALSE(copy.has_material_int("_Other"));
    EXPECT_TRUE(copy.white());
    EXPECT_TRUE(copy.registered());
}

// A backend keeps its place in the list, so names are only ever appended: each sprite once,
// and again only to add the other facing.
TEST_F(RegistryTest, ExpectedSpritesAreListedOnceEachFacingAtMost) {
    using Named = std::vector<std::pair<std::string, bool>>;
    struct Case {
        const char* name;
        Named calls;
        Named listed;
    };
    const Case cases[] = {
        {"a name twice is listed once", {{"a", false}, {"a", false}}, {{"a", false}}},
        {"both facings after one add the other",
         {{"a", false}, {"a", true}, {"a", true}},
         {{"a", false}, {"a", true}}},
        {"one facing after both adds nothing", {{"a", true}, {"a", false}}, {{"a", true}}},
        {"names keep their order",
         {{"b", false}, {"a", true}, {"b", false}},
         {{"b", false}, {"a", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new registry for each case, as names are never removed from the list.
        engine::RenderRegistry fresh;
        for (const auto& [sprite, both] : c.calls) fresh.expect_drawing(sprite, both);
        Named listed;
        for (const auto& x : fresh.expected_sprites()) listed.emplace_back(x.sprite, x.both_facings);
        // Compares order as well as content. In the second case the call for both facings appends
        // an entry and leaves the first as it was, and the third call adds nothing.
        EXPECT_EQ(listed, c.listed);
    }
}

}  // namespace
