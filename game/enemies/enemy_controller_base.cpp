#include "game/enemies/enemy_controller_base.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/audio_source.h"
#include "engine/core/hints.h"
#include "engine/physics/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/time/shared_wait.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/layers.h"
#include "game/enemies/enemy_motion.h"
#include "game/enemies/exp_controller.h"
#include "game/enemies/kill_burst.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

namespace {

// The endless stage's hit points stop growing after 50 minutes, at about 1.7e8: a hit of 10
// still lowers them in 32-bit floats (2^24 x 10), where growth without end would reach
// infinity after about four hours and leave enemies that no hit can kill.
constexpr int kEndlessGrowthEnds = 3000;  // seconds

// Endless-stage hit points by run time: a gentle rise for five minutes, then formulas that no
// longer depend on the kind, so late waves hit equally hard whatever spawns.
float endless_hp(float template_hp, int run_time) {
    const int t = std::min(run_time, kEndlessGrowthEnds);
    const int m = t / 60;
    if (t < 300) return template_hp + 20.0f * static_cast<float>(m);
    if (t < 600) return 40.0f * static_cast<float>(m) - 65.0f;
    if (t < 900) return 350.0f * static_cast<float>(m) - 2855.0f;
    if (t < 1500) return 2045.0f * std::pow(1.2f, static_cast<float>(m - 14));
    return 12662.0f * std::pow(1.2f, static_cast<float>(t / 30 - 48));
}

constexpr float kDeathDelay = 0.25f;  // game seconds from the blow to the gem

}  // namespace

// An area weapon kills hundreds in one step, and each death waited its 0.25 s in a routine
// of its own: a frame to take, a wake to queue. Deaths begun with no other routine started
// between them share one routine, which resumes where the first one's own would have, and
// ends them in the order they began. Lives beside the gem pool; a death whose enemy was
// destroyed or hidden meanwhile is left out, as its own routine would have been stopped.
class DyingEnemies : public engine::Cloneable<DyingEnemies> {
public:
    DyingEnemies() = default;
    DyingEnemies(const DyingEnemies&) : Cloneable() {}  // owns nothing it waits for

    void add(EnemyControllerBase& enemy) {
        engine::Scheduler& scheduler = world().scheduler();
        waiting_.add(scheduler, Death{enemy.entity().ref(), &enemy, enemy.hides_},
                     [&](std::uint64_t batch) { scheduler.start(End(batch), waits_); });
        enemy.BeginDying();
    }

private:
    struct Death {
        engine::EntityRef ref;
        EnemyControllerBase* enemy;  // valid while ref is
        std::uint32_t hides;
    };

    void on_destroy() override { world().scheduler().stop_all(waits_); }

    engine::Routine End(std::uint64_t batch) {
        co_await engine::wait(engine::GameSeconds(kDeathDelay));
        waiting_.finish(batch, [](const Death& d, const auto& later) {
            if (const Death* ahead = later(4)) engine::prefetch(ahead->ref.get());
            if (d.ref && d.enemy->hides_ == d.hides) d.enemy->Die();
        });
    }

    engine::SharedWait<Death> waiting_;
    engine::RoutineOwner waits_;
};

// In a battle the death's wait is shared (DyingEnemies); false where the enemy must wait
// alone, or where its own routine would not have started at all.
bool EnemyControllerBase::join_dying() {
    GlobalToolBox* box = GlobalToolBox::globalToolBox;
    const engine::Entity& e = entity();
    if (!box || e.is_prototype() || e.destroyed() || !e.active()) return false;
    auto* dying = box->entity().get<DyingEnemies>();
    if (!dying) dying = &box->entity().add<DyingEnemies>();
    dying->add(*this);
    return true;
}

