// game/weapons: the corner sword (weapon 8). Flies straight at 5 units per second, no buff
// changing that, toward a corner of the visible area. Launched at the evolved level it
// splits at the end of its hold time into four swords toward the four corners, which carry
// the evolved values and never split again; a sword ended by its pierce limit does not split.
// Template facts: the World template kSword9Template (the split makes its copies from it),
// layer layers::kWeapon, a trigger shape, a SpriteRenderer, a TrailRenderer.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "game/content/sword_date.h"

namespace game {

// Top-right, bottom-right, bottom-left, top-left of the visible area, each of length 1.
std::array<engine::Vec2, 4> corner_directions();

class Sword9Controller : public engine::Cloneable<Sword9Controller> {
public:
    void Launch(engine::Vec2 方向);
    // `index` -1 marks a sword born from a split: it takes the level-4 values.
    void SetData(const SwordDate& data, int index);

    float hit_value() const { return hit; }
    int pierce() const { return 穿透数量; }
    float hold_time() const { return 维持时间; }
    int launch_level() const { return level; }
    engine::Vec2 flight_dir() const { return 飞行方向; }

private:
    void on_create() override;
    void on_start() override;
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;
    engine::Routine DelayDestory(float t);

    float 飞行速度 = 5.0f;
    engine::Vec2 飞行方向{};
    int 已穿透数量 = 0;
    int 穿透数量 = 0;
    float 维持时间 = 0.0f;
    float hit = 0.0f;
    int weapon = -1;  // item number of the weapon, for the damage tally
    // A sword that will split keeps what its four take then: the record's number and the
    // first entries (up to the evolved level's, all they read) of its damage, pierce and
    // lifetime rows, inline: a copy of the rows would cost an allocation each on every launch.
    template <class T>
    struct Row {
        std::array<T, 5> values{};  // a record's five levels, the evolved one last
        std::size_t size = 0;
        void keep(const std::vector<T>& row);
        void put(std::vector<T>& row) const {
            row.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(size));
        }
    };
    int splitNo = 0;
    Row<float> splitHit;
    Row<int> splitPenetrate;
    Row<float> splitHoldTime;
    int level = 0;
    std::array<engine::Vec2, 4> dir{};
};

}  // namespace game
