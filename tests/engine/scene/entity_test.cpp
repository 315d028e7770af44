/*
 * Checks what the world reports about entities as they are destroyed, hidden, retagged or moved to
 * another parent, and how lookups by type answer for behaviours and systems. The tests build small
 * trees in the fixture's world, change them and move time on with step(), which counts as 0.02 s
 * of game time. Where the order of callbacks matters, Recorder behaviours write to the fixture's
 * log. They are pointed at it by hand after add(), so a test chooses which calls it sees.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "common/world_fixture.h"
#include "recorder.h"

namespace {

class EntityTest : public test::WorldTest {};

// One destroy call must empty the refs to the entity, to its child and to its behaviour, before
// any frame has ended.
TEST_F(EntityTest, RefsReadEmptyAtOnceAfterDestroyAndAfterSlotReuse) {
    auto& e = world.create("e");
    auto& child = world.create("child", &e);
    auto& r = e.add<test::Recorder>();
    engine::EntityRef ref = e, child_ref = child;
    engine::Ref<test::Recorder> rref = r;
    EXPECT_TRUE(ref);
    world.destroy(e);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(child_ref);
    EXPECT_FALSE(rref);
    EXPECT_EQ(rref.get(), nullptr);
    step();
    // The step freed two entities, so ten new ones give their memory a chance to be taken again.
    // An old ref must not come back to life as a ref to the newcomer.
    for (int i = 0; i < 10; ++i) world.create();  // reuse freed slots
    EXPECT_FALSE(ref);
    EXPECT_FALSE(child_ref);
    EXPECT_FALSE(engine::EntityRef{});
}

// The name, the tag and the count all drop the entity inside the destroy call. `e` may still be
// read only because no step() comes before the last checks: the end of the frame is what frees it.
TEST_F(EntityTest, DestroyIsDeferredInMemoryButImmediateInLookups) {
    auto& e = world.create("boss");
    e.set_tag("EnemyBoss");
    world.destroy(e);
    EXPECT_EQ(world.find("boss"), nullptr);
    EXPECT_EQ(world.find_with_tag("EnemyBoss"), nullptr);
    EXPECT_TRUE(e.destroyed());  // memory still valid within the frame
    EXPECT_EQ(world.entity_count(), 0u);
}

// The delay runs on scaled game time. Four steps reach 0.08 s, short of 0.1 s; five real seconds
// at scale zero add nothing; one more step reaches 0.1 s and the entity goes.
TEST_F(EntityTest, DestroyAfterScaledSeconds) {
    auto& e = world.create();
    engine::EntityRef ref = e;
    world.destroy(e, engine::GameSeconds{0.1f});
    step(4);
    EXPECT_TRUE(ref);
    world.set_time_scale(0.0f);
    world.frame(engine::RealSeconds{5.0f});
    EXPECT_TRUE(ref);
    world.set_time_scale(1.0f);
    step();
    EXPECT_FALSE(ref);
}

// `a` is created and tagged before `b`, so `b` can answer only once `a` is hidden.
TEST_F(EntityTest, FindByTagAndNameSeeOnlyActiveOldestFirst) {
    auto& a = world.create("x");
    auto& b = world.create("x");
    a.set_tag("enemy");
    b.set_tag("enemy");
    EXPECT_EQ(world.find_with_tag("enemy"), &a);
    EXPECT_EQ(world.find("x"), &a);
    a.set_active(false);
    EXPECT_EQ(world.find_with_tag("enemy"), &b);
    EXPECT_EQ(world.find("x"), &b);
    EXPECT_EQ(world.find_all_with_tag("enemy").size(), 1u);
    // The retag takes `b` out of the old tag at once. `a` still carries "enemy" but is hidden, so
    // the lookup finds nobody.
    b.set_tag("Player");
    EXPECT_EQ(world.find_with_tag("enemy"), nullptr);
    EXPECT_EQ(world.find_with_tag("Player"), &b);
}

// active() needs the entity's own flag and that of every ancestor, while active_self() reads the
// own flag alone. Moving the leaf to another parent must therefore change active() without
// touching its flag.
TEST_F(EntityTest, ActiveFollowsTheHierarchy) {
    auto& root = world.create("root");
    auto& mid = world.create("mid", &root);
    auto& leaf = world.create("leaf", &mid);
    mid.set_active(false);
    EXPECT_FALSE(leaf.active());
    EXPECT_TRUE(leaf.active_self());
    leaf.set_parent(&root);
    EXPECT_TRUE(leaf.active());
    // Back under `mid`, the leaf is hidden by it again. Once `root` is off and `mid` is on, `root`
    // alone hides the leaf, so turning `root` on must be enough to show it.
    leaf.set_parent(&mid);
    root.set_active(false);
    mid.set_active(true);
    EXPECT_FALSE(leaf.active());
    root.set_active(true);
    EXPECT_TRUE(leaf.active());
}

// Four entities exist before the destroy. `a` takes `a1` with it, which leaves `p` and `b`, and
// the parent's list is already right without a step.
TEST_F(EntityTest, DestroyTakesChildrenAndLeavesParent) {
    auto& parent = world.create("p");
    auto& a = world.create("a", &parent);
    auto& b = world.create("b", &parent);
    world.create("a1", &a);
    world.destroy(a);
    EXPECT_EQ(parent.children(), (std::vector<engine::Entity*>{&b}));
    EXPECT_EQ(world.entity_count(), 2u);
    EXPECT_EQ(world.find("a1"), nullptr);
}

TEST_F(EntityTest, DestroyInsideCallbackStopsThatEntitysLaterCallbacks) {
    struct Killer : engine::Cloneable<Killer> {
        void on_step() override { world().destroy(entity()); }
    };
    auto& e = world.create();
    // The Killer has to be added before the Recorder so that its on_step runs first.
    e.add<Killer>();
    auto& r = e.add<test::Recorder>();
    // add() has already run create and show while the log was null, so the expected list begins at
    // start.
    r.log = &log;
    // The second step shows that nothing more reaches the destroyed entity in the next frame
    // either.
    step(2);
    // No "r:step": the Killer ahead of it destroyed the entity in that step.
    EXPECT_EQ(log, (std::vector<std::string>{"r:start", "r:frame", "r:hide", "r:destroy"}));
}

// A destroy from inside another destroy's callbacks must finish both subtrees, each callback
// once, and the outer one must go on with the rest of its subtree afterwards.
TEST_F(EntityTest, DestroyFromADestroyCallbackFinishesBothSubtrees) {
    // Holds a ref and not a raw pointer, so that it does nothing if the other entity is already
    // gone when its own turn comes.
    struct DestroysOther : engine::Cloneable<DestroysOther> {
        engine::EntityRef other;
        void on_destroy() override {
            if (engine::Entity* e = other.get()) world().destroy(*e);
        }
    };
    auto record = [&](engine::Entity& e, const char* id) {
        auto& r = e.add<test::Recorder>();
        r.log = &log;
        r.id = id;
    };
    auto& x = world.create("x");
    auto& x1 = world.create("x1", &x);
    auto& x2 = world.create("x2", &x);
    auto& y = world.create("y");
    auto& y1 = world.create("y1", &y);
    record(x, "x");
    // Added ahead of x1's Recorder, so the destroy of `y` runs in the middle of x1's own teardown.
    // All of y's and y1's entries must then come before "x1:hide", and `x2` must still get its
    // turn after that.
    x1.add<DestroysOther>().other = y;
    record(x1, "x1");
    record(x2, "x2");
    record(y, "y");
    record(y1, "y1");
    log.clear();
    world.destroy(x);
    EXPECT_EQ(log, (std::vector<std::string>{"x:hide", "x:destroy", "y:hide", "y:destroy",
                                             "y1:hide", "y1:destroy", "x1:hide", "x1:destroy",
                                             "x2:hide", "x2:destroy"}));
    EXPECT_EQ(world.entity_count(), 0u);
    // The same again on the next frame: nothing of the first round is left over.
    step();
    // `z` has no Recorder, so the log should hold z1's two entries alone; an entry from any other
    // id would come from the first round.
    auto& z = world.create("z");
    record(world.create("z1", &z), "z1");
    log.clear();
    world.destroy(z);
    EXPECT_EQ(log, (std::vector<std::string>{"z1:hide", "z1:destroy"}));
}

// The requests are made out of due order and with ties: `c` and `e` share 0.04 s, `b` and `d`
// share 0.06 s. Ties must go in the order they were asked for, and "late", asked for first, must
// not hold up the others.
TEST_F(EntityTest, DelayedDestroysComeDueInRequestOrderAndLeaveTheRest) {
    struct Case {
        const char* id;
        float delay;
    };
    const Case cases[] = {{"late", 0.1f}, {"b", 0.06f}, {"c", 0.04f}, {"d", 0.06f}, {"e", 0.04f}};
    for (const Case& c : cases) {
        auto& e = world.create(c.id);
        auto& r = e.add<test::Recorder>();
        r.log = &log;
        r.id = c.id;
        world.destroy(e, engine::GameSeconds{c.delay});
    }
    // Keeps the ids of the ":destroy" entries and clears the log, so each call reports only what
    // went since the one before.
    auto destroyed = [&] {
        std::vector<std::string> out;
        for (const std::string& l : log) {
            if (l.ends_with(":destroy")) out.push_back(l.substr(0, l.find(':')));
        }
        log.clear();
        return out;
    };
    step();
    EXPECT_EQ(destroyed(), std::vector<std::string>{});
    step();  // 0.04 s
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"c", "e"}));
    step();  // 0.06 s
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"b", "d"}));
    step();
    EXPECT_EQ(destroyed(), std::vector<std::string>{});
    step();  // 0.1 s
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"late"}));
    EXPECT_EQ(world.entity_count(), 0u);
}

// Lookups by type: the exact type wins, then a base class or an interface finds the first
// behaviour that is one, and a type the entity lacks finds nothing.
struct Walker : engine::Cloneable<Walker> {};
struct Runner final : Walker {};
struct Hurtable {
    virtual ~Hurtable() = default;
};
// Hurtable is not a behaviour type, so finding it means crossing from the behaviour to its other
// base. That base can sit at a different address, hence the cast in the test's comparison.
struct Target : engine::Cloneable<Target>, Hurtable {};

TEST_F(EntityTest, GetFindsTheExactTypeThenTheFirstThatIsOne) {
    auto& e = world.create("e");
    EXPECT_EQ(e.get<Walker>(), nullptr);
    auto& runner = e.add<Runner>();
    EXPECT_EQ(e.get<Walker>(), &runner) << "a base class finds the derived behaviour";
    EXPECT_EQ(e.get<Runner>(), &runner);
    // The same lookup answered with `runner` a moment ago. Adding the exact type must change that
    // answer although `runner` is older.
    auto& walker = e.add<Walker>();
    EXPECT_EQ(e.get<Walker>(), &walker) << "the exact type before a derived one";
    EXPECT_EQ(e.get<engine::Behaviour>(), &runner) << "the root class: the first behaviour";
    EXPECT_EQ(e.get<Hurtable>(), nullptr);
    auto& target = e.add<Target>();
    EXPECT_EQ(e.get<Hurtable>(), static_cast<Hurtable*>(&target)) << "an interface";
    EXPECT_EQ(e.get<Target>(), &target);
}

struct Clock : engine::System {};
struct Ticker : Clock {};
struct Sound : engine::System {};

// Lookups are kept per type; each change of the systems must show in the next answer.
TEST_F(EntityTest, SystemLookupFollowsSystemsAsTheyComeAndGo) {
    // The world takes these locals by reference and outlives the test body, so the cases have to
    // end with all three removed.
    Clock clock;
    Ticker ticker;
    Sound sound;
    struct Expect {
        const char* after;
        std::function<void()> change;
        engine::System *clock, *ticker, *sound;
    };
    // The cases build on each other: each `change` acts on the systems the earlier ones left, so
    // they can't be reordered or run alone.
    const std::vector<Expect> cases = {
        {"none yet", [] {}, nullptr, nullptr, nullptr},
        {"a derived system answers for its base", [&] { world.add_system(ticker); }, &ticker,
         &ticker, nullptr},
        {"the first that is one wins", [&] { world.add_system(clock); }, &ticker, &ticker, nullptr},
        {"an unrelated one", [&] { world.add_system(sound); }, &ticker, &ticker, &sound},
        {"the first removed, the next answers", [&] { world.remove_system(ticker); }, &clock,
         nullptr, &sound},
        {"all removed",
         [&] {
             world.remove_system(clock);
             world.remove_system(sound);
         },
         nullptr, nullptr, nullptr},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.after);
        c.change();
        for (int twice = 0; twice < 2; ++twice) {  // the kept answer as well as the first
            EXPECT_EQ(world.system<Clock>(), c.clock);
            EXPECT_EQ(world.system<Ticker>(), c.ticker);
            EXPECT_EQ(world.system<Sound>(), c.sound);
        }
    }
}

// Freed entities wait to be made again instead of going back to the allocator; under ASan
// they are poisoned while they wait, so a raw pointer kept past the end is reported.
#if defined(__SANITIZE_ADDRESS__)
TEST_F(EntityTest, UseOfAFreedEntityIsReportedUnderAsanUntilItIsMadeAgain) {
    auto& parent = world.create("parent");
    auto& e = world.create("gone", &parent);
    engine::Entity* kept = &e;
    world.destroy(e);
    EXPECT_EQ(kept->name(), "gone") << "destroyed, but not freed before the frame ends";
    step();
    // EXPECT_DEATH runs the read in a child process, so this test carries on afterwards. Printing
    // the value keeps the read from being dropped as unused.
    EXPECT_DEATH(std::fprintf(stderr, "%d\n", kept->layer()), "use-after-poison");
    EXPECT_DEATH(std::fprintf(stderr, "%zu\n", kept->name().size()), "use-after-poison");
    // Made again from the spares, it is whole and usable.
    auto& again = world.create("again", &parent);
    // Without the same address the checks below would say nothing about reuse, so the test stops
    // here if it differs.
    ASSERT_EQ(&again, kept);
    EXPECT_EQ(again.name(), "again");
    EXPECT_EQ(again.parent(), &parent);
}
#endif

}  // namespace
