#include "game/weapons/sword8_controller.h"

#include <limits>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/sword_flight.h"

namespace game {

void Sword8Controller::SetData(const SwordDate& data, int index) {
    weapon = data.No;
    hit = projectile_hit(data, index).value_or(0.0f);
    holdTime = standard_lifetime(data, index).value_or(0.0f);
    const TalentData* slot = talent_slot(7);
    const float bonus = index == 4 && slot ? slot->rangeBonus : 1.0f;
    range = standard_size(data, index, bonus).value_or(0.0f);
}

void Sword8Controller::on_start() {
    entity().set_local_scale(engine::Vec3{range, range, 1.0f});
    start(DelayDestory(holdTime));
}

void Sword8Controller::on_step() {
    entity().rotate(angle);
}

void Sword8Controller::on_overlap(const engine::Overlap& o) {
    pierce_hit(o, hit, weapon, struck, std::numeric_limits<int>::max());
}

engine::Routine Sword8Controller::DelayDestory(float t) {
    co_await engine::wait(t);
    world().destroy(entity());
}

}  // namespace game
