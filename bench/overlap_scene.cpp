/*
 * Builds a seeded set of drifting agents and mirrors it into our engine and Box2D. Drift alone
 * decides positions; the scenes copy them in and find the overlaps, so a caller steps Drift first
 * and then each scene. Agent i is entity i in one engine and body i in the other, and both
 * pair_keys() translate their results back to those indices, which makes the two lists comparable.
 */
#include "bench/overlap_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/hints.h"
#include "engine/core/random.h"
#include "engine/physics/shapes.h"

namespace bench {
namespace {

using engine::Vec2;

constexpr float kCrowdRadius = 3.0f;
constexpr float kCrowdShare = 0.8f;
constexpr float kSpreadHalf = 15.0f;
constexpr float kDensity = 5.0f;  // entities per square unit in the uniform scene

// Bounces inside the region: reflecting the velocity keeps a uniform spread uniform.
void bounce(Agent& a) {
    if (a.in_disc) {
        Vec2 d = a.pos - a.centre;
        float len = d.length();
        if (len <= a.extent) return;
        Vec2 n = d / len;
        float out = engine::dot(a.vel, n);
        // Only the outward part of the velocity is turned round: (3, 1) at a rim facing (1, 0)
        // becomes (-3, 1), at the same speed. An agent already heading inward is left alone, or it
        // would be sent out again.
        if (out > 0.0f) a.vel -= n * (2.0f * out);
        a.pos = a.centre + n * a.extent;
        return;
    }
    // The sign is set rather than flipped, so an agent already on its way back in keeps its
    // direction.
    auto axis = [](float& p, float& v, float lo, float hi) {
        if (p < lo) {
            p = lo;
            v = std::fabs(v);
        } else if (p > hi) {
            p = hi;
            v = -std::fabs(v);
        }
    };
    axis(a.pos.x, a.vel.x, a.centre.x - a.extent, a.centre.x + a.extent);
    axis(a.pos.y, a.vel.y, a.centre.y - a.extent, a.centre.y + a.extent);
}

// Drifting keeps every agent's own speed; enemies and swords in play move a few units/s.
Vec2 random_velocity(engine::Random& r) {
    float angle = r.range(0.0f, 360.0f);
    float speed = r.range(0.5f, 3.0f);
    return engine::rotate(Vec2{speed, 0.0f}, angle);
}

}  // namespace

std::string SceneParams::name() const {
    return std::string(layout == Layout::Crowd ? "crowd/" : "uniform/") + std::to_string(count);
}

Drift::Drift(const SceneParams& params) {
    // The draws below come from one sequence, so adding, removing or reordering one changes the
    // later agents for the same seed.
    engine::Random r(params.seed);
    agents_.resize(static_cast<std::size_t>(params.count));
    // Half the side of a square that holds count agents at kDensity: 80000 / 5 is an area of
    // 16000, a side of about 126.5 and a half side of about 63.2.
    const float uniform_half = 0.5f * std::sqrt(static_cast<float>(params.count) / kDensity);
    const int crowded =
        static_cast<int>(std::lround(kCrowdShare * static_cast<float>(params.count)));
    for (int i = 0; i < params.count; ++i) {
        Agent& a = agents_[static_cast<std::size_t>(i)];
        // Every mix of layer and kind comes up equally often.
        a.weapon = i % 2 == 0;
        // Dividing by two first makes kind change at half the pace of layer: agents 0 to 3 are
        // weapon box, enemy box, weapon circle, enemy circle.
        a.box = (i / 2) % 2 == 0;
        a.size = Vec2{r.range(0.4f, 0.6f), r.range(0.4f, 0.6f)};
        a.radius = 0.5f * r.range(0.4f, 0.6f);
        a.rotation = a.box ? r.range(0.0f, 180.0f) : 0.0f;
        a.vel = random_velocity(r);
        if (params.layout == Layout::Crowd && i < crowded) {
            a.in_disc = true;
            a.extent = kCrowdRadius;
            // The square root spreads the disc evenly rather than bunching at its centre.
            float rad = kCrowdRadius * std::sqrt(r.value());
            a.pos = engine::rotate(Vec2{rad, 0.0f}, r.range(0.0f, 360.0f));
        } else {
            a.extent = params.layout == Layout::Crowd ? kSpreadHalf : uniform_half;
            a.pos = Vec2{r.range(-a.extent, a.extent), r.range(-a.extent, a.extent)};
        }
    }
    // Crowded agents come first by construction; shuffle so memory order says nothing
    // about place, as in a game where things are spawned over time.
    for (std::size_t i = agents_.size(); i > 1; --i) {
        // Relies on the integer range leaving out its upper end, since i starts at the size of the
        // list.
        std::size_t j = static_cast<std::size_t>(r.range(0, static_cast<int>(i)));
        std::swap(agents_[i - 1], agents_[j]);
    }
}

void Drift::step(float dt) {
    for (Agent& a : agents_) {
        a.pos += a.vel * dt;
        // Bouncing after the move means that the engines only see positions inside the region, up
        // to rounding.
        bounce(a);
    }
}

// --- ours --------------------------------------------------------------------------------

namespace {

// Every entity carries one of these, so a new overlap is reported to both sides and adds two;
// OursScene::begins() halves the sum. The counter it points to belongs to the scene and must
// outlive it.
class BeginCounter final : public engine::Cloneable<BeginCounter> {
public:
    explicit BeginCounter(std::uint64_t* calls) : calls_(calls) {
        skip_frame_steps();
        skip_physics_steps();
    }

private:
    void on_overlap(const engine::Overlap&) override { ++*calls_; }
    std::uint64_t* calls_;
};

}  // namespace

OursScene::OursScene(const Drift& drift) {
    world_.add_system(physics_);
    physics_.set_layers_meet(kWeaponLayer, kEnemyLayer, true);
    const auto& agents = drift.agents();
    entities_.reserve(agents.size());
    shapes_.reserve(agents.size());
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const Agent& a = agents[i];
        engine::Entity& e = world_.create();
        e.set_layer(a.weapon ? kWeaponLayer : kEnemyLayer);
        e.set_position(engine::Vec3{a.pos});
        e.set_rotation(a.rotation);
        engine::Shape* s = nullptr;
        if (a.box) {
            s = &e.add<engine::BoxShape>(a.size);
        } else {
            s = &e.add<engine::CircleShape>(a.radius);
        }
        e.add<BeginCounter>(&begin_calls_);
        // Shape uids need not start at 0 or be consecutive, so the table grows to fit and gaps
        // hold 0xFFFFFFFF. If the first uid were 5, slots 0 to 4 would be filler.
        if (agent_of_uid_.size() <= s->uid()) agent_of_uid_.resize(s->uid() + 1, 0xFFFFFFFFu);
        agent_of_uid_[s->uid()] = static_cast<std::uint32_t>(i);
        // place() and geometry() use these raw pointers for the life of the scene, so no entity or
        // shape may be removed or replaced.
        entities_.push_back(&e);
        shapes_.push_back(s);
    }
}

