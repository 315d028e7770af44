// game/player: the player of a battle - steering, hit points, damage reduction, regeneration,
// hurt handling with a short invulnerability, experience and level-ups.
//
// Dependencies: engine scene/physics/render/ui; GlobalToolBox (run state, experience table,
// cultivation split), the in-run menus (game over), the level-up offer, saved progress.
// Limitations: the weapons (their records, templates and launch routines) and the card
// appliers arrive with the weapons subsystem; mySkills is kept for them. The joystick is the
// engine's input (World::input().joystick()), which the backend fills from the touch control.
// Template facts: tag "Player", layer layers::kPlayer, a Body, a BoxShape (the hit and pickup
// body), a SpriteRenderer.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/widgets.h"
#include "game/levelup/level_up_controller.h"

namespace engine {
class Body;
class BoxShape;
class SpriteRenderer;
}  // namespace engine

namespace game {

class PlayerController : public engine::Cloneable<PlayerController> {
public:
    engine::Ref<engine::Image> HP_UI;   // fill = Hp / HpMax
    engine::Ref<engine::Image> Exp_UI;  // fill = expNum / experience the level needs

    // The player of the current run; null between screens.
    static PlayerController* palyer;

    float hitByPlayerLevel = 0.0f;  // weapon-damage multiplier from cultivation
    float reduceHurt = 5.0f;        // flat reduction of every hit taken
    float plyaerSpeed = 3.0f;       // world units per second before the speed buff
    float HpUpSpeed = 5.0f;         // hit points per regeneration tick before its buff
    float globalExpSpeed = 1.0f;    // experience multiplier from cultivation
    float HpMax = 240.0f;
    float HpMaxOriginal = 240.0f;  // after cultivation, before the maximum-HP buff
    float Hp = 240.0f;
    int playerLevel = 0;
    float expNum = 0.0f;
    // Weapon (0-11) or buff (100-111) number -> level index, in the order first taken.
    SkillLevels mySkills;
    bool isGlobalSuctionOn = false;  // level-ups heal instead of offering cards

    // A hit of h points: invulnerable for 0.5 s, red for 0.2 s, h - reduceHurt lost (never
    // less than 0); at 0 hit points the game pauses and the game-over panel opens.
    void GetHurt(float h);
    // One collected gem; a full bar raises one level and opens the level-up offer.
    void GetExp();

    engine::Vec2 LookDirection() const { return lookDirection; }
    engine::Vec2 Move() const { return move; }

private:
    void on_create() override;
    void on_destroy() override;
    void on_frame() override;
    void on_step() override;

    engine::Routine Regenerate();
    engine::Routine Invulnerable(float t);
    engine::Routine FlashRed();
    // Extra cards: 200 heals half of the maximum hit points; others do nothing.
    void extraBuff(int buffNo);
    void RefreshHpBar();

    engine::Body* myRigid2D = nullptr;
    engine::SpriteRenderer* spriteRenderer = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    engine::Vec2 move{};
    engine::Color originalColor{};
    engine::BoxShape* boxCollider2D = nullptr;
    engine::Vec2 lookDirection{0.0f, -1.0f};
};

}  // namespace game
