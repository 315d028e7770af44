#include "game/enemies/exp_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/overlap.h"
#include "engine/scene/world.h"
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
    start(DelayDestory());
}

engine::Routine ExpController::DelayDestory() {
    entity().set_layer(layers::kOutOfPlay);
    if (auto* sr = entity().get<engine::SpriteRenderer>()) sr->set_visible(false);
    if (audioSource) audioSource->play();
    co_await engine::wait(engine::GameSeconds(0.2f));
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
