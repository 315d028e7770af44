/*
 * Puts the static state of GlobalToolBox back to known values at two depths. The process reset
 * covers everything down to the talent slots, while the run reset touches the buffs, three saved
 * switches and the kill counter; both go through reset_buffs. battle_night_level changes nothing
 * and works out the night from saved progress.
 */
#include "game/core/run_statics.h"

#include <algorithm>
#include <cstddef>

#include "engine/platform/preferences.h"
#include "game/core/global_tool_box.h"
#include "game/core/saved_keys.h"
#include "game/core/saved_values.h"

namespace game {
namespace {

using G = GlobalToolBox;

void reset_buffs() {
    G::hitBuff = 1.0f;
    G::speedOfSwordBuff = 1.0f;
    G::CDBuff = 1.0f;
    G::HoldTimeBuff = 1.0f;
    G::rangeBuff = 1.0f;
    G::expRangeBuff = 1.0f;
    G::speedOfPlayer = 1.0f;
    G::expSpeed = 1.0f;
    G::hpUpSpeedBuff = 1.0f;
    G::hpMaxBuff = 1.0f;
    G::numOfSwordBuff = 0;
    G::numCTBuff = 0;
}

}  // namespace

void reset_process_statics() {
    G::globalToolBox = nullptr;
    G::whichNight = 0;
    G::gameMode = 0;
    G::isHitTextDisplay = 0;
    G::isSparklingWhite = 0;
    G::isFiveExp = 0;
    G::numOfKillInRound = 0;
    G::playerPosition = {0.0f, 0.0f};
    G::RightWall_x = 0.0f;
    reset_buffs();
    // The slots are emptied below, so the mark must say unread too, or the empty list would pass
    // for a loaded one.
    G::talentFileMark.index = -1;
    // The list keeps its twelve records; each is overwritten, as every change to it is.
    auto& slots = G::talentInventory.talentDatas;
    slots.resize(kTalentSlots);
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i] = empty_talent_slot(static_cast<int>(i));
}

void reset_run_statics(const engine::Preferences& prefs) {
    reset_buffs();
    G::isHitTextDisplay = saved_int(prefs, keys::kIsHitDisplay);
    G::isSparklingWhite = saved_int(prefs, keys::kIsSparklingWhite);
    G::isFiveExp = saved_int(prefs, keys::kIsFiveExp);
    G::numOfKillInRound = 0;
}

int battle_night_level(const engine::Preferences& prefs, int whichNight) {
    // In 64 bits: an extreme saved value plus the offset must not overflow before the clamp.
    const long long n = static_cast<long long>(saved_night_level(prefs)) + whichNight;
    // The saved part is already within range, so the clamp catches the offset: saved 0 with -1
    // gives 0, not -1.
    return static_cast<int>(std::clamp<long long>(n, 0, kMaxNightLevel));
}

}  // namespace game
