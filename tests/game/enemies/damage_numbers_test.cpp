// Damage numbers in a crowd: hits on one enemy merge into one growing number, at most a
// capped count are shown (the oldest giving way), the setting hides them all, and a steady
// battle makes no new number entities once the canvas's pool has grown.
#include "game/enemies/damage_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/widgets.h"
#include "game/enemies/bare_battle_fixture.h"
#include "game/enemies/enemy_contorller.h"
#include "game/enemies/enemy_motion.h"

namespace {

using engine::Vec2;
using game::DamageNumbers;
using game::EnemyContorller;
using game::GlobalToolBox;

class DamageNumbersTest : public test::BareBattleTest {
protected:
    engine::Entity& canvas = make_main_canvas();
    engine::TemplateRef number = hit_text_template(0.5f, 90.0f);
    engine::TemplateRef pig = enemy_template<EnemyContorller>("Pig", [this](EnemyContorller& e) {
        e.Hp = 1e9f;  // never dies: only its numbers matter here
        e.speed = 0.0f;
        e.hitText = number;
    });

    std::vector<EnemyContorller*> enemies(int n) {
        std::vector<EnemyContorller*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(&spawn<EnemyContorller>(pig, Vec2{0.05f * static_cast<float>(i), 0.0f}));
        return out;
    }
    std::vector<engine::Entity*> shown() const {
        std::vector<engine::Entity*> out;
        for (engine::Entity* c : canvas.children())
            if (c->active()) out.push_back(c);
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (engine::Entity* c : shown()) out.push_back(c->get<engine::Text>()->text());
        std::sort(out.begin(), out.end());
        return out;
    }
};

struct Hit {
    int enemy;
    float at;  // game seconds after the first hit
    float h;
};

struct MergeCase {
    const char* name;
    std::vector<Hit> hits;
    std::vector<std::string> want;  // the texts shown just after the last hit, sorted
};

TEST_F(DamageNumbersTest, HitsOnOneEnemyWithinTheWindowMergeIntoOneRisingSum) {
    const MergeCase cases[] = {
        {"three hits in the window", {{0, 0.0f, 10.0f}, {0, 0.1f, 12.5f}, {0, 0.3f, 7.9f}}, {"30"}},
        {"the window runs from the first hit, not the last",
         {{0, 0.0f, 10.0f}, {0, 0.2f, 10.0f}, {0, 0.36f, 10.0f}, {0, 0.44f, 4.0f}},
         {"30", "4"}},
        {"a hit after the window starts a new number",
         {{0, 0.0f, 10.0f}, {0, 0.42f, 5.0f}},
         {"10", "5"}},
        {"two enemies, two numbers",
         {{0, 0.0f, 10.0f}, {1, 0.0f, 6.0f}, {0, 0.1f, 1.0f}},
         {"11", "6"}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<EnemyContorller*> pigs = enemies(2);
        float now = 0.0f;
        for (const Hit& hit : c.hits) {
            run_seconds(hit.at - now);
            now = hit.at;
            pigs[static_cast<std::size_t>(hit.enemy)]->GetHurt(hit.h);
        }
        EXPECT_EQ(texts(), c.want);
        run_seconds(2.0f);
        ASSERT_TRUE(shown().empty());
        for (EnemyContorller* p : pigs) world.destroy(p->entity());
        step();
    }
}

// A merged hit starts the number's life again, where it stands: it does not jump back down.
TEST_F(DamageNumbersTest, AMergedHitStartsTheNumbersLifeAgainWhereItStands) {
    EnemyContorller& p = *enemies(1)[0];
    p.GetHurt(3.0f);
    engine::Entity& n = *shown().at(0);
    run_seconds(0.3f);
    const float risen = n.get<engine::UiRect>()->canvas_centre().y;
    p.GetHurt(4.0f);
    EXPECT_EQ(n.get<engine::UiRect>()->canvas_centre().y, risen);
    EXPECT_EQ(texts(), std::vector<std::string>{"7"});
    run_seconds(0.48f);
    EXPECT_EQ(shown().size(), 1u) << "0.78 s after the first hit, 0.48 s after the merge";
    run_seconds(0.04f);
    EXPECT_TRUE(shown().empty());
}

TEST_F(DamageNumbersTest, PastTheCapTheOldestNumbersGoFirst) {
    const int over = 10;
    const int n = static_cast<int>(DamageNumbers::kMaxAlive) + over;
    std::vector<EnemyContorller*> pigs = enemies(n);
    for (int i = 0; i < n; ++i) {
        pigs[static_cast<std::size_t>(i)]->GetHurt(static_cast<float>(i + 1));
        if (i % 7 == 6) step();  // spread over a few steps, as a battle's hits are
    }
    std::vector<std::string> want;
    for (int i = over; i < n; ++i) want.push_back(std::to_string(i + 1));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(texts(), want);
    EXPECT_EQ(canvas.children().size(), DamageNumbers::kMaxAlive);

    // A merge into a number that gave way lands on a new one: "1" is gone, so this is "5".
    pigs[0]->GetHurt(5.0f);
    EXPECT_EQ(shown().size(), DamageNumbers::kMaxAlive);
    const std::vector<std::string> now = texts();
    EXPECT_NE(std::find(now.begin(), now.end(), "5"), now.end());
    EXPECT_EQ(std::find(now.begin(), now.end(), std::to_string(over + 1)), now.end())
        << "the oldest still shown gave way to it";
}

// A hit merges only into a number still on screen, however the earlier one left it.
TEST_F(DamageNumbersTest, AHitNeverMergesIntoANumberThatLeftTheScreen) {
    using Change = std::function<void()>;
    const Change nothing = [] {};
    const Change hide = [this] { canvas.set_active(false); };
    const Change show = [this] { canvas.set_active(true); };
    struct Case {
        const char* name;
        Change first, second, last;  // before the first hit, before the second, after it
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"nothing between: merged", nothing, nothing, nothing, {"15"}},
        {"the first number destroyed",
         nothing,
         [this] { world.destroy(*shown().at(0)); },
         nothing,
         {"5"}},
        {"the canvas hidden over the second hit", nothing, hide, show, {"10", "5"}},
        {"the canvas hidden over both hits", hide, nothing, show, {"10", "5"}},
        {"the canvas hidden and shown again before it",
         nothing,
         [&] {
             hide();
             step();
             show();
         },
         nothing,
         {"15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyContorller& p = *enemies(1)[0];
        c.first();
        p.GetHurt(10.0f);
        c.second();
        p.GetHurt(5.0f);
        c.last();
        EXPECT_EQ(texts(), c.want);
        run_seconds(2.0f);
        ASSERT_TRUE(shown().empty());
        world.destroy(p.entity());
        step();
    }
}

engine::Routine wake_after(float s, bool& woke) {
    co_await engine::wait(engine::GameSeconds(s));
    woke = true;
}

// The board hides its numbers without a routine each, in the step a routine's wait begun at
// the number's (last) hit would have ended.
TEST_F(DamageNumbersTest, ANumberVanishesInTheStepItsOwnWaitWouldHaveEnded) {
    struct Case {
        const char* name;
        float ttl;
        int merge_after;  // steps to a second hit on the same enemy, or -1 for none
    };
    const Case cases[] = {
        {"the game's 0.5 s", 0.5f, -1},
        {"a time between two steps", 0.33f, -1},
        {"shorter than a step", 0.004f, -1},
        {"no time at all", 0.0f, -1},
        {"its life begun again by a merged hit", 0.5f, 7},
        {"a merged hit between two steps' time", 0.33f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyContorller& p = *enemies(1)[0];
        p.hitText = hit_text_template(c.ttl, 90.0f);
        engine::RoutineOwner owner;
        bool woke = false;
        p.GetHurt(1.0f);
        engine::RoutineHandle probe = world.scheduler().start(wake_after(c.ttl, woke), owner);
        ASSERT_EQ(shown().size(), 1u);
        for (int s = 1; s <= 40; ++s) {
            step();
            if (s == c.merge_after) {
                world.scheduler().stop(probe);
                p.GetHurt(1.0f);
                probe = world.scheduler().start(wake_after(c.ttl, woke), owner);
            }
            ASSERT_EQ(shown().size(), woke ? 0u : 1u) << "step " << s;
        }
        EXPECT_TRUE(woke);
        world.scheduler().stop_all(owner);
        world.destroy(p.entity());
        step();
    }
}

// Numbers that vanish in one step go back to the pool in the order their lives began, as
// their own routines resumed: the next hits take them in the same order as before.
TEST_F(DamageNumbersTest, NumbersVanishingTogetherAreParkedInTheOrderTheirLivesBegan) {
    std::vector<EnemyContorller*> pigs = enemies(6);
    pigs[0]->GetHurt(1.0f);
    pigs[1]->GetHurt(1.0f);
    pigs[2]->GetHurt(1.0f);
    pigs[0]->GetHurt(1.0f);  // merged: its life begins again after the others'
    const std::vector<engine::Entity*> numbers = shown();
    ASSERT_EQ(numbers.size(), 3u);
    run_seconds(1.0f);
    ASSERT_TRUE(shown().empty());
    // Parked 1, 2, 0; the pool hands out the last parked first.
    const std::vector<engine::Entity*> want = {numbers[0], numbers[2], numbers[1]};
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<engine::Entity*> before = shown();
        pigs[3 + i]->GetHurt(1.0f);
        std::vector<engine::Entity*> fresh;
        for (engine::Entity* n : shown())
            if (std::find(before.begin(), before.end(), n) == before.end()) fresh.push_back(n);
        EXPECT_EQ(fresh, std::vector<engine::Entity*>{want[i]});
    }
}

// What lets a step's kills share one wait for their deaths: a hit's number starts no
// routine, so nothing starts between two deaths. (A number the pool has none for yet is
// made shown, and that first showing starts a routine, stopped as it is hidden to be placed.)
TEST_F(DamageNumbersTest, AHitsNumberStartsNoRoutine) {
    GlobalToolBox::isSparklingWhite = 1;  // no flash either
    std::vector<EnemyContorller*> pigs = enemies(3);
    for (EnemyContorller* p : pigs) p->GetHurt(1.0f);
    run_seconds(1.0f);  // the pool holds three
    ASSERT_TRUE(shown().empty());
    const std::uint64_t before = world.scheduler().started_count();
    pigs[0]->GetHurt(1.0f);
    pigs[1]->GetHurt(1.0f);
    pigs[0]->GetHurt(1.0f);
    EXPECT_EQ(shown().size(), 2u);
    EXPECT_EQ(world.scheduler().started_count(), before);
    pigs[2]->Hp = 1.0f;
    pigs[2]->GetHurt(5.0f);
    EXPECT_EQ(world.scheduler().started_count(), before + 1) << "the death's routine alone";
}

TEST_F(DamageNumbersTest, TheHitDisplaySettingHidesEveryNumber) {
    GlobalToolBox::isHitTextDisplay = 1;
    std::vector<EnemyContorller*> pigs = enemies(5);
    for (int round = 0; round < 10; ++round) {
        for (EnemyContorller* p : pigs) p->GetHurt(3.0f);
        step(5);
    }
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(canvas.children().empty());
}

TEST_F(DamageNumbersTest, ANumberFadesOverTheLastPartOfItsLife) {
    enemies(1)[0]->GetHurt(3.0f);
    const engine::Text& text = *shown().at(0)->get<engine::Text>();
    run_seconds(0.2f);
    EXPECT_EQ(text.color().a, 1.0f);
    run_seconds(0.2f);
    EXPECT_LT(text.color().a, 0.5f);
    EXPECT_GT(text.color().a, 0.0f);
}

// Eighty enemies under fire every step want far more numbers than the cap: after the first
// second the pool holds all the battle needs and no entity is made again.
TEST_F(DamageNumbersTest, ASteadyBattleMakesNoNewNumbersOnceThePoolHasGrown) {
    std::vector<EnemyContorller*> pigs = enemies(80);
    auto battle = [&](float seconds) {
        for (int s = 0; s < static_cast<int>(seconds / engine::kFixedStep); ++s) {
            for (EnemyContorller* p : pigs) p->GetHurt(1.0f);
            step();
        }
    };
    battle(1.0f);
    const std::uint64_t made = world.created_count();
    const std::size_t live = world.entity_count();
    battle(4.0f);
    EXPECT_EQ(world.created_count(), made);
    EXPECT_EQ(world.entity_count(), live);
    EXPECT_LE(canvas.children().size(), DamageNumbers::kMaxAlive);
}

}  // namespace

// Canvas space, +y down; the player at (500, 900) with 100 pixels kept clear.
TEST(ClearOfPlayer, NumbersStartOutsideTheGlyphAndNeverRiseIntoIt) {
    const Vec2 player{500.0f, 900.0f};
    constexpr float keep = 100.0f;
    struct Case {
        const char* name;
        Vec2 at, want;
    };
    const Case cases[] = {
        {"far away: where it was", {800, 300}, {800, 300}},
        {"just at the edge: where it was", {600, 900}, {600, 900}},
        {"on the centre: straight up", {500, 900}, {500, 800}},
        {"above and left: pushed out along its side", {470, 860}, {440, 820}},
        {"level to the right: pushed out right", {550, 900}, {600, 900}},
        {"below and right: out sideways, same height", {520, 950}, {600, 950}},
        {"below and left: out sideways, same height", {490, 980}, {400, 980}},
        {"straight below: out to the right", {500, 930}, {600, 930}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 got = game::clear_of_player(c.at, player, keep);
        EXPECT_NEAR(got.x, c.want.x, 1e-3f);
        EXPECT_NEAR(got.y, c.want.y, 1e-3f);
        // Numbers only rise: every height from here up stays clear.
        for (float lift = 0.0f; lift <= 200.0f; lift += 10.0f)
            EXPECT_GE((got - Vec2{0.0f, lift} - player).length(), keep - 1e-3f) << lift;
    }
}

// An enemy pressing on the player gets its number beside the player's glyph, not over it;
// one at a distance keeps its number over itself.
TEST_F(DamageNumbersTest, ANumberOfAnEnemyOnThePlayerStartsClearOfItsGlyph) {
    make_player(Vec2{1.0f, 1.0f});
    engine::Camera* cam = engine::Camera::main(world);
    ASSERT_NE(cam, nullptr);
    const Vec2 player = cam->world_to_screen(engine::Vec3{1.0f, 1.0f, 0.0f});
    const Vec2 glyph_edge = cam->world_to_screen(engine::Vec3{1.0f + 46.0f / 180.0f, 1.0f, 0.0f});
    const float glyph = (glyph_edge - player).length();
    struct Case {
        const char* name;
        Vec2 enemy;
        bool moved;
    };
    const Case cases[] = {
        {"on the player", {1.0f, 1.0f}, true},
        {"touching it from below", {1.1f, 0.8f}, true},
        {"three units off", {4.0f, 1.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyContorller& e = spawn<EnemyContorller>(pig, c.enemy);
        e.GetHurt(5.0f);
        ASSERT_EQ(shown().size(), 1u);
        const Vec2 at = shown()[0]->get<engine::UiRect>()->canvas_centre();
        const Vec2 over = cam->world_to_screen(engine::Vec3{c.enemy, 0.0f});
        if (c.moved) {
            EXPECT_GE((at - player).length(), glyph + 30.0f);
        } else {
            EXPECT_NEAR(at.x, over.x, 1.0f);
            EXPECT_NEAR(at.y, over.y, 1.0f);
        }
        run_seconds(2.0f);
        world.destroy(e.entity());
        step();
    }
}
