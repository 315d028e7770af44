/*
 * Works out world positions from parallel arrays indexed by slot, following parent links until
 * kNone. Adding offsets is tried first, with full composing as the fallback. Parent links must not
 * form a cycle, or these walks would never end.
 */
#include "engine/scene/pose_table.h"

namespace engine {
namespace {

// Unturned, unmirrored and unscaled: the frame only offsets its children.
bool plain(const Pose& p) {
    return p.rotation == 0.0f && !p.mirrored && p.scale.x == 1.0f && p.scale.y == 1.0f &&
           p.scale.z == 1.0f;
}

}  // namespace

std::uint32_t PoseTable::add() {
    local_.emplace_back();
    parent_.push_back(kNone);
    layer_.push_back(0);
    // The arrays grow together, so one index fits all three; the first slot is 0.
    return static_cast<std::uint32_t>(local_.size() - 1);
}

void PoseTable::reset(std::uint32_t s) {
    local_[s] = Pose{};
    parent_[s] = kNone;
    layer_[s] = 0;
}

// Most parents are plain containers: walk up adding offsets, composing only when needed.
Vec3 PoseTable::position_under_parents(std::uint32_t s) const {
    Vec3 p = local_[s].position;
    for (std::uint32_t a = parent_[s]; a != kNone; a = parent_[a]) {
        // Starts again from world(s), as the sum so far ignores this ancestor's turn or scale.
        if (!plain(local_[a])) return world(s).position;
        p += local_[a].position;
    }
    return p;
}

Vec3 PoseTable::local_position_under_parents(std::uint32_t s, Vec3 p) const {
    const std::uint32_t up = parent_[s];
    Vec3 offset{};
    bool all_plain = true;
    for (std::uint32_t a = up; a != kNone && all_plain; a = parent_[a]) {
        all_plain = plain(local_[a]);
        offset += local_[a].position;
    }
    if (all_plain) return p - offset;
    // Reached only with a parent, since an empty walk leaves all_plain true.
    const Pose parent_pose = world(up);
    return Vec3{parent_pose.apply_inverse(p.xy()), p.z - parent_pose.position.z};
}

bool PoseTable::plain_chain(std::uint32_t s) const {
    for (std::uint32_t a = parent_[s]; a != kNone; a = parent_[a]) {
        if (!plain(local_[a])) return false;
    }
    return true;
}

}  // namespace engine
