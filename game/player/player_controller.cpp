/*
 * Runs the player in battle: on_frame turns the stick into a direction, on_step turns that into
 * velocity, and GetHurt, GetExp and SkillAndBuffUp take in hits, experience and chosen cards.
 * Health and experience live here, while most buff values go to GlobalToolBox as shared state.
 * Timed effects, such as regeneration and the pause after a hit, run as routines started on the
 * player. The owned levels in mySkills feed the build bar.
 */
#include "game/player/player_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/saved_keys.h"
#include "game/core/saved_values.h"
#include "game/player/level_up_offer.h"

namespace game {

// Null before the first on_create and after the current player is destroyed, so readers must check
// it.
PlayerController* PlayerController::palyer = nullptr;

namespace {

// Cultivation powers are single precision: 1.15f raised to a whole number.
float cultivation(int level) {
    return std::pow(1.15f, static_cast<float>(level));
}

}  // namespace

void PlayerController::on_create() {
    palyer = this;
    myRigid2D = entity().get<engine::Body>();
    boxCollider2D = entity().get<engine::BoxShape>();
    spriteRenderer = entity().get<engine::SpriteRenderer>();

    const engine::Preferences& prefs = GameContext::of(world()).preferences();
    // Each saved level adds two percent: level 5 gives 1.1.
    globalExpSpeed = static_cast<float>(saved_exp_speed_level(prefs)) * 0.02f + 1.0f;
    const std::array<int, 4> stats = GlobalToolBox::geDataFromLevel(saved_player_level(prefs));
    hitByPlayerLevel = cultivation(stats[0]);
    // The stats are scaled in place, so running this twice on the same object would apply the
    // saved level twice.
    HpMax = HpMax * cultivation(stats[1]);
    // Taken after the level scaling and before any buff: buff 111 always computes from this base.
    HpMaxOriginal = HpMax;
    Hp = HpMax;
    reduceHurt = reduceHurt * cultivation(stats[2]);
    HpUpSpeed = HpUpSpeed * cultivation(stats[3]);

    if (spriteRenderer) originalColor = spriteRenderer->color();
    start(Regenerate());
}

void PlayerController::on_destroy() {
    // If a newer player has already taken the pointer, destroying the old one must not clear it.
    if (palyer == this) palyer = nullptr;
}

void PlayerController::on_frame() {
    const engine::Vec2 stick = world().input().joystick();
    x = stick.x;
    y = stick.y;
    // The dead zone is tested per axis: a stick at (0.09, 0.09) stands still, one at (0.11, 0)
    // moves.
    if (std::abs(x) > 0.1f || std::abs(y) > 0.1f) {
        // Any deflection past the dead zone is full speed.
        move = engine::Vec2{x, y}.normalized();
        // Not reset when the stick is released, so it keeps the last direction moved.
        lookDirection = move;
    } else {
        move = engine::Vec2{};
    }
}

void PlayerController::on_step() {
    if (myRigid2D) myRigid2D->velocity = move * plyaerSpeed * GlobalToolBox::speedOfPlayer;
    GlobalToolBox::playerPosition = entity().position().xy();
}

void PlayerController::GetHurt(float h) {
    // The disabled box is the whole protection: GetHurt does not check for it, so a direct call
    // within the half second still counts.
    if (boxCollider2D) boxCollider2D->set_enabled(false);
    start(Invulnerable(0.5f));
    GameContext& context = GameContext::of(world());
    // Hit twice a second in a crowd, the red would flash on its own nearly at the limit, and
    // over it with the enemies' flashes beside it: the limiter leaves the bar to tell.
    if (context.preferences().get_int(keys::kIsFlashLimit) != 1) start(FlashRed());
    // The reduction is a flat amount: a hit of 10 against 3 costs 7, and one of 2 costs nothing
    // instead of healing. A hit that costs nothing still counts, flashes and raises the event.
    if (!context.invulnerable) Hp = Hp - std::max(h - reduceHurt, 0.0f);
    RefreshHpBar();
    ++hurtCount;
    // Reports the hit before reduction, together with the health left after it.
    context.events().hurt(h, Hp);
    if (Hp <= 0.0f) {
        world().set_time_scale(0.0f);
        engine::Entity* canvas = world().find_with_tag("GlobleCanvas");
        if (auto* ui = canvas ? canvas->get<GameOverPanel>() : nullptr) ui->GameOver();
    }
}

void PlayerController::GetExp() {
    const float e =
        GlobalToolBox::isFiveExp == 1 ? GlobalToolBox::expSpeed * 5.0f : GlobalToolBox::expSpeed;
    expNum += e * globalExpSpeed;
    const float need = static_cast<float>(GlobalToolBox::ExpOfLevelAt(playerLevel));
    if (Exp_UI) Exp_UI->set_fill_amount(expNum / need);
    if (expNum < need) return;

    // One level per gem; the surplus waits for the next gem.
    expNum -= need;
    // Still measured against the level just finished: 12 of 10 leaves 2 and the bar shows 0.2
    // until the next gem uses the new level's need.
    if (Exp_UI) Exp_UI->set_fill_amount(expNum / need);
    ++playerLevel;
    GameContext::of(world()).events().levelup(playerLevel);
    // In this state the level pays out as a heal and no cards are offered.
    if (isGlobalSuctionOn) {
        extraBuff(200);
        return;
    }
    engine::Entity* panel = world().find_with_tag("LevelUpPanel");
    auto* offer = panel ? panel->get<LevelUpOffer>() : nullptr;
    if (!offer) return;
    // The top-up comes before LevelUp, so the refilled uses are there when the cards appear.
    if ((GlobalToolBox::gameMode == 1 || GlobalToolBox::gameMode == 2) && playerLevel % 20 == 0) {
        offer->ReSetNum();
    }
    offer->LevelUp();
}

void PlayerController::SkillAndBuffUp(int No, int Level) {
    if (No < 100) {
        SkillUp(No, Level);
    } else if (No < 200) {
        BuffUp(No, Level);
    } else {
        // Extras are used up at once and never enter mySkills, so the bar needs no refresh.
        extraBuff(No);
        return;
    }
    if (buildBar) buildBar->Show(mySkills, SwordIntro, buffInventory);
}

// Level 0 means a new weapon and starts its launch routine; any other level is only recorded.
void PlayerController::SkillUp(int skillNum, int skillLevel) {
    if (skillLevel != 0) {
        // The running routine picks the level up at its next cycle.
        mySkills.set(skillNum, skillLevel);
        return;
    }
    // Without this check a repeated level 0 would start a second routine and reset the weapon's
    // level.
    if (mySkills.contains(skillNum)) return;  // a weapon is started once per run
    mySkills.set(skillNum, 0);
    if (skillNum < 0 || static_cast<std::size_t>(skillNum) >= weaponLaunch.size()) return;
    const auto& launch = weaponLaunch[static_cast<std::size_t>(skillNum)];
    if (launch) start(launch());
}

void PlayerController::BuffUp(int buffNo, int level) {
    mySkills.set(buffNo, level);
    const SwordDate* record = buffInventory.at(buffNo - 100);
    // Without a value for this level the buff is still recorded as owned but changes nothing.
    const float* value = record ? level_value(record->buff, level) : nullptr;
    if (!value) return;
    const float v = *value;
    // Each value replaces that of the level before, so the records must hold totals and not
    // increments.
    switch (buffNo) {
        case 100:
            GlobalToolBox::hitBuff = v;
            break;
        case 101:
            GlobalToolBox::speedOfSwordBuff = v;
            break;
        case 102:
            GlobalToolBox::numOfSwordBuff = static_cast<int>(v);
            break;
        case 103:
            GlobalToolBox::numCTBuff = static_cast<int>(v);
            break;
        case 104:
            GlobalToolBox::CDBuff = v;
            break;
        case 105:
            GlobalToolBox::HoldTimeBuff = v;
            break;
        case 106:
            GlobalToolBox::rangeBuff = v;
            break;
        case 107:
            GlobalToolBox::expRangeBuff = v;
            break;
        case 108:
            GlobalToolBox::speedOfPlayer = v;
            break;
        case 109:
            GlobalToolBox::expSpeed = v;
            break;
        case 110:
            GlobalToolBox::hpUpSpeedBuff = v;
            break;
        case 111:
            GlobalToolBox::hpMaxBuff = v;
            // The bar catches up at the next hit or regeneration tick.
            Hp += HpMaxOriginal * v - HpMax;
            // Has to follow the line above, which needs the old maximum: with a base of 100, going
            // from 1.2 to 1.5 adds 150 - 120 = 30 health before the maximum becomes 150.
            HpMax = HpMaxOriginal * v;
            break;
        default:
            break;
    }
}

void PlayerController::extraBuff(int buffNo) {
    if (buffNo != 200) return;
    // Heals half the maximum without passing it: 70 of 100 becomes 100.
    Hp = std::min(HpMax, Hp + 0.5f * HpMax);
    RefreshHpBar();
}

void PlayerController::RefreshHpBar() {
    if (HP_UI) HP_UI->set_fill_amount(Hp / HpMax);
}

engine::Routine PlayerController::Regenerate() {
    while (true) {
        co_await engine::wait(engine::GameSeconds(2.5f));
        if (Hp < HpMax) {
            // The cap keeps the last tick from overshooting the maximum.
            Hp = std::min(HpMax, Hp + HpUpSpeed * GlobalToolBox::hpUpSpeedBuff);
            RefreshHpBar();
        }
    }
}

engine::Routine PlayerController::Invulnerable(float t) {
    co_await engine::wait(engine::GameSeconds(t));
    if (boxCollider2D) boxCollider2D->set_enabled(true);
}

engine::Routine PlayerController::FlashRed() {
    if (spriteRenderer) spriteRenderer->set_color(engine::Color{1.0f, 0.0f, 0.0f, 1.0f});
    co_await engine::wait(engine::GameSeconds(0.2f));
    // Restores the colour saved in on_create and not the one found at the start, so overlapping
    // flashes cannot leave the sprite red.
    if (spriteRenderer) spriteRenderer->set_color(originalColor);
}

}  // namespace game
