#include "game/enemies/exp_controller.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/hints.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/overlap.h"
#include "engine/scene/world.h"
#include "engine/time/shared_wait.h"
#include "game/core/entity_pool.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/layers.h"
#include "game/enemies/enemy_motion.h"
#include "game/player/player_controller.h"

namespace game {

namespace {

EntityPool* gem_pool() {
    GlobalToolBox* box = GlobalToolBox::globalToolBox;
    return box ? &EntityPool::on(box->entity()) : nullptr;
}

// How many gems the battle shows, kept on its GlobalToolBox entity beside the gem pool.
class GemCrowd : public engine::Cloneable<GemCrowd> {
public:
    int shown = 0;
};

GemCrowd* crowd_on(const engine::EntityRef& holder) {
    engine::Entity* e = holder.get();
    return e ? e->get<GemCrowd>() : nullptr;
}

}  // namespace

// Gems collected by the thousand in one step used to wait their 0.2 s in a routine each:
// a frame to take, a wake to queue, each one cold. Gems collected with no other routine
// started between them share one routine here, which resumes where the first one's would
// have and so before every routine started after them, and parks them in the order they
// were collected, as their own routines would have. Lives beside the gem pool; the routines
// belong to it and not to its entity, as before they belonged to the gems.
class CollectedGems : public engine::Cloneable<CollectedGems> {
public:
    CollectedGems() = default;
    CollectedGems(const CollectedGems&) : Cloneable() {}  // owns nothing it waits for

    void add(ExpController& gem) {
        engine::Scheduler& scheduler = world().scheduler();
        waiting_.add(scheduler, Gem{gem.entity().ref(), &gem.entity(), &gem},
                     [&](std::uint64_t batch) { scheduler.start(Park(batch), waits_); });
    }

private:
    struct Gem {
        engine::EntityRef ref;
        engine::Entity* entity;  // valid while ref is
        ExpController* controller;
    };

    void on_destroy() override { world().scheduler().stop_all(waits_); }

    engine::Routine Park(std::uint64_t batch) {
        co_await engine::wait(engine::GameSeconds(0.2f));
        waiting_.finish(batch, [](const Gem& g, const auto& later) {
            // Each gem's entity and behaviours lie apart on the heap: ask ahead, so that
            // the misses of a heap of gems overlap.
            if (const Gem* ahead = later(8)) engine::prefetch(ahead->entity);
            if (const Gem* ahead = later(4); ahead && ahead->ref) {
                for (const auto& b : ahead->entity->behaviours()) engine::prefetch(b.get());
            }
            if (g.ref && g.controller->waiting_) g.controller->Park();
        });
    }

    engine::SharedWait<Gem> waiting_;
    engine::RoutineOwner waits_;
};

float ExpController::crowd_brightness(int shown) {
    if (shown <= kCrowdFrom) return 1.0f;
    if (shown >= kCrowdFull) return kCrowdDim;
    const float t = static_cast<float>(shown - kCrowdFrom) / (kCrowdFull - kCrowdFrom);
    return 1.0f - t * (1.0f - kCrowdDim);
}

void ExpController::on_create() {
    audioSource = entity().get<engine::AudioSource>();
    sr_ = entity().get<engine::SpriteRenderer>();
}

// Every showing is a new drop: it lies still until the player comes within reach.
void ExpController::on_show() {
    apply_palette(world(), sr_);
    inRange = false;
    brightness_ = -1.0f;  // drawn afresh at the next frame
    GlobalToolBox* box = GlobalToolBox::globalToolBox;
    if (!box || entity().is_prototype()) return;
    counted_on_ = box->entity();
    GemCrowd* crowd = crowd_on(counted_on_);
    if (!crowd) crowd = &box->entity().add<GemCrowd>();
    ++crowd->shown;
}

void ExpController::on_hide() {
    waiting_ = false;
    if (GemCrowd* crowd = crowd_on(counted_on_)) --crowd->shown;
    counted_on_ = {};
}

void ExpController::on_frame() {
    const GemCrowd* crowd = crowd_on(counted_on_);
    const float b = crowd_brightness(crowd ? crowd->shown : 0);
    if (b == brightness_ || !sr_) return;
    brightness_ = b;
    const engine::Color c = sr_->color();
    sr_->set_color(engine::Color{b, b, b, c.a});
}

void ExpController::on_step() {
    const engine::Vec2 player = GlobalToolBox::playerPosition;
    if (inRange) {
        walk_toward(entity(), player, speed, world().step_delta().value);
        return;
    }
    inRange =
        engine::distance(entity().position().xy(), player) < distance * GlobalToolBox::expRangeBuff;
}

void ExpController::on_overlap(const engine::Overlap& o) {
    if (o.other.tag() != "Player" || o.other_kind != engine::ShapeKind::Box) return;
    auto* player = o.other.get<PlayerController>();
    if (!player) return;
    GameContext::of(world()).events().gem();
    player->GetExp();
    GlobalToolBox* box = GlobalToolBox::globalToolBox;
    if (!box) {
        start(DelayDestory());
        return;
    }
    LeavePlay();
    auto* collected = box->entity().get<CollectedGems>();
    if (!collected) collected = &box->entity().add<CollectedGems>();
    collected->add(*this);
}

engine::Routine ExpController::DelayDestory() {
    LeavePlay();
    co_await engine::wait(engine::GameSeconds(0.2f));
    Park();
}

void ExpController::LeavePlay() {
    waiting_ = true;
    entity().set_layer(layers::kOutOfPlay);
    if (sr_) sr_->set_visible(false);
    if (audioSource) audioSource->play();
}

void ExpController::Park() {
    waiting_ = false;
    if (EntityPool* pool = from_ ? gem_pool() : nullptr) {
        pool->park(entity(), from_);
    } else {
        world().destroy(entity());
    }
}

engine::Entity& drop_gem(engine::World& world, engine::TemplateRef gem, engine::Vec3 at) {
    engine::Entity* reused = nullptr;
    if (EntityPool* pool = gem_pool()) reused = pool->take(gem);
    if (!reused) {
        engine::Entity& made = world.instantiate(gem, at, 0.0f);
        if (auto* c = made.get<ExpController>()) c->set_pooled_from(gem);
        return made;
    }
    // Everything a collected gem changed goes back to the template's, before it is shown at
    // its new place (where it is drawn from, and where its shape begins anew).
    engine::Entity& e = *reused;
    const engine::Entity& proto = world.prototype(gem);
    e.set_layer(proto.layer());
    e.set_local_scale(proto.local_scale());
    e.set_position(at);
    e.set_rotation(0.0f, proto.local_mirrored());
    auto* sr = e.get<engine::SpriteRenderer>();
    const auto* proto_sr = proto.get<engine::SpriteRenderer>();
    if (sr && proto_sr) sr->set_visible(proto_sr->visible());
    e.set_active(true);
    return e;
}

}  // namespace game
