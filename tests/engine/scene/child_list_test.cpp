// The child lists and the tag index leave a hole where an entity leaves and close up later;
// every reader must still see what a plain ordered list would hold. Each case runs a sequence
// against a std::vector model of the container's children and of each tag's entities.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/world_fixture.h"

namespace {

enum class Op {
    Add,      // a new child of the container, tagged `tag` ("" for none), active unless arg
    Destroy,  // destroys the model's child at arg
    Leave,    // the child at arg becomes a root (as a dying enemy leaves its container)
    Rejoin,   // the oldest root that left comes back as the newest child
    Retag,    // the child at arg takes `tag`
    Hide,     // the child at arg is set inactive
    Step,     // a frame: the end of frame is where the world closes up its lists
    Check,    // compares every reader against the model
};

struct Action {
    Op op;
    int arg = 0;
    const char* tag = "";
};

struct Case {
    const char* name;
    std::vector<Action> actions;
};

const char* const kTags[] = {"A", "B"};

class ChildListTest : public test::WorldTest {
protected:
    engine::Entity& container = world.create("Enemys");
    std::vector<engine::Entity*> model;  // the container's children, in order
    std::vector<engine::Entity*> left;   // roots that left it, oldest first
    std::vector<std::vector<engine::Entity*>> tagged{2};
    int made = 0;

    std::vector<engine::Entity*>& tag_model(const std::string& tag) {
        return tagged[tag == "A" ? 0 : 1];
    }
    void untag(engine::Entity* e) {
        if (e->tag().empty()) return;
        auto& v = tag_model(e->tag());
        v.erase(std::find(v.begin(), v.end(), e));
    }

    void run(const Action& a) {
        switch (a.op) {
            case Op::Add: {
                auto& e = world.create("e" + std::to_string(made++), &container);
                e.set_tag(a.tag);
                if (*a.tag) tag_model(a.tag).push_back(&e);
                if (a.arg) e.set_active(false);
                model.push_back(&e);
                break;
            }
            case Op::Destroy: {
                engine::Entity* e = model.at(static_cast<std::size_t>(a.arg));
                untag(e);
                model.erase(model.begin() + a.arg);
                world.destroy(*e);
                break;
            }
            case Op::Leave: {
                engine::Entity* e = model.at(static_cast<std::size_t>(a.arg));
                model.erase(model.begin() + a.arg);
                e->set_parent(nullptr);
                left.push_back(e);
                break;
            }
            case Op::Rejoin: {
                engine::Entity* e = left.front();
                left.erase(left.begin());
                e->set_parent(&container);
                model.push_back(e);
                break;
            }
            case Op::Retag: {
                engine::Entity* e = model.at(static_cast<std::size_t>(a.arg));
                if (e->tag() == a.tag) break;
                untag(e);
                e->set_tag(a.tag);
                if (*a.tag) tag_model(a.tag).push_back(e);
                break;
            }
            case Op::Hide:
                model.at(static_cast<std::size_t>(a.arg))->set_active(false);
                break;
            case Op::Step:
                step();
                break;
            case Op::Check:
                check();
                break;
        }
    }

