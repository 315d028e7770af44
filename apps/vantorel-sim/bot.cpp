#include "bot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/physics/shapes.h"
#include "game/content/battle_content.h"
#include "game/core/global_tool_box.h"
#include "game/core/layers.h"
#include "game/enemies/enemy_controller_base.h"
#include "game/enemies/shoot_enemy_controller.h"
#include "game/enemies/shoot_many_enemy_controller.h"
#include "game/player/player_controller.h"

namespace sim {
namespace {

using engine::Vec2;

constexpr float kPi = 3.14159265f;
constexpr int kFan = 16;               // directions tried every frame
constexpr int kSamples = 6;            // look-ahead points along each direction
constexpr float kSampleStep = 0.15f;   // seconds between them: 0.9 s ahead in all
constexpr float kSightRange = 8.0f;    // nothing farther is weighed
constexpr float kPlayerReach = 0.35f;  // about half the player's body box
constexpr float kBulletReach = 0.15f;
constexpr float kBulletSpeed = 4.0f;  // what a new bullet is assumed to fly at
// Danger falls to nothing this far beyond touching; enemies are slow, bullets are thin.
constexpr float kEnemyFalloff = 2.0f;
constexpr float kBulletFalloff = 0.8f;
constexpr float kWallFalloff = 0.8f;
constexpr float kCrowdRadius = 3.5f;  // enemies this near count for being surrounded
// A gem is worth going for only when no enemy is this near its path or itself: a careful
// player slips through thin gaps for gems, and without them the runs stall at low levels.
constexpr float kGemPathClear = 0.5f;
constexpr float kGemRange = 8.0f;
constexpr float kGemPull = 1.0f;
constexpr float kGapPull = 0.5f;
// The weapons aim at enemies within about five units, and gems drop where enemies die: so
// rather than outrun the field it circles the nearest enemy about this far off, as a player
// kites; danger takes over when anything comes nearer.
constexpr float kHoldDistance = 2.6f;
constexpr float kApproachPull = 0.3f;
constexpr float kCirclePull = 0.2f;
constexpr float kKeepHeading = 0.05f;  // only breaks near ties: a gem or a threat turns it

// Touching costs far more than any number of near misses.
float closeness(float gap, float falloff) {
    if (gap <= 0.0f) return 4.0f - gap * 4.0f;
    if (gap >= falloff) return 0.0f;
    const float k = 1.0f - gap / falloff;
    return k * k;
}

float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float l = ab.length_squared();
    const float t = l > 0.0f ? std::clamp(engine::dot(p - a, ab) / l, 0.0f, 1.0f) : 0.0f;
    return engine::distance(p, a + ab * t);
}

bool segments_cross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const float d1 = engine::cross(b - a, c - a);
    const float d2 = engine::cross(b - a, d - a);
    const float d3 = engine::cross(d - c, a - c);
    const float d4 = engine::cross(d - c, b - c);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

std::uint64_t splitmix(std::uint64_t& s) {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void tag_prototype(engine::World& world, engine::TemplateRef t, const char* tag) {
    if (t) world.prototype(t).set_tag(tag);
}

}  // namespace

Bot::Bot(std::uint64_t seed) : rng_(seed) {
    const float a = static_cast<float>(splitmix(rng_) % 3600) / 3600.0f * 2.0f * kPi;
    heading_ = Vec2{std::cos(a), std::sin(a)};
}

void Bot::tag_templates(engine::World& world) {
    auto tag_kind = [&world](std::string_view kind) {
        const engine::TemplateRef t = world.find_template(kind);
        if (!t) return;
        const engine::Entity& proto = world.prototype(t);
        if (const auto* e = proto.get<game::EnemyControllerBase>()) {
            tag_prototype(world, e->expItem, kGemTag);
        }
        if (const auto* s = proto.get<game::ShootEnemyController>()) {
            tag_prototype(world, s->bullet, kBulletTag);
        }
        if (const auto* s = proto.get<game::ShootManyEnemyController>()) {
            tag_prototype(world, s->bullet, kBulletTag);
        }
    };
    for (std::string_view k : game::kMeleeKinds) tag_kind(k);
    for (std::string_view k : game::kRangedKinds) tag_kind(k);
    tag_kind(game::kBatKind);
    tag_kind(game::kBossKind);
}

void Bot::look(engine::World& world) {
    Sight& s = sight_;
    s.enemies.clear();
    s.bullets.clear();
    s.gems.clear();
    s.walls.clear();
    const Vec2 p = game::GlobalToolBox::playerPosition;
    s.player = p;
    const game::PlayerController* player = game::PlayerController::palyer;
    s.speed = player ? player->plyaerSpeed * game::GlobalToolBox::speedOfPlayer : 0.0f;
    const float range2 = kSightRange * kSightRange;

    // The nearest enemies only: a late night has thousands, and the far ones cannot reach
    // the player within the look-ahead anyway.
    const game::GlobalToolBox* box = game::GlobalToolBox::globalToolBox;
    scratch_.clear();
    if (box && !box->enemysTransform.empty() && box->enemysTransform[0]) {
        for (engine::Entity* e : box->enemysTransform[0]->children()) {
            if (!e->active()) continue;
            const float d2 = (e->position().xy() - p).length_squared();
            if (d2 < range2) scratch_.emplace_back(d2, e);
        }
    }
    auto nearer = [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second->id() < b.second->id());
    };
    if (scratch_.size() > kMaxEnemies) {
        std::nth_element(scratch_.begin(), scratch_.begin() + kMaxEnemies, scratch_.end(), nearer);
        scratch_.resize(kMaxEnemies);
    }
    std::sort(scratch_.begin(), scratch_.end(), nearer);
    for (const auto& [d2, e] : scratch_) {
        Mover m;
        m.pos = e->position().xy();
        const auto* c = e->get<game::EnemyControllerBase>();
        m.speed = c ? c->speed : 1.0f;
        const engine::Vec3 sc = e->lossy_scale();
        m.radius = 0.3f * std::max(std::abs(sc.x), std::abs(sc.y));
        s.enemies.push_back(m);
    }

