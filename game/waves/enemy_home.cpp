// Design note: every wave routine runs on its own from the creation step; the routines only
// share the random source and the enemy container. Waits chain exact targets, so a stream of
// rate r spawns on its own 1/r grid whatever the frame rate. Streams accumulate their elapsed
// time in 32-bit floats, as the schedule's spawn counts assume (1.5 per second for 20 s is 31).
#include "game/waves/enemy_home.h"

#include <algorithm>
#include <cassert>

#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/run_statics.h"
#include "game/enemies/enemy_controller_base.h"

namespace game {
namespace {

using engine::Vec2;

const MeleeWave& wave_named(std::string_view routine) {
    for (const MeleeWave& w : EnemyHome::MeleeWaves()) {
        if (w.routine == routine) return w;
    }
    assert(false && "no melee wave of that name");
    return EnemyHome::MeleeWaves().front();
}

engine::Routine finished() {
    co_return;
}

// Bats from night 3 on: one 5-s stream in each of minutes 1 to 7, ever denser.
constexpr float kBatMinuteRates[] = {2.0f, 3.0f, 4.0f, 5.0f, 5.0f, 5.0f, 5.0f};

}  // namespace

const std::vector<MeleeWave>& EnemyHome::MeleeWaves() {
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
    static const std::vector<RangedPlan> plans = {
        {3, 3, 300, 1, 30, 3, 180, 0, 0, 0},    {4, 4, 240, 1, 30, 8, 240, 3, 240, 1},
        {5, 8, 180, 10, 30, 1, 30, 2, 60, 2},   {9, 13, 180, 10, 30, 2, 30, 3, 60, 2},
        {14, -1, 180, 10, 30, 3, 30, 5, 60, 2},
    };
    return plans;
}

const std::vector<RangedPlan>& EnemyHome::MagicEye2Plans() {
    static const std::vector<RangedPlan> plans = {
        {6, 6, 300, 1, 30, 3, 180, 0, 0, 0},    {7, 7, 240, 1, 30, 4, 240, 2, 240, 1},
        {8, 10, 240, 8, 30, 1, 30, 2, 90, 3},   {11, 13, 180, 10, 30, 2, 30, 2, 60, 2},
        {14, -1, 180, 10, 30, 3, 30, 3, 60, 2},
    };
    return plans;
}

float EnemyHome::StreamMultiplier(int level) {
    return std::min(1.0f + (static_cast<float>(level) / 14.0f) * 0.3f, 1.3f);
}

int EnemyHome::SpriteGroup(int level) {
    return level < 15 ? level / 3 : 4;
}

void EnemyHome::on_create() {
    nightLevel =
        battle_night_level(GameContext::of(world()).preferences(), GlobalToolBox::whichNight);

    // The templates themselves change, so every later copy shows the night's sprite.
    const int g = SpriteGroup(nightLevel);
    assert(enemySprites.size() >= 4 + enemyTemplates.size() && "enemySprites pool too short");
    for (std::size_t i = 0; i < enemyTemplates.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(g) + i;
        if (!enemyTemplates[i] || at >= enemySprites.size()) continue;
        if (auto* sr = world().prototype(enemyTemplates[i]).get<engine::SpriteRenderer>()) {
            sr->set_sprite(enemySprites[at]);
        }
    }

    timesOfEnemyNum = StreamMultiplier(nightLevel);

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
    return meleeWave(wave_named("createEnemyTiTan"));
}

engine::Routine EnemyHome::TheFifthMinute() {
    // Night 2 has its bat swarm in this window instead.
    if (nightLevel == 2) return finished();
    return meleeWave(wave_named("TheFifthMinute"));
}

engine::Routine EnemyHome::TheEighthMinute() {
    return meleeWave(wave_named("TheEighthMinute"));
}

engine::Routine EnemyHome::meleeWave(const MeleeWave& wave) {
    for (std::size_t i = 0; i < wave.nums.size(); ++i) {
        for (int slot : wave.slots) {
            const auto s = static_cast<std::size_t>(slot);
            if (s < enemyTemplates.size())
                start(createEnemyByTime(enemyTemplates[s], wave.nums[i], wave.time[i]));
        }
        co_await engine::wait(engine::GameSeconds(wave.time[i]));
    }
}

engine::Routine EnemyHome::createEnemyBat() {
    if (nightLevel <= 0) co_return;
    if (nightLevel == 1) {
        co_await engine::wait(engine::GameSeconds(150.0f));
        start(createEnemyByTime(enemyBat, 0.5f, 60.0f));
        co_await engine::wait(engine::GameSeconds(90.0f));
        start(createEnemyByTime(enemyBat, 5.0f, 2.0f));
        co_return;
    }
    if (nightLevel == 2) {
        co_await engine::wait(engine::GameSeconds(240.0f));
        start(createEnemyByTime(enemyBat, 5.0f, 20.0f));
        co_await engine::wait(engine::GameSeconds(20.0f));
        start(createEnemyByTime(enemyBat, 6.0f, 20.0f));
        co_await engine::wait(engine::GameSeconds(20.0f));
        start(createEnemyByTime(enemyBat, 7.0f, 20.0f));
        co_return;
    }
    co_await engine::wait(engine::GameSeconds(60.0f));
    for (int m = 1; m <= 7; ++m) {
        const int s = world().random().range(60 * m, 60 * m + 60);
        co_await engine::wait(engine::GameSeconds(static_cast<float>(s - 60 * m)));
        start(createEnemyByTime(enemyBat, kBatMinuteRates[m - 1], 5.0f));
        co_await engine::wait(engine::GameSeconds(static_cast<float>(60 * m + 60 - s)));
    }
}

engine::Routine EnemyHome::createMagicEye() {
    engine::TemplateRef t =
        shootEnemyTemplates.size() > 0 ? shootEnemyTemplates[0] : engine::TemplateRef{};
    return rangedWaves(t, MagicEyePlans());
}

engine::Routine EnemyHome::createMagicEye2() {
    engine::TemplateRef t =
        shootEnemyTemplates.size() > 1 ? shootEnemyTemplates[1] : engine::TemplateRef{};
    return rangedWaves(t, MagicEye2Plans());
}

engine::Routine EnemyHome::rangedWaves(engine::TemplateRef t,
                                       const std::vector<RangedPlan>& plans) {
    const RangedPlan* plan = nullptr;
    for (const RangedPlan& p : plans) {
        if (nightLevel >= p.first && (p.last < 0 || nightLevel <= p.last)) plan = &p;
    }
    if (!plan) co_return;
    co_await engine::wait(engine::GameSeconds(plan->start));
    for (int k = 0; k < plan->waves; ++k) {
        start(createEnemyRandom(t, plan->singles, plan->singles_in));
        if (plan->group_every > 0 && k % plan->group_every == 0) {
            start(createMultipleEnemyRandom(t, plan->group, plan->group_in));
        }
        co_await engine::wait(engine::GameSeconds(plan->every));
    }
}

engine::Routine EnemyHome::createEnemyByTime(engine::TemplateRef t, float num, float time) {
    if (num == 0.0f) co_return;
    const float r = num * timesOfEnemyNum;
    const float delta = 1.0f / r;
    float elapsed = 0.0f;
    co_await engine::wait(engine::GameSeconds(delta));
    while (true) {
        elapsed += delta;
        CreateEnemy(t);
        if (elapsed >= time) co_return;
        co_await engine::wait(engine::GameSeconds(delta));
    }
}

engine::Routine EnemyHome::createEnemyRandom(engine::TemplateRef t, int num, int time) {
    std::vector<int> moments = GlobalToolBox::RandomNumber(world().random(), 0, time, num);
    std::sort(moments.begin(), moments.end());
    int previous = 0;
    for (int s : moments) {
        co_await engine::wait(engine::GameSeconds(static_cast<float>(s - previous)));
        previous = s;
        CreateEnemy(t);
    }
}

engine::Routine EnemyHome::createMultipleEnemyRandom(engine::TemplateRef t, int num, int time) {
    const int s = world().random().range(0, time);
    co_await engine::wait(engine::GameSeconds(static_cast<float>(s)));
    for (int i = 0; i < num; ++i) CreateEnemy(t);
}

void EnemyHome::CreateEnemy(engine::TemplateRef t) {
    if (!t) return;
    const Vec2 at = getRandomPosition();
    engine::Entity& e = world().instantiate(t, engine::Vec3{at, 0.0f});
    GlobalToolBox* box = GlobalToolBox::globalToolBox;
    if (box && !box->enemysTransform.empty()) {
        if (engine::Entity* container = box->enemysTransform[0].get())
            e.set_parent(container, true);
    }
    const auto* enemy = e.get<EnemyControllerBase>();
    GameContext::of(world()).events().spawn(e.name(), at, enemy ? enemy->Hp : 0.0f,
                                            enemy ? enemy->speed : 0.0f);
}

Vec2 EnemyHome::getRandomPosition() {
    const Vec2 p = GlobalToolBox::playerPosition;
    engine::Random& random = world().random();
    const float x0 = random.range(p.x - 14.0f, p.x + 14.0f);
    const float y0 = random.range(p.y - 7.0f, p.y + 7.0f);
    switch (random.range(0, 6)) {
        case 0:
            return Vec2{random.range(p.x + 11.0f, p.x + 14.0f), y0};
        case 1:
            return Vec2{random.range(p.x - 14.0f, p.x - 11.0f), y0};
        case 2:
        case 3:
            return Vec2{x0, random.range(p.y + 5.0f, p.y + 7.0f)};
        default:
            return Vec2{x0, random.range(p.y - 7.0f, p.y - 5.0f)};
    }
}

}  // namespace game