    void check() {
        // The raw slots first: reading children() closes the list up.
        const auto& slots = container.child_slots();
        std::vector<engine::Entity*> live;
        for (engine::Entity* e : slots) {
            if (e) live.push_back(e);
        }
        EXPECT_EQ(live, model) << "child_slots without its nulls";
        EXPECT_EQ(slots.empty(), model.empty());
        EXPECT_EQ(container.child_count(), model.size());
        EXPECT_EQ(container.children(), model);
        EXPECT_EQ(container.child_slots(), model) << "children() closed the list up";
        for (engine::Entity* e : model) EXPECT_EQ(container.find_child(e->name()), e);
        for (std::size_t t = 0; t < 2; ++t) {
            SCOPED_TRACE(kTags[t]);
            std::vector<engine::Entity*> active;
            for (engine::Entity* e : tagged[t]) {
                if (e->active()) active.push_back(e);
            }
            EXPECT_EQ(world.find_with_tag(kTags[t]), active.empty() ? nullptr : active.front());
            EXPECT_EQ(world.find_all_with_tag(kTags[t]), active);
        }
    }
};

std::vector<Action> adds(int n) {
    std::vector<Action> out;
    for (int i = 0; i < n; ++i) out.push_back({Op::Add, 0, kTags[i % 2]});
    return out;
}

std::vector<Action> operator+(std::vector<Action> a, const std::vector<Action>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(ChildListTest, SequencesReadAsAPlainOrderedList) {
    const Action look{Op::Check};
    const std::vector<Case> cases = {
        {"the oldest die first",
         adds(6) +
             std::vector<Action>{
                 {Op::Destroy, 0}, {Op::Destroy, 0}, look, {Op::Add, 0, "A"}, look}},
        {"the newest dies: no hole is kept",
         adds(4) + std::vector<Action>{{Op::Destroy, 3}, look, {Op::Destroy, 2}, {Op::Add}, look}},
        {"leaving and coming back goes to the end", adds(5) + std::vector<Action>{{Op::Leave, 1},
                                                                                  {Op::Leave, 0},
                                                                                  look,
                                                                                  {Op::Rejoin},
                                                                                  look,
                                                                                  {Op::Destroy, 1},
                                                                                  {Op::Rejoin},
                                                                                  look}},
        {"every child gone, then new ones",
         adds(3) + std::vector<Action>{{Op::Destroy, 1}, {Op::Destroy, 0}, {Op::Destroy, 0}, look} +
             adds(2) + std::vector<Action>{look}},
        // More than half holes: the next child closes the list up before anyone reads it.
        {"holes close up on an add", adds(8) + std::vector<Action>{{Op::Destroy, 0},
                                                                   {Op::Destroy, 1},
                                                                   {Op::Destroy, 2},
                                                                   {Op::Destroy, 0},
                                                                   {Op::Destroy, 1},
                                                                   {Op::Add, 0, "B"},
                                                                   look}},
        {"a retag goes to the end of the new tag's list",
         adds(4) + std::vector<Action>{{Op::Retag, 0, "B"},
                                       look,
                                       {Op::Retag, 0, "A"},
                                       {Op::Destroy, 2},
                                       look,
                                       {Op::Retag, 1, ""},
                                       look}},
        {"the first active one is found past holes and hidden ones",
         std::vector<Action>{{Op::Add, 1, "A"},
                             {Op::Add, 0, "A"},
                             {Op::Add, 0, "A"},
                             {Op::Add, 0, "A"},
                             {Op::Destroy, 1},
                             look,
                             {Op::Hide, 1},
                             look,
                             {Op::Destroy, 1},
                             look}},
        // A reader closes the list up under children that later leave: each is found where
        // it moved to, not where it was put.
        {"leaving after a closing up moved the rest",
         adds(6) + std::vector<Action>{{Op::Destroy, 0},
                                       {Op::Destroy, 1},
                                       look,
                                       {Op::Leave, 2},
                                       {Op::Destroy, 0},
                                       look,
                                       {Op::Rejoin},
                                       {Op::Leave, 0},
                                       look}},
        // Across frames: the world closes up the tag lists and reuses the freed entities.
        {"kills over several frames",
         adds(10) +
             std::vector<Action>{{Op::Destroy, 0},
                                 {Op::Destroy, 3},
                                 {Op::Step},
                                 look,
                                 {Op::Destroy, 0},
                                 {Op::Destroy, 0},
                                 {Op::Destroy, 0},
                                 {Op::Step}} +
             adds(4) +
             std::vector<Action>{
                 look, {Op::Destroy, 5}, {Op::Leave, 0}, {Op::Step}, look, {Op::Rejoin}, look}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty container.
        for (auto* e : model) world.destroy(*e);
        for (auto* e : left) world.destroy(*e);
        model.clear();
        left.clear();
        for (auto& v : tagged) v.clear();
        step();
        for (const Action& a : c.actions) run(a);
        check();
    }
}

// Long mixed churn against the model, closing-ups by readers and by adds included: a child
// must leave from its own place whatever moved since it was put there.
TEST_F(ChildListTest, ChurnWithReadersBetweenReadsAsAPlainOrderedList) {
    std::mt19937 rng(11);
    for (int i = 0; i < 3000; ++i) {
        const int roll = static_cast<int>(rng() % 100);
        const int at = model.empty() ? 0 : static_cast<int>(rng() % model.size());
        if (model.size() < 8 || roll < 40) {
            run({Op::Add, 0, kTags[rng() % 2]});
        } else if (roll < 60) {
            run({Op::Destroy, at});
        } else if (roll < 75) {
            run({Op::Leave, at});
        } else if (roll < 85 && !left.empty()) {
            run({Op::Rejoin});
        } else if (roll < 92) {
            (void)container.children();  // a reader closes the list up
        } else {
            run({Op::Step});
        }
        if (i % 100 == 0) {
            SCOPED_TRACE(i);
            check();
        }
    }
    check();
}

// A container nobody reads still keeps its room bounded: a list that only grew with holes
// would walk and hold every enemy a long run ever had.
TEST_F(ChildListTest, AnUnreadListStaysWithinTwiceItsChildren) {
    for (int i = 0; i < 1000; ++i) {
        run({Op::Add, 0, "A"});
        if (model.size() > 10) run({Op::Destroy, 0});
        ASSERT_LE(container.child_slots().size(), 2 * model.size() + 1) << "after " << i;
    }
    check();
}

// Readers that walk the slots (the weapons) while a kill happens see a null, never a shift.
TEST_F(ChildListTest, AWalkOverTheSlotsSurvivesKillsOnTheWay) {
    for (int i = 0; i < 6; ++i) run({Op::Add, 0, "A"});
    const std::vector<engine::Entity*> before = model;
    std::vector<engine::Entity*> visited;
    const auto& slots = container.child_slots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) continue;
        visited.push_back(slots[i]);
        if (i % 2 == 0) world.destroy(*slots[i]);                          // itself
        if (i + 1 < slots.size() && i == 1) world.destroy(*slots[i + 1]);  // the next one
    }
    EXPECT_EQ(visited, (std::vector<engine::Entity*>{before[0], before[1], before[3], before[4],
                                                     before[5]}));
    EXPECT_EQ(container.children(),
              (std::vector<engine::Entity*>{before[1], before[3], before[5]}));
}

// Destroying a parent whose list holds holes takes every child still in it, and only those.
TEST_F(ChildListTest, DestroyingAParentWithHolesTakesTheRest) {
    for (int i = 0; i < 4; ++i) run({Op::Add, 0, "A"});
    engine::EntityRef kept = *model[1];
    run({Op::Leave, 1});
    std::vector<engine::EntityRef> rest;
    for (engine::Entity* e : model) rest.emplace_back(*e);
    run({Op::Destroy, 0});
    world.destroy(container);
    for (const auto& r : rest) EXPECT_FALSE(r);
    EXPECT_TRUE(kept);
    EXPECT_EQ(world.find_with_tag("A"), kept.get());
}

}  // namespace