    // Bullets fly straight: their last two sightings give the flight; a new one is taken to
    // be aimed at the player, which is what the single shooters do.
    const double now = world.game_time();
    const float dt = static_cast<float>(now - seen_at_);
    bullet_next_.clear();
    world.find_all_with_tag(kBulletTag, tagged_);
    for (engine::Entity* e : tagged_) {
        if (e->layer() != game::layers::kEnemyBullet) continue;
        Mover m;
        m.pos = e->position().xy();
        if ((m.pos - p).length_squared() >= range2) continue;
        const engine::Vec3 sc = e->lossy_scale();
        m.radius = kBulletReach * std::max(1.0f, std::max(std::abs(sc.x), std::abs(sc.y)));
        auto it =
            std::lower_bound(bullet_seen_.begin(), bullet_seen_.end(), e->id(),
                             [](const auto& seen, std::uint64_t id) { return seen.first < id; });
        if (it == bullet_seen_.end() || it->first != e->id()) {
            m.vel = (p - m.pos).normalized() * kBulletSpeed;
        } else if (dt > 0.0f && (m.pos - it->second.pos).length_squared() > 1e-8f) {
            m.vel = (m.pos - it->second.pos) / dt;
        } else {
            m.vel = it->second.vel;  // paused, or seen twice in one frame
        }
        bullet_next_.emplace_back(e->id(), m);
        s.bullets.push_back(m);
    }
    std::sort(bullet_next_.begin(), bullet_next_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    bullet_seen_.swap(bullet_next_);
    seen_at_ = now;

    world.find_all_with_tag(kGemTag, tagged_);
    for (engine::Entity* e : tagged_) {
        if (e->layer() != game::layers::kGem) continue;
        const Vec2 g = e->position().xy();
        if ((g - p).length_squared() < kGemRange * kGemRange) s.gems.push_back(g);
    }

    // The battle's frame travels with the player and never stops it; only edges that stay
    // put as the player walks are walls to keep off.
    for (const char* tag : {"topwall", "bottomwall", "leftwall", "rightwall"}) {
        const engine::Entity* w = world.find_with_tag(tag);
        const auto* edge = w ? w->get<engine::EdgeShape>() : nullptr;
        if (!edge) continue;
        const engine::Entity* frame = w->parent() ? w->parent() : w;
        if (engine::distance(frame->position().xy(), p) < 0.5f) continue;
        s.walls.push_back({w->transform_point(edge->a), w->transform_point(edge->b)});
    }
}

float Bot::danger(Vec2 dir) const {
    const Sight& s = sight_;
    const Vec2 v = dir * s.speed;
    float total = 0.0f;
    for (const Mover& e : s.enemies) {
        Vec2 at = e.pos;
        Vec2 me = s.player;
        const float reach = e.radius + kPlayerReach;
        for (int k = 1; k <= kSamples; ++k) {
            const float t = static_cast<float>(k) * kSampleStep;
            // It walks at where the player was a moment ago.
            at += (me - at).normalized() * (e.speed * kSampleStep);
            me = s.player + v * t;
            const float weight = 1.0f / (1.0f + 2.0f * t);
            total += weight * closeness(engine::distance(me, at) - reach, kEnemyFalloff);
        }
    }
    for (const Mover& b : s.bullets) {
        const float reach = b.radius + kPlayerReach;
        for (int k = 1; k <= kSamples; ++k) {
            const float t = static_cast<float>(k) * kSampleStep;
            const float weight = 3.0f / (1.0f + 2.0f * t);
            const float gap = engine::distance(s.player + v * t, b.pos + b.vel * t) - reach;
            total += weight * closeness(gap, kBulletFalloff);
        }
    }
    const Vec2 end = s.player + v * (kSampleStep * kSamples);
    for (const Wall& w : s.walls) {
        if (segments_cross(s.player, end, w.a, w.b)) total += 20.0f;
        for (int k = 1; k <= kSamples; ++k) {
            const float t = static_cast<float>(k) * kSampleStep;
            const float gap = segment_distance(s.player + v * t, w.a, w.b) - kPlayerReach;
            total += 2.0f * closeness(gap, kWallFalloff);
        }
    }
    return total;
}

bool Bot::gem_target(Vec2& gem) const {
    const Sight& s = sight_;
    float best = kGemRange * kGemRange;
    bool found = false;
    for (const Vec2 g : s.gems) {
        const float d2 = (g - s.player).length_squared();
        if (d2 >= best) continue;
        bool clear = true;
        for (const Mover& e : s.enemies) {
            if (segment_distance(e.pos, s.player, g) < kGemPathClear + e.radius) {
                clear = false;
                break;
            }
        }
        for (const Mover& b : s.bullets) {
            if (!clear) break;
            if (segment_distance(b.pos, s.player, g) < kGemPathClear) clear = false;
        }
        if (!clear) continue;
        best = d2;
        gem = g;
        found = true;
    }
    return found;
}

Vec2 Bot::decide() {
    const Sight& s = sight_;
    std::vector<Vec2>& tries = tries_;
    tries.clear();
    for (int i = 0; i < kFan; ++i) {
        const float a = static_cast<float>(i) * 2.0f * kPi / kFan;
        tries.push_back(Vec2{std::cos(a), std::sin(a)});
    }

    // Hemmed in: the middle of the widest opening between the near enemies.
    Vec2 gap_dir{};
    std::vector<float>& angles = angles_;
    angles.clear();
    for (const Mover& e : s.enemies) {
        const Vec2 d = e.pos - s.player;
        if (d.length_squared() < kCrowdRadius * kCrowdRadius && d.length_squared() > 0) {
            angles.push_back(std::atan2(d.y, d.x));
        }
    }
    if (angles.size() >= 3) {
        std::sort(angles.begin(), angles.end());
        float widest = 0.0f;
        float middle = 0.0f;
        for (std::size_t i = 0; i < angles.size(); ++i) {
            const float a = angles[i];
            const float b = i + 1 < angles.size() ? angles[i + 1] : angles[0] + 2.0f * kPi;
            if (b - a > widest) {
                widest = b - a;
                middle = a + (b - a) * 0.5f;
            }
        }
        if (widest < kPi) {
            gap_dir = Vec2{std::cos(middle), std::sin(middle)};
            tries.push_back(gap_dir);
        }
    }

    Vec2 gem{};
    Vec2 gem_dir{};
    if (gem_target(gem)) {
        gem_dir = (gem - s.player).normalized();
        if (gem_dir.length_squared() > 0) tries.push_back(gem_dir);
    }

    Vec2 approach{};
    Vec2 around{};
    if (!s.enemies.empty()) {
        const Vec2 to = s.enemies.front().pos - s.player;
        const float d = to.length();
        if (d > 0.0f) {
            const Vec2 u = to / d;
            if (d > kHoldDistance) approach = u * std::min(1.0f, (d - kHoldDistance) / 2.0f);
            around = Vec2{-u.y, u.x};
            if (engine::dot(around, heading_) < 0.0f) around = -around;
        }
    }

    float best = 0.0f;
    Vec2 choice = heading_;
    bool first = true;
    for (const Vec2 d : tries) {
        float score = danger(d) - kKeepHeading * engine::dot(d, heading_);
        score -= kGemPull * engine::dot(d, gem_dir);
        score -= kGapPull * engine::dot(d, gap_dir);
        score -= kApproachPull * engine::dot(d, approach);
        score -= kCirclePull * engine::dot(d, around);
        if (first || score < best) {
            best = score;
            choice = d;
            first = false;
        }
    }
    heading_ = choice;
    return choice;
}

Vec2 Bot::drag(Vec2 dir) {
    // A thumb resting low in the middle of the screen, where the joystick takes a press.
    constexpr Vec2 kAnchor{540.0f, engine::VirtualJoystick::kCanvasHeight * 0.75f};
    if (!finger_.touching()) {
        finger_.handle({engine::PointerEvent::Kind::Down, 0, kAnchor});
    }
    // Canvas y grows downward, the joystick's upward.
    const Vec2 to = kAnchor + Vec2{dir.x, -dir.y} * finger_.radius;
    finger_.handle({engine::PointerEvent::Kind::Move, 0, to});
    return finger_.value();
}

Vec2 Bot::steer(engine::World& world) {
    if (game::GlobalToolBox::globalToolBox != tagged_for_) {
        tagged_for_ = game::GlobalToolBox::globalToolBox;
        tag_templates(world);
    }
    if (!game::PlayerController::palyer) {
        finger_.handle({engine::PointerEvent::Kind::Up, 0, {}});
        return finger_.value();
    }
    look(world);
    return drag(decide());
}

}  // namespace sim
