#include "game/weapons/sword5_controller.h"

#include "engine/scene/entity.h"
#include "engine/scene/overlap.h"
#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/orbiting_swords.h"

namespace game {
namespace {
constexpr int kNo = 5;
constexpr int kEvolved = 4;
}  // namespace

engine::Vec2 wall_normal(std::string_view tag) {
    if (tag == "topwall") return {0.0f, -1.0f};
    if (tag == "bottomwall") return {0.0f, 1.0f};
    if (tag == "leftwall") return {1.0f, 0.0f};
    if (tag == "rightwall") return {-1.0f, 0.0f};
    return {};
}

void Sword5Controller::SetData(const SwordDate& data, int index) {
    weapon = data.No;
    const TalentData* slot = talent_slot(kNo);
    hit = projectile_hit(data, index).value_or(0.0f);
    duration = standard_lifetime(data, index).value_or(0.0f);
    const float bonus = index == kEvolved && slot ? slot->speedBonus : 1.0f;
    飞行速度 = standard_speed(data, index, bonus).value_or(0.0f);
}

void Sword5Controller::on_start() {
    start(DelayDestory(duration));
}

void Sword5Controller::on_step() {
    const engine::Vec3 p = entity().position();
    entity().set_position(engine::Vec3{p.xy() + entity().up() * 飞行速度 * world().delta(), p.z});
}

void Sword5Controller::on_overlap(const engine::Overlap& o) {
    const engine::Vec2 m = wall_normal(o.other.tag());
    if (m.x != 0.0f || m.y != 0.0f) {
        const engine::Vec2 f = entity().up();
        entity().set_up(f - m * (2.0f * (f.x * m.x + f.y * m.y)));
    }
    touch_hit(o, hit, weapon);
}

engine::Routine Sword5Controller::DelayDestory(float t) {
    co_await engine::wait(t);
    world().destroy(entity());
}

}  // namespace game
