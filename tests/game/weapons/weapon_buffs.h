// Shared by the weapon tests: the run's weapon buffs back to neutral and a fixed screen
// half-width, so each case starts from the same run state.
#pragma once

#include "game/core/global_tool_box.h"

namespace test {

inline void reset_weapon_buffs() {
    using G = game::GlobalToolBox;
    G::hitBuff = G::speedOfSwordBuff = G::CDBuff = G::HoldTimeBuff = G::rangeBuff = 1.0f;
    G::numOfSwordBuff = G::numCTBuff = 0;
    G::RightWall_x = 2.8f;
}

}  // namespace test
