#include "game/enemies/kill_burst.h"

#include <algorithm>
#include <cmath>

#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/game_context.h"

namespace game {
namespace {

constexpr float kSpeed = 4.5f;          // world units per second at the start
constexpr float kDragPerSecond = 5.0f;  // the sparks slow to a stop, not a glide
constexpr float kGoldenAngle = 2.3999632f;
constexpr float kTurn = 6.2831853f;
constexpr engine::Color kSparkColor{1.0f, 0.62f, 0.16f, 1.0f};
constexpr int kSortOrder = 8;  // over enemies and gems, under the player

}  // namespace

KillBurst* KillBurst::of(const engine::World& w) {
    engine::Entity* e = w.find_with_tag(kTag);
    return e ? e->get<KillBurst>() : nullptr;
}

void KillBurst::on_create() {
    sparks.resize(kPoolSize);
    for (Spark& s : sparks) {
        engine::Entity& e = world().create("spark", &entity());
        e.add<engine::SpriteRenderer>("fx_spark").set_sort_order(kSortOrder);
        e.set_active(false);
        s.e = e;
    }
}

void KillBurst::Burst(engine::Vec2 at) {
    if (GameContext::of(world()).effectsOff) return;
    if (burstsThisStep >= kBurstsPerStep) return;
    ++burstsThisStep;
    // Each burst turned by the golden angle, so neighbouring bursts never line up.
    const float turn = kGoldenAngle * static_cast<float>(burstCount++);
    for (std::size_t i = 0; i < kSparksPerBurst; ++i) {
        Spark& s = sparks[next];
        next = (next + 1) % sparks.size();
        engine::Entity* e = s.e.get();
        if (!e) continue;
        const float a = turn + kTurn * static_cast<float>(i) / kSparksPerBurst;
        // Every other spark slower, so the burst reads as a puff rather than a ring.
        const float speed = (i % 2 == 0) ? kSpeed : kSpeed * 0.6f;
        s.velocity = engine::Vec2{std::cos(a), std::sin(a)} * speed;
        s.left = kLife;
        // Parked first, so showing it again places it here rather than sliding it in.
        e->set_active(false);
        e->set_position(engine::Vec3{at.x, at.y, 0.0f});
        e->set_local_scale(engine::Vec3{1.0f, 1.0f, 1.0f});
        if (auto* sr = e->get<engine::SpriteRenderer>()) sr->set_color(kSparkColor);
        e->set_active(true);
    }
}

std::size_t KillBurst::live() const {
    return static_cast<std::size_t>(
        std::count_if(sparks.begin(), sparks.end(), [](const Spark& s) { return s.left > 0.0f; }));
}

void KillBurst::on_step() {
    burstsThisStep = 0;
    const float dt = world().step_delta().value;
    const float drag = std::max(0.0f, 1.0f - kDragPerSecond * dt);
    for (Spark& s : sparks) {
        if (s.left <= 0.0f) continue;
        engine::Entity* e = s.e.get();
        s.left -= dt;
        if (!e || s.left <= 0.0f) {
            s.left = 0.0f;
            if (e) e->set_active(false);
            continue;
        }
        const engine::Vec3 p = e->position();
        e->set_position(engine::Vec3{p.x + s.velocity.x * dt, p.y + s.velocity.y * dt, p.z});
        s.velocity = s.velocity * drag;
        const float f = s.left / kLife;
        const float size = 0.4f + 0.6f * f;
        e->set_local_scale(engine::Vec3{size, size, 1.0f});
        if (auto* sr = e->get<engine::SpriteRenderer>()) {
            engine::Color c = kSparkColor;
            c.a = f;
            sr->set_color(c);
        }
    }
}

}  // namespace game