// Both engines' walks ask for the object they move a few ahead, as the game's own step lists
// do (World's behaviour lists): at 80,000 the entities are out of cache, and a walk that
// waits for each one in turn times the bench rather than the engine.
constexpr std::size_t kPlaceAhead = 32;

void OursScene::place(const Drift& drift) {
    const auto& agents = drift.agents();
    const std::size_t n = entities_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The test keeps the look-ahead inside the list; the last 32 entities have nothing left to
        // fetch.
        if (i + kPlaceAhead < n) engine::prefetch(entities_[i + kPlaceAhead]);
        entities_[i]->set_position(agents[i].pos);
    }
}

void OursScene::frame() {
    world_.frame(engine::RealSeconds{kStep});
}

std::vector<std::uint64_t> OursScene::pair_keys() const {
    std::vector<std::uint64_t> keys;
    for (auto [u, v] : physics_.overlapping_uid_pairs()) {
        // Uids mean nothing to Box2D, so they are turned into agent indices. at() throws on a uid
        // beyond the table instead of reading past it.
        keys.push_back(pair_key(agent_of_uid_.at(u), agent_of_uid_.at(v)));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

engine::PhysicsWorld::Geometry OursScene::geometry(std::size_t agent) const {
    return engine::PhysicsWorld::geometry_of(*shapes_.at(agent));
}

// --- Box2D -------------------------------------------------------------------------------

namespace {
// Box2D lets two fixtures meet only if each one's mask holds the other's category. Each side masks
// the other's bit, so two weapons or two enemies never pair.
constexpr std::uint16_t kWeaponBits = 0x0001;
constexpr std::uint16_t kEnemyBits = 0x0002;
}  // namespace

Box2dScene::Box2dScene(const Drift& drift) {
    // The bodies have no velocity of their own and would fall asleep, and Box2D does not update
    // contacts between sleeping bodies.
    world_.SetAllowSleeping(false);
    world_.SetContactListener(&listener_);
    const auto& agents = drift.agents();
    bodies_.reserve(agents.size());
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const Agent& a = agents[i];
        b2BodyDef bd;
        // Box2D makes contacts only where at least one body is dynamic, so static or kinematic
        // bodies would yield no pairs.
        bd.type = b2_dynamicBody;
        bd.position.Set(a.pos.x, a.pos.y);
        bd.angle = a.rotation * engine::kDegToRad;
        bd.allowSleep = false;
        b2Body* body = world_.CreateBody(&bd);

        // The shapes can be locals because CreateFixture copies the one it is given.
        b2PolygonShape box;
        b2CircleShape circle;
        b2FixtureDef fd;
        if (a.box) {
            // SetAsBox takes half extents while Agent::size is full: 0.5 by 0.4 goes in as 0.25 by
            // 0.2.
            box.SetAsBox(0.5f * a.size.x, 0.5f * a.size.y);
            fd.shape = &box;
        } else {
            circle.m_radius = a.radius;
            fd.shape = &circle;
        }
        fd.isSensor = true;
        fd.density = 1.0f;
        fd.filter.categoryBits = a.weapon ? kWeaponBits : kEnemyBits;
        fd.filter.maskBits = a.weapon ? kEnemyBits : kWeaponBits;
        // The agent index travels with the fixture; pair_keys() reads it back.
        fd.userData.pointer = i;
        body->CreateFixture(&fd);
        bodies_.push_back(body);
    }
}

void Box2dScene::step(const Drift& drift) {
    const auto& agents = drift.agents();
    const std::size_t n = bodies_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kPlaceAhead < n) engine::prefetch(bodies_[i + kPlaceAhead]);
        b2Body* b = bodies_[i];
        b->SetTransform(b2Vec2(agents[i].pos.x, agents[i].pos.y), b->GetAngle());
    }
    // Moving a body does not refresh its contacts; this step does, so pairs are read after it.
    // With no gravity or velocity, and sensors only, it leaves the bodies where they were put.
    world_.Step(kStep, 8, 3);
}

std::size_t Box2dScene::pairs() const {
    std::size_t n = 0;
    for (const b2Contact* c = world_.GetContactList(); c; c = c->GetNext()) {
        // The list also holds contacts whose bounding boxes merely come near each other, so the
        // touching flag has to be checked. contacts() counts those too.
        if (c->IsTouching()) ++n;
    }
    return n;
}

std::vector<std::uint64_t> Box2dScene::pair_keys() {
    std::vector<std::uint64_t> keys;
    for (b2Contact* c = world_.GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        // Narrowed because pair_key() packs two 32-bit indices into one key.
        auto a = static_cast<std::uint32_t>(c->GetFixtureA()->GetUserData().pointer);
        auto b = static_cast<std::uint32_t>(c->GetFixtureB()->GetUserData().pointer);
        keys.push_back(pair_key(a, b));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace bench
