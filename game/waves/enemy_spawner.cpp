// Design note: every wave routine runs on its own; the routines only share the random source
// and the enemy container. Waits chain exact targets, so a stream of rate r spawns on its own
// 1/r grid whatever the frame rate. Streams accumulate their elapsed time in 32-bit floats, as
// the schedules' spawn counts assume.
#include "game/waves/enemy_spawner.h"

#include <algorithm>

#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/enemies/enemy_controller_base.h"

namespace game {

using engine::Vec2;

void EnemySpawner::dress_templates(int first, std::size_t slots) {
    for (std::size_t i = 0; i < slots && i < enemyTemplates.size(); ++i) {
        // Signed 64-bit arithmetic keeps a negative first from wrapping into a huge index before
        // the range test.
        const long long at = static_cast<long long>(first) + static_cast<long long>(i);
        if (!enemyTemplates[i] || at < 0 || at >= static_cast<long long>(enemySprites.size()))
            continue;
        if (auto* sr = world().prototype(enemyTemplates[i]).get<engine::SpriteRenderer>())
            sr->set_sprite(enemySprites[static_cast<std::size_t>(at)]);
    }
}

engine::TemplateRef EnemySpawner::slot(const std::vector<engine::TemplateRef>& slots,
                                       std::size_t i) {
    // An empty reference stands for a missing slot; CreateEnemy then makes nothing, while the
    // calling routine keeps its timing.
    return i < slots.size() ? slots[i] : engine::TemplateRef{};
}

engine::Routine EnemySpawner::createEnemyByTime(engine::TemplateRef t, float num, float time) {
    // Leaves before the division below, which a zero rate would turn into an endless interval.
    if (num == 0.0f) co_return;
    // The multiplier is read once as the stream begins, so a later change affects only new
    // streams.
    const float r = num * timesOfEnemyNum;
    const float delta = 1.0f / r;
    float elapsed = 0.0f;
    co_await engine::wait(engine::GameSeconds(delta));
    while (true) {
        elapsed += delta;
        CreateEnemy(t);
        // Tested after the spawn, so even an interval longer than the stream yields one enemy. At
        // 2 a second for 5 s the interval is 0.5 and the tenth enemy, at 5 s, is the last.
        if (elapsed >= time) co_return;
        co_await engine::wait(engine::GameSeconds(delta));
    }
}

engine::Routine EnemySpawner::createEnemyRandom(engine::TemplateRef t, int num, int time) {
    std::vector<int> moments = GlobalToolBox::RandomNumber(world().random(), 0, time, num);
    // Sorting makes each wait the gap from the previous moment: 12, 7 and 30 become waits of 7, 5
    // and 18 s.
    std::sort(moments.begin(), moments.end());
    int previous = 0;
    for (int s : moments) {
        co_await engine::wait(engine::GameSeconds(static_cast<float>(s - previous)));
        previous = s;
        CreateEnemy(t);
    }
}

engine::Routine EnemySpawner::createMultipleEnemyRandom(engine::TemplateRef t, int num, int time) {
    const int s = world().random().range(0, time);
    co_await engine::wait(engine::GameSeconds(static_cast<float>(s)));
    for (int i = 0; i < num; ++i) CreateEnemy(t);
}

engine::Entity* EnemySpawner::CreateEnemy(engine::TemplateRef t) {
    if (!t) return nullptr;
    // Read at spawn time, so a long stream follows the player as they move.
    const Vec2 at = getRandomPosition();
    engine::Entity& e = world().instantiate(t, engine::Vec3{at, 0.0f});
    GlobalToolBox* box = GlobalToolBox::globalToolBox;
    if (box && !box->enemysTransform.empty()) {
        if (engine::Entity* container = box->enemysTransform[0].get())
            e.set_parent(container, true);
    }
    // Read from the new copy, not the template; an entity without this controller is reported with
    // zeros.
    const auto* enemy = e.get<EnemyControllerBase>();
    GameContext::of(world()).events().spawn(e.name(), at, enemy ? enemy->Hp : 0.0f,
                                            enemy ? enemy->speed : 0.0f);
    return &e;
}

Vec2 EnemySpawner::getRandomPosition() {
    const Vec2 p = GlobalToolBox::playerPosition;
    engine::Random& random = world().random();
    const float x0 = random.range(p.x - 14.0f, p.x + 14.0f);
    const float y0 = random.range(p.y - 7.0f, p.y + 7.0f);
    // Six equal outcomes weight the strips: right and left get one each, top and bottom two each.
    // For a player at the origin the right strip is x 11 to 14, y -7 to 7, and the top one x -14
    // to 14, y 5 to 7. Each call takes four random draws, whichever strip is chosen.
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
