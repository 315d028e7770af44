// game/waves: the spawners of the three battle stages and their wave schedules.
//
// Purpose: EnemyHome fills a night: on creation it works out the night level, dresses the
// melee templates from the sprite pool, works out the stream multiplier and starts its eleven
// wave routines, which spawn every enemy kind on a fixed schedule through the generic
// spawners of EnemySpawner. The boss stage's spawner (boss_enemy_home.h) is this one with a
// plan of its own; the endless stage's (endless_enemy_home.h) shares only the generic spawners.
// Dependencies: engine scene/render; game/core (run state, random helper, run events, the
// clamped night level), game/enemies.
// Limitations: the schedule stops growing at night 14 (only the enemies' hit points and damage
// keep rising); spawns due after the night's 480 s never happen because the run is paused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/world.h"
#include "game/waves/enemy_spawner.h"

namespace game {

// One melee wave routine: each step starts one 20-s stream per slot at the step's rate (none
// for a rate of 0), then waits the step's duration.
struct MeleeWave {
    std::string_view routine;
    std::vector<int> slots;
    std::vector<float> nums;  // spawns per second before the stream multiplier
    std::vector<float> time;  // step durations, seconds
};

// One magic-eye plan, for the nights [first, last] (last -1: every later night): from `start`
// seconds, `waves` waves `every` seconds apart; each wave spawns `singles` at distinct whole
// seconds within `singles_in`, and on every `group_every`-th wave (0: never) a group of
// `group` at one random whole second within `group_in`.
struct RangedPlan {
    int first;
    int last;
    float start;
    int waves;
    float every;
    int singles;
    int singles_in;
    int group;
    int group_in;
    int group_every;
};

// What a night-style stage plays: the night level (which picks the bat and magic-eye rows and
// whether the fifth minute runs), the first sprite of the pool, the stream multiplier, and the
// factors on two late waves' table rates (the boss stage halves them).
struct NightPlan {
    int nightLevel = 0;
    int firstSprite = 0;
    float streamMultiplier = 1.0f;
    float titanRates = 1.0f;         // createEnemyTiTan
    float eighthMinuteRates = 1.0f;  // TheEighthMinute

    // A night of the night stage.
    static NightPlan night(int nightLevel);
};

class EnemyHome : public engine::Cloneable<EnemyHome, EnemySpawner> {
public:
    // The night's schedule, as data, for the routines and for the checks of it.
    static const std::vector<MeleeWave>& MeleeWaves();
    static const std::vector<RangedPlan>& MagicEyePlans();
    static const std::vector<RangedPlan>& MagicEye2Plans();
    // Night 14 on: every stream rate x 1.3.
    static float StreamMultiplier(int nightLevel);
    // Nights 0-2 group 0, 3-5 group 1 ... 12 and later group 4.
    static int SpriteGroup(int nightLevel);

    const NightPlan& plan() const { return plan_; }

protected:
    // Dresses the templates and starts the eleven wave routines of `plan`.
    void begin(const NightPlan& plan);

private:
    friend struct EnemyHomeProbe;  // tests start single spawners on a live spawner

    void on_create() override;

    engine::Routine createEnemyPig();
    engine::Routine createEnemySpider();
    engine::Routine createEnemySnake();
    engine::Routine createEnemyBug();
    engine::Routine createEnemyWolf();
    engine::Routine createEnemyTiTan();
    engine::Routine TheFifthMinute();
    engine::Routine TheEighthMinute();
    engine::Routine createEnemyBat();
    engine::Routine createMagicEye();
    engine::Routine createMagicEye2();
    engine::Routine meleeWave(const MeleeWave& wave, float rates = 1.0f);
    engine::Routine rangedWaves(engine::TemplateRef t, const std::vector<RangedPlan>& plans);

    NightPlan plan_;
};

}  // namespace game
