// game/waves: the spawners of the battle stages and their wave schedules.
//
// Purpose: EnemyHome fills a night: on creation it works out the night level, dresses the
// melee templates from the sprite pool, works out the stream multiplier and starts its eleven
// wave routines, which spawn every enemy kind on a fixed schedule at random points just
// outside the view and put them into the enemy container (the weapons' target list).
// Dependencies: engine scene/render; game/core (run state, random helper, run events),
// game/enemies (the spawned enemies' scaled hit points and speed, for the run events),
// saved progress ("NightLevel").
// Limitations: the schedule stops growing at night 14 (only the enemies' hit points and damage
// keep rising); spawns due after the night's 480 s never happen because the run is paused.
// The boss and endless spawners are not here yet.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/world.h"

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

class EnemyHome : public engine::Cloneable<EnemyHome> {
public:
    // Slots 0 Pig, 1 Spider, 2 Snake, 3 Bug, 4 Wolf, 5 TiTan.
    std::vector<engine::TemplateRef> enemyTemplates;
    // Slots 0 MagicEye, 1 MagicEye2.
    std::vector<engine::TemplateRef> shootEnemyTemplates;
    engine::TemplateRef enemyBat;
    // Sprite pool of the melee templates; at least 4 + the number of melee templates.
    std::vector<std::string> enemySprites;

    // The night's schedule, as data, for the routines and for the checks of it.
    static const std::vector<MeleeWave>& MeleeWaves();
    static const std::vector<RangedPlan>& MagicEyePlans();
    static const std::vector<RangedPlan>& MagicEye2Plans();
    // Night 14 on: every stream rate x 1.3.
    static float StreamMultiplier(int nightLevel);
    // Nights 0-2 group 0, 3-5 group 1 ... 12 and later group 4.
    static int SpriteGroup(int nightLevel);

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
    engine::Routine meleeWave(const MeleeWave& wave);
    engine::Routine rangedWaves(engine::TemplateRef t, const std::vector<RangedPlan>& plans);

    engine::Routine createEnemyByTime(engine::TemplateRef t, float num, float time);
    engine::Routine createEnemyRandom(engine::TemplateRef t, int num, int time);
    engine::Routine createMultipleEnemyRandom(engine::TemplateRef t, int num, int time);
    void CreateEnemy(engine::TemplateRef t);
    engine::Vec2 getRandomPosition();

    int nightLevel = 0;
    float timesOfEnemyNum = 1.0f;
};

}  // namespace game
