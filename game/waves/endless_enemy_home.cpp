/*
 * Starts five independent routines that turn elapsed minutes into spawn rates and counts, then
 * hand them to the inherited spawners. The templates are dressed first, so the opening streams
 * copy the right sprites. The three wave loops never finish; their counters or rates are capped,
 * so the load levels off.
 */
#include "game/waves/endless_enemy_home.h"

#include <algorithm>

namespace game {
namespace {

constexpr int kLastWaveLevel = 36;  // 8.2 a second, from the wave at 1110 s on

}  // namespace

float EndlessEnemyHome::WaveRate(int i) {
    return 1.0f + 0.2f * static_cast<float>(std::min(i, kLastWaveLevel));
}

int EndlessEnemyHome::BatRate(int m) {
    // Integer division adds one bat a second every three minutes: m = 1 gives 1 and m = 15 gives
    // 6. Minute 16 goes straight to the ceiling of 7.
    return m <= 15 ? m / 3 + 1 : 7;
}

void EndlessEnemyHome::on_create() {
    dress_templates(0, kMeleeSlots);
    start(ChangeEnemyImage());
    start(createEnemyEndless());
    start(createEnemyBat());
    start(createMagicEye());
    start(createMagicEye2());
}

engine::Routine EndlessEnemyHome::ChangeEnemyImage() {
    for (int k = 1; k <= 7; ++k) {
        co_await engine::wait(engine::GameSeconds(60.0f));
        dress_templates(k, kMeleeSlots);
    }
}

engine::Routine EndlessEnemyHome::createEnemyEndless() {
    // The opening: one kind more every 20 s, each at one a second until the minute is out.
    for (std::size_t s = 0; s < kMeleeSlots; ++s) {
        // Slots 0, 1 and 2 last 60, 40 and 20 s, so they end together as the numbered waves begin.
        const float lasts = 60.0f - 20.0f * static_cast<float>(s);
        start(createEnemyByTime(slot(enemyTemplates, s), 1.0f, lasts));
        co_await engine::wait(engine::GameSeconds(20.0f));
    }
    // Wave i starts at 60 + 30 (i - 1) s; i then stays at 36, which also keeps the counter from
    // overflowing.
    for (int i = 1;; i = std::min(i + 1, kLastWaveLevel)) {
        for (std::size_t s = 0; s < kMeleeSlots; ++s)
            start(createEnemyByTime(slot(enemyTemplates, s), WaveRate(i), 30.0f));
        co_await engine::wait(engine::GameSeconds(30.0f));
    }
}

engine::Routine EndlessEnemyHome::createEnemyBat() {
    co_await engine::wait(engine::GameSeconds(60.0f));
    for (int m = 1;; ++m) {
        const int s = world().random().range(60 * m, 60 * m + 60);
        co_await engine::wait(engine::GameSeconds(static_cast<float>(s - 60 * m)));
        start(createEnemyByTime(enemyBat, static_cast<float>(BatRate(m)), 5.0f));
        // The two waits add up to 60 s, so minutes stay aligned: s = 85 in minute 1 waits 25 s,
        // then 35 s.
        co_await engine::wait(engine::GameSeconds(static_cast<float>(60 * m + 60 - s)));
    }
}

engine::Routine EndlessEnemyHome::createMagicEye() {
    return eyeWaves(slot(shootEnemyTemplates, 0), 180.0f, 3, 5, 17);
}

engine::Routine EndlessEnemyHome::createMagicEye2() {
    return eyeWaves(slot(shootEnemyTemplates, 1), 300.0f, 5, 10, 31);
}

engine::Routine EndlessEnemyHome::eyeWaves(engine::TemplateRef t, float start_at, int single_step,
                                           int group_step, int ceiling) {
    co_await engine::wait(engine::GameSeconds(start_at));
    // With steps 3 and 5 and ceiling 17, the last counts are 17 / 3 + 1 = 6 singles and a group of
    // 17 / 5 + 2 = 5.
    for (int j = 0;; j = std::min(j + 1, ceiling)) {
        start(createEnemyRandom(t, j / single_step + 1, 60));
        start(createMultipleEnemyRandom(t, j / group_step + 2, 60));
        co_await engine::wait(engine::GameSeconds(60.0f));
    }
}

}  // namespace game
