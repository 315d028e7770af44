// Copies of a template made and destroyed in a steady scene allocate nothing once as many
// have been alive at once before: entities, behaviours, their lists, long names, routine
// frames, and what the drawn components copy or bind (a sprite and its flash switch, a trail's
// ring, an animator's clips and end listener) are all reused. The binary links the benches'
// counting operator new.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "heap_counter.h"
#include "render_fixture.h"

namespace {

using engine::GameSeconds;

// Lives a second, then destroys its entity from a routine, as projectiles do; binds to its
// animator's end of clip as weapons with a flourish do.
struct Expiring : engine::Cloneable<Expiring> {
    float life = 1.0f;
    int flourishes = 0;
    void on_create() override {
        entity().get<engine::Animator>()->on_clip_end("flourish", *this, &Expiring::flourished);
        start(expire());
    }
    void flourished() { ++flourishes; }
    engine::Routine expire() {
        co_await engine::wait(GameSeconds{life});
        world().destroy(entity());
    }
};

// Larger than most, to take another of the pool's size classes.
struct Bulky : engine::Cloneable<Bulky> {
    std::array<char, 600> bytes{};
    void on_step() override { ++bytes[0]; }
};

class SteadyCreation : public test::RenderTest {};

TEST_F(SteadyCreation, CopiesOfATemplateAllocateNothingOnceTheCrowdHasPeaked) {
    const engine::TemplateRef t = world.create_template("projectile");
    engine::Entity& proto = world.prototype(t);
    proto.set_name("a projectile with a name too long to keep inline");
    proto.set_tag("Projectile");
    proto.add<engine::SpriteRenderer>("a sprite named past the inline room")
        .set_material_int("_BeAttack", 0);
    proto.add<engine::TrailRenderer>();
    auto& anim = proto.add<engine::Animator>();
    anim.add_clip("flourish", 0.1f, false);
    anim.add_clip("rest", 1.0f, true);
    anim.add_transition("resting", true, "rest");
    anim.set_bool("resting", false);
    proto.add<Expiring>();
    proto.add<Bulky>();
    proto.create_child("its glow, also named past the inline room").add<Bulky>();

    // Ten copies a step for a second and a half: at most 500 alive at once.
    auto wave = [&] {
        for (int s = 0; s < 75; ++s) {
            for (int i = 0; i < 10; ++i) world.instantiate(t);
            step();
        }
        step(60);
    };
    wave();
    ASSERT_EQ(world.entity_count(), 0u) << "the copies should have expired";
    const std::size_t before = bench::heap_allocations();
    wave();
    EXPECT_EQ(bench::heap_allocations() - before, 0u);
    EXPECT_EQ(world.entity_count(), 0u);
}

// A crowd that grows by one copy a step, never shrinking, reaches a new peak in every step:
// the entities (their name room, their slots) and the blocks of their behaviours must come a
// batch at a time that grows with the crowd, so only a few of those steps ask the heap.
TEST_F(SteadyCreation, AGrowingCrowdAllocatesInFewOfItsSteps) {
    const engine::TemplateRef t = world.create_template("enemy");
    engine::Entity& proto = world.prototype(t);
    proto.set_name("an enemy with a name too long to keep inline");
    proto.add<engine::SpriteRenderer>("an enemy's sprite").set_material_int("_BeAttack", 0);
    proto.add<Bulky>();
    constexpr int kSteps = 3000;
    int allocating = 0;
    for (int s = 0; s < kSteps; ++s) {
        const std::size_t before = bench::heap_allocations();
        world.instantiate(t);
        step();
        allocating += bench::heap_allocations() != before;
    }
    EXPECT_EQ(world.entity_count(), static_cast<std::size_t>(kSteps));
    // Batches a quarter or more of what was made: about 20 of them to reach 3,000, and the
    // world's own lists double beside them.
    EXPECT_LE(allocating, 60);
}

}  // namespace
