/*
 * Turns a night level into a plan, then plays it by running fixed tables through the inherited
 * spawners. begin stores the plan, dresses the templates and sets the stream multiplier before it
 * starts the wave routines, because those read all three. Melee waves walk a table of rates and
 * durations, magic eyes pick one row by night, and bats follow branches of their own. The routines
 * run side by side and keep their own time, so a change to one does not shift the others.
 */
#include "game/waves/enemy_home.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/entity.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/run_statics.h"
#include "game/enemies/enemy_controller_base.h"

namespace game {
namespace {

// The result refers to the static table, so it stays valid while a suspended meleeWave still holds
// it. With asserts compiled out, an unknown name falls back to the first row, the Pig wave.
const MeleeWave& wave_named(std::string_view routine) {
    for (const MeleeWave& w : EnemyHome::MeleeWaves()) {
        if (w.routine == routine) return w;
    }
    assert(false && "no melee wave of that name");
    return EnemyHome::MeleeWaves().front();
}

// A routine that ends at once, for functions that return a routine without being coroutines
// themselves.
engine::Routine finished() {
    co_return;
}

// Bats from night 3 on: one 5-s stream in each of minutes 1 to 7, ever denser.
constexpr float kBatMinuteRates[] = {2.0f, 3.0f, 4.0f, 5.0f, 5.0f, 5.0f, 5.0f};

}  // namespace

const std::vector<MeleeWave>& EnemyHome::MeleeWaves() {
    // A leading rate of 0 is a pure delay: the Spider row waits 60 s, then runs four 20-s steps
    // and ends at 140 s. Each row needs as many times as rates, since meleeWave uses one index for
    // both. The rate applies to each slot, so TheEighthMinute at 4.0 over four slots makes 16
    // enemies a second before the multiplier.
    static const std::vector<MeleeWave> waves = {
        {"createEnemyPig", {0}, {1.0f, 1.5f, 2.0f, 1.0f}, {20, 20, 20, 20}},
        {"createEnemySpider", {1}, {0, 1.0f, 2.5f, 3.0f, 1.5f}, {60, 20, 20, 20, 20}},
        {"createEnemySnake", {2}, {0, 1.5f, 3.5f, 4.0f, 2.0f}, {120, 20, 20, 20, 20}},
        {"createEnemyBug", {3}, {0, 2.0f, 4.5f, 5.0f}, {180, 20, 20, 20}},
        {"TheFifthMinute", {0, 1, 2, 3}, {0, 2.5f, 3.0f, 3.5f}, {240, 20, 20, 20}},
        {"createEnemyWolf", {4}, {0, 7.0f, 8.0f, 9.0f, 4.0f}, {300, 20, 20, 20, 20}},
        {"createEnemyTiTan", {5}, {0, 5.0f, 10.0f, 11.0f}, {360, 20, 20, 20}},
        {"TheEighthMinute", {2, 3, 4, 5}, {0, 4.0f, 4.5f, 5.0f}, {420, 20, 20, 20}},
    };
    return waves;
}

const std::vector<RangedPlan>& EnemyHome::MagicEyePlans() {
    // The row for nights 5 to 8 reads: from 180 s, ten waves 30 s apart, the last at 450 s, each
    // with one single within 30 s; waves 0, 2, 4, 6 and 8 add a group of two within 60 s.
    static const std::vector<RangedPlan> plans = {
        {3, 3, 300, 1, 30, 3, 180, 0, 0, 0},    {4, 4, 240, 1, 30, 8, 240, 3, 240, 1},
        {5, 8, 180, 10, 30, 1, 30, 2, 60, 2},   {9, 13, 180, 10, 30, 2, 30, 3, 60, 2},
        {14, -1, 180, 10, 30, 3, 30, 5, 60, 2},
    };
    return plans;
}

const std::vector<RangedPlan>& EnemyHome::MagicEye2Plans() {
    // Nights below 6 match no row and get no second eye. On nights 8 to 10 the eight waves run
    // from 240 to 450 s, with groups on waves 0, 3 and 6.
    static const std::vector<RangedPlan> plans = {
        {6, 6, 300, 1, 30, 3, 180, 0, 0, 0},    {7, 7, 240, 1, 30, 4, 240, 2, 240, 1},
        {8, 10, 240, 8, 30, 1, 30, 2, 90, 3},   {11, 13, 180, 10, 30, 2, 30, 2, 60, 2},
        {14, -1, 180, 10, 30, 3, 30, 3, 60, 2},
    };
    return plans;
}

float EnemyHome::StreamMultiplier(int level) {
    // The cast keeps the division fractional; level 7 gives 1 + 0.5 * 0.3 = 1.15.
    return std::min(1.0f + (static_cast<float>(level) / 14.0f) * 0.3f, 1.3f);
}

int EnemyHome::SpriteGroup(int level) {
    // The cap starts at 15, where level / 3 would become 5 and move past the last group.
    return level < 15 ? level / 3 : 4;
}

NightPlan NightPlan::night(int nightLevel) {
    NightPlan p;
    p.nightLevel = nightLevel;
    p.firstSprite = EnemyHome::SpriteGroup(nightLevel);
    p.streamMultiplier = EnemyHome::StreamMultiplier(nightLevel);
    return p;
}

// BossEnemyHome overrides this and calls begin with its own plan, so the stored night level is not
// read there.
void EnemyHome::on_create() {
    begin(NightPlan::night(
        battle_night_level(GameContext::of(world()).preferences(), GlobalToolBox::whichNight)));
}

void EnemyHome::begin(const NightPlan& plan) {
    // Must come before the starts below: createEnemyTiTan, TheFifthMinute and TheEighthMinute read
    // plan_ as soon as they are called.
    plan_ = plan;
    // The highest group is 4 and template i wears sprite group + i, so six templates need at least
    // ten sprites.
    assert(enemySprites.size() >= 4 + enemyTemplates.size() && "enemySprites pool too short");
    dress_templates(plan.firstSprite, enemyTemplates.size());
    timesOfEnemyNum = plan.streamMultiplier;

    start(createEnemyPig());
    start(createEnemySpider());
    start(createEnemySnake());
    start(createEnemyBug());
    start(createEnemyWolf());
    start(createEnemyTiTan());
    start(TheFifthMinute());
    start(TheEighthMinute());
    start(createEnemyBat());
    start(createMagicEye());
    start(createMagicEye2());
}

engine::Routine EnemyHome::createEnemyPig() {
    return meleeWave(wave_named("createEnemyPig"));
}
engine::Routine EnemyHome::createEnemySpider() {
    return meleeWave(wave_named("createEnemySpider"));
}
engine::Routine EnemyHome::createEnemySnake() {
    return meleeWave(wave_named("createEnemySnake"));
}
engine::Routine EnemyHome::createEnemyBug() {
    return meleeWave(wave_named("createEnemyBug"));
}
engine::Routine EnemyHome::createEnemyWolf() {
    return meleeWave(wave_named("createEnemyWolf"));
}
engine::Routine EnemyHome::createEnemyTiTan() {
    return meleeWave(wave_named("createEnemyTiTan"), plan_.titanRates);
}

engine::Routine EnemyHome::TheFifthMinute() {
    // Night 2 has its bat swarm in this window instead.
    if (plan_.nightLevel == 2) return finished();
    return meleeWave(wave_named("TheFifthMinute"));
}

engine::Routine EnemyHome::TheEighthMinute() {
    return meleeWave(wave_named("TheEighthMinute"), plan_.eighthMinuteRates);
}

// The wave is held by reference across waits, so it must outlive the routine; rows of the static
// table do.
engine::Routine EnemyHome::meleeWave(const MeleeWave& wave, float rates) {
    for (std::size_t i = 0; i < wave.nums.size(); ++i) {
        // The factor goes on the table rate, before the stream's multiplier.
        const float num = wave.nums[i] * rates;
        for (int s : wave.slots) {
            // A missing template drops only its own stream; the step's wait still passes, so later
            // steps keep their times.
            if (auto t = slot(enemyTemplates, static_cast<std::size_t>(s)))
                start(createEnemyByTime(t, num, wave.time[i]));
        }
        // One wait for the whole step, outside the slot loop, lets the slots' streams run at the
        // same time.
        co_await engine::wait(engine::GameSeconds(wave.time[i]));
    }
}

engine::Routine EnemyHome::createEnemyBat() {
    const int nightLevel = plan_.nightLevel;
    if (nightLevel <= 0) co_return;
    if (nightLevel == 1) {
        co_await engine::wait(engine::GameSeconds(150.0f));
        start(createEnemyByTime(enemyBat, 0.5f, 60.0f));
        // Counted from the start of the 60-s stream, not its end, so the burst comes at 150 + 90 =
        // 240 s.
        co_await engine::wait(engine::GameSeconds(90.0f));
        start(createEnemyByTime(enemyBat, 5.0f, 2.0f));
        co_return;
    }
    if (nightLevel == 2) {
        // The three streams fill 240 to 300 s, the window that TheFifthMinute leaves free on this
        // night.
        co_await engine::wait(engine::GameSeconds(240.0f));
        start(createEnemyByTime(enemyBat, 5.0f, 20.0f));
        co_await engine::wait(engine::GameSeconds(20.0f));
        start(createEnemyByTime(enemyBat, 6.0f, 20.0f));
        co_await engine::wait(engine::GameSeconds(20.0f));
        start(createEnemyByTime(enemyBat, 7.0f, 20.0f));
        co_return;
    }
    co_await engine::wait(engine::GameSeconds(60.0f));
    // The bound must match the length of kBatMinuteRates, which is read at m - 1.
    for (int m = 1; m <= 7; ++m) {
        const int s = world().random().range(60 * m, 60 * m + 60);
        co_await engine::wait(engine::GameSeconds(static_cast<float>(s - 60 * m)));
        start(createEnemyByTime(enemyBat, kBatMinuteRates[m - 1], 5.0f));
        co_await engine::wait(engine::GameSeconds(static_cast<float>(60 * m + 60 - s)));
    }
}

engine::Routine EnemyHome::createMagicEye() {
    return rangedWaves(slot(shootEnemyTemplates, 0), MagicEyePlans());
}

engine::Routine EnemyHome::createMagicEye2() {
    return rangedWaves(slot(shootEnemyTemplates, 1), MagicEye2Plans());
}

// The chosen row is kept as a pointer across waits, so the plans must outlive the routine; both
// callers pass static tables. If rows overlapped, the last match would win.
engine::Routine EnemyHome::rangedWaves(engine::TemplateRef t,
                                       const std::vector<RangedPlan>& plans) {
    const int nightLevel = plan_.nightLevel;
    const RangedPlan* plan = nullptr;
    for (const RangedPlan& p : plans) {
        if (nightLevel >= p.first && (p.last < 0 || nightLevel <= p.last)) plan = &p;
    }
    if (!plan) co_return;
    co_await engine::wait(engine::GameSeconds(plan->start));
    for (int k = 0; k < plan->waves; ++k) {
        start(createEnemyRandom(t, plan->singles, plan->singles_in));
        // The first test also guards the remainder against division by zero in rows without
        // groups. Wave 0 gets a group whenever group_every is positive.
        if (plan->group_every > 0 && k % plan->group_every == 0) {
            start(createMultipleEnemyRandom(t, plan->group, plan->group_in));
        }
        // Waves do not wait for their spawns: a group spread over 60 s may arrive after the next
        // wave has begun.
        co_await engine::wait(engine::GameSeconds(plan->every));
    }
}

}  // namespace game