void EnemyControllerBase::on_create() {
    sr = entity().get<engine::SpriteRenderer>();
    audioSource = entity().get<engine::AudioSource>();
    boxCollider2D = entity().get<engine::BoxShape>();
    canvasTransform = world().find_with_tag("MainCanvas");
    flashLimited_ = flash_limited(world());
    apply_palette(world(), sr);

    const GlobalToolBox* run = GlobalToolBox::globalToolBox;
    switch (GlobalToolBox::gameMode) {
        case 0:
        case 2: {
            const int n = run ? run->nightLevel : 0;
            Hp *= std::pow(1.2f, static_cast<float>(n));
            speed *= std::min(1.0f + (static_cast<float>(n) / 14.0f) * 0.3f, 1.3f);
            break;
        }
        case 1: {
            const int t = run ? run->time : 0;
            Hp = endless_hp(Hp, t);
            speed *= std::min(1.0f + (static_cast<float>(t / 60) / 30.0f) * 0.5f, 1.5f);
            break;
        }
        default:
            break;
    }
    start(DestoryOutOfRange());
}

void EnemyControllerBase::on_step() {
    walk_toward(entity(), GlobalToolBox::playerPosition, speed, world().step_delta().value);
    Flip();
    MoveEffect();
}

void EnemyControllerBase::Flip() {
    face_player(entity(), GlobalToolBox::playerPosition);
}

void EnemyControllerBase::MoveEffect() {
    isBiging = pulse_step(entity(), targetSize, Vec2{1.0f, 1.0f},
                          world().step_delta().value * 0.4f * speed, isBiging);
}

void EnemyControllerBase::GetHurt(float h) {
    Hp -= h;
    if (GlobalToolBox::isHitTextDisplay == 0) {
        show_damage_number(world(), hitText, canvasTransform, entity().position(), h, entity());
    }
    if (Hp <= 0.0f) {
        if (dying_) return;
        dying_ = true;
        ++GlobalToolBox::numOfKillInRound;
        if (GlobalToolBox* box = GlobalToolBox::globalToolBox) ++box->stats.kills;
        GameContext::of(world()).events().kill(entity().name());
        if (KillBurst* burst = KillBurst::of(world())) burst->Burst(entity().position().xy());
        if (!join_dying()) start(DelayDestory());
    } else if (GlobalToolBox::isSparklingWhite == 0 &&
               may_flash(world(), entity().position().xy(), flashLimited_)) {
        start(Flash());
    }
}

engine::Routine EnemyControllerBase::Flash() {
    if (GameContext::of(world()).effectsOff) co_return;
    set_be_attack(sr, 1);
    co_await engine::wait(engine::GameSeconds(0.2f));
    set_be_attack(sr, 0);
}

namespace {

// The enemy and every part of it, its contact shape included, so nothing of it still hurts.
void leave_play(engine::Entity& e) {
    e.set_layer(layers::kOutOfPlay);
    for (engine::Entity* part : e.children()) leave_play(*part);
}

}  // namespace

void EnemyControllerBase::on_hide() {
    if (!entity().active()) ++hides_;
}

void EnemyControllerBase::BeginDying() {
    leave_play(entity());
    // Out of the enemy container, so no weapon picks it as a target any more.
    entity().set_parent(nullptr, true);
    speed = 0.0f;
    if (may_flash(world(), entity().position().xy(), flashLimited_)) set_be_attack(sr, 1);
    if (audioSource) audioSource->play();
}

void EnemyControllerBase::Die() {
    const Vec3 at = entity().position();
    if (GlobalToolBox::isFiveExp == 1) {
        // Five kills pay out as one small gem worth five.
        if (GlobalToolBox::numOfKillInRound > 4) {
            GlobalToolBox::numOfKillInRound -= 5;
            if (expItem) {
                engine::Entity& gem = drop_gem(world(), expItem, at);
                gem.set_local_scale(Vec3{0.3f, 0.3f, 1.0f});
            }
        }
    } else if (expItem) {
        drop_gem(world(), expItem, at);
    }
    world().destroy(entity());
}

engine::Routine EnemyControllerBase::DelayDestory() {
    BeginDying();
    co_await engine::wait(engine::GameSeconds(kDeathDelay));
    Die();
}

engine::Routine EnemyControllerBase::DestoryOutOfRange() {
    while (true) {
        co_await engine::wait(engine::GameSeconds(1.0f));
        if (distance(entity().position().xy(), GlobalToolBox::playerPosition) > destoryRange) {
            GameContext::of(world()).events().despawn(entity().name());
            world().destroy(entity());
            co_return;
        }
    }
}

}  // namespace game
