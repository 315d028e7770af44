// game/player: the player of a battle - steering, hit points, damage reduction, regeneration,
// hurt handling with a short invulnerability, experience and level-ups, and applying the
// cards taken from the level-up offer (weapons, buffs, the heal).
//
// Dependencies: engine scene/physics/render/ui; game/core (run state, experience table,
// cultivation split, saved progress keys); the in-run menus and the level-up offer, which
// live in folders above, only through the GameOverPanel and LevelUpOffer roles.
// Limitations: the weapons folder plugs each weapon's launch routine into weaponLaunch; until
// weaponLaunch[N] is set, taking weapon N records its level only. The joystick is the engine's
// input (World::input().joystick()), which the backend fills from the touch control.
// Template facts: tag "Player", layer layers::kPlayer, a Body, a BoxShape (the hit and pickup
// body), a SpriteRenderer.
#pragma once

#include <array>
#include <functional>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/world.h"
#include "engine/time/routine.h"
#include "engine/ui/widgets.h"
#include "game/content/sword_date.h"
#include "game/core/battle_roles.h"
#include "game/player/build_bar.h"
#include "game/player/skill_levels.h"

namespace engine {
class Body;
class BoxShape;
class SpriteRenderer;
}  // namespace engine

namespace game {

class PlayerController : public engine::Cloneable<PlayerController>, public PlayerStatus {
public:
    engine::Ref<engine::Image> HP_UI;   // fill = Hp / HpMax
    engine::Ref<engine::Image> Exp_UI;  // fill = expNum / experience the level needs
    engine::Ref<BuildBar> buildBar;     // what mySkills holds, refreshed by every card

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
    // Counts every hit taken, lethal or not, for the camera's shake to notice.
    int hurtCount = 0;
    int playerLevel = 0;
    float expNum = 0.0f;
    // Weapon (0-11) or buff (100-111) number -> level index, in the order first taken.
    SkillLevels mySkills;
    bool isGlobalSuctionOn = false;  // level-ups heal instead of offering cards
    Inventory SwordIntro;            // weapon N at entry N
    Inventory buffInventory;         // buff 100 + k at entry k
    // Weapon N's launch routine, started once N is first taken; set by the weapons folder.
    std::array<std::function<engine::Routine()>, 12> weaponLaunch;

    // The weapons' projectile templates (docs/weapons.md), set with the routines.
    engine::TemplateRef sword_0;           // weapon 0, fan sword: SwordContorller
    engine::TemplateRef sword_3;           // weapon 1, orbit sword: Sword3Controller
    engine::TemplateRef sword_6;           // weapon 2, widening wave: Sword6Controller
    engine::TemplateRef hulu_template;     // weapon 3, gourd swords: the gourd, HuluController
    engine::TemplateRef sword_4_template;  // weapon 3, gourd swords: Sword4Controller
    engine::TemplateRef szjq;              // weapon 4, area burst: SZJQController
    engine::TemplateRef sword_5;           // weapon 5, bouncing swords: Sword5Controller
    engine::TemplateRef sword_2;           // weapon 6, falling swords: Sword2Controller
    engine::TemplateRef sword_8;           // weapon 7, spinning blades: Sword8Controller
    engine::TemplateRef sword_9;           // weapon 8, corner swords: Sword9Controller
    engine::TemplateRef sword_10;          // weapon 9, spiral ring: Sword10Controller
    engine::TemplateRef sword_11;          // weapon 10, aimed swords: Sword11Controller
    engine::TemplateRef hulu_template_2;   // weapon 11, rain gourd: the gourd, Hulu2Controller
    engine::TemplateRef sword_12;          // weapon 11, rain gourd: Sword12Controller

    // A hit of h points: invulnerable for 0.5 s, red for 0.2 s, h - reduceHurt lost (never
    // less than 0); at 0 hit points the game pauses and the game-over panel opens.
    void GetHurt(float h);
    // One collected gem; a full bar raises one level and opens the level-up offer.
    void GetExp();

    // A taken card: weapons (< 100) start or raise, buffs (100-199) set their run-state value
    // for `Level`, extras (200+) act at once. `Level` is the new level index, 0 when first taken.
    void SkillAndBuffUp(int No, int Level);

    int PlayerLevel() const override { return playerLevel; }
    float PlayerHp() const override { return Hp; }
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
    void SkillUp(int skillNum, int skillLevel);
    // The buff's value replaces (not adds to) the run-state field; 111 also grows Hp by
    // exactly the rise of the maximum.
    void BuffUp(int buffNo, int level);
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
