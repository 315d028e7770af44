// Shared by the weapon tests: a fixed screen half-width, so each case sees the same screen
// (every test starts from a fresh process's run state, see tests/common/game_test_main.cpp);
// a player armed with the real weapons whose projectiles the tests find by a tag; the check
// that templates draw shipped art of their own; angles folded for comparing headings; weapon
// records built from one row of values, so each test file states only what its cases depend on; a
// bare battle whose player owns a record and a neutral talent slot for every weapon; the shipped
// sprite names.
#pragma once

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <cmath>
#include <initializer_list>

#include "engine/render/sprite_renderer.h"
#include "game/content/battle_content.h"
#include "game/content/sword_date.h"
#include "game/core/global_tool_box.h"
#include "game/enemies/bare_battle_fixture.h"
#include "game/enemies/enemy_contorller.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/weapons.h"

namespace test {

inline void use_test_screen() {
    game::GlobalToolBox::RightWall_x = 2.8f;
}

// One row of a test record; level L gets each value plus L times its step.
struct TestRow {
    int num = 1;
    float hit = 10.0f;
    float hit_step = 1.0f;
    int penetrate = 0;
    float speed = 0.0f;
    float holdTime = 1.0f;
    float hold_step = 0.0f;
    float cooldown = 1.0f;
    float cooldownYJH = 0.2f;
    float range = 1.0f;
};

// A five-level record of weapon No from `row`.
inline game::SwordDate test_record(int No, const TestRow& row) {
    game::SwordDate r;
    r.No = No;
    for (int L = 0; L < 5; ++L) {
        const auto l = static_cast<float>(L);
        r.num.push_back(row.num);
        r.hit.push_back(row.hit + row.hit_step * l);
        r.penetrate.push_back(row.penetrate);
        r.speed.push_back(row.speed);
        r.holdTime.push_back(row.holdTime + row.hold_step * l);
        r.cooldown.push_back(row.cooldown);
        r.cooldownYJH.push_back(row.cooldownYJH);
        r.range.push_back(row.range);
    }
    return r;
}

// The sprite names content/sprites.json ships; nullopt with `error` when it cannot be read.
inline std::optional<std::set<std::string>> shipped_sprites(std::string& error) {
    std::ifstream in(std::string(VANTOREL_CONTENT_DIR) + "/sprites.json");
    std::stringstream text;
    text << in.rdbuf();
    return game::sprite_names(text.str(), "sprites.json", error);
}

// A player owning `record(No)` for each of the twelve weapons (whose talent slots are the
// process's, empty at the start of every test), at cultivation factor 1, and "Pig": an enemy of
// `pig_hp` hit points that stands still, so positions stay as placed. The weapons' launch rules are
// the test's to plug.
class WeaponTest : public BareBattleTest {
protected:
    explicit WeaponTest(const std::function<game::SwordDate(int)>& record, float pig_hp = 1000.0f) {
        use_test_screen();
        player = &make_player();
        player->hitByPlayerLevel = 1.0f;
        for (int No = 0; No < 12; ++No) {
            player->SwordIntro.SwrodIntroduction.push_back(record(No));
        }
        pig = enemy_template<game::EnemyContorller>("Pig", [pig_hp](game::EnemyContorller& e) {
            e.Hp = pig_hp;
            e.speed = 0.0f;
        });
    }

    game::SwordDate& rec(int No) { return player->SwordIntro.SwrodIntroduction[std::size_t(No)]; }
    game::TalentData& slot(int No) {
        return game::GlobalToolBox::talentInventory.talentDatas[std::size_t(No)];
    }

    // Weapon No owned at level L with its routine running, as if taken at that level.
    void begin(int No, int L) {
        player->mySkills.set(No, L);
        player->start(player->weaponLaunch[std::size_t(No)]());
    }
    game::EnemyContorller& enemy(engine::Vec2 at) { return spawn<game::EnemyContorller>(pig, at); }
    // Behaviour T of every entity tagged `tag`, oldest first.
    template <class T>
    std::vector<T*> all_tagged(std::string_view tag) const {
        std::vector<T*> out;
        for (engine::Entity* e : world.find_all_with_tag(tag))
            if (T* b = e->get<T>()) out.push_back(b);
        return out;
    }

    game::PlayerController* player = nullptr;
    engine::TemplateRef pig;
};

// Degrees a - b folded into (-180, 180].
inline float turn(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// Each of `templates` draws a sprite that ships (in `shipped`), and none shares another's.
inline void expect_own_shipped_sprites(engine::World& world,
                                       std::initializer_list<engine::TemplateRef> templates,
                                       const std::set<std::string>& shipped) {
    std::set<std::string> used;
    for (engine::TemplateRef r : templates) {
        const engine::Entity& e = world.prototype(r);
        SCOPED_TRACE(e.name());
        const auto* sprite = e.get<engine::SpriteRenderer>();
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(shipped.count(sprite->sprite()));
        EXPECT_TRUE(used.insert(sprite->sprite()).second);
    }
}

// A WeaponTest whose player carries the real weapons (arm_player). The templates named are
// tagged `tag`, only so that a test can find their projectiles in flight.
class ArmedWeaponTest : public WeaponTest {
protected:
    using Field = engine::TemplateRef game::PlayerController::*;
    ArmedWeaponTest(const std::function<game::SwordDate(int)>& record,
                    std::initializer_list<Field> tagged, std::string tag)
        : WeaponTest(record), tag_(std::move(tag)) {
        game::arm_player(*player);
        for (Field f : tagged) world.prototype(player->*f).set_tag(tag_);
    }

    const game::PlayerController& t = *player;  // the templates, by the player's field names

    std::vector<engine::Entity*> tagged() const { return world.find_all_with_tag(tag_); }
    template <class T>
    std::vector<T*> all() const {
        return all_tagged<T>(tag_);
    }

private:
    std::string tag_;
};

}  // namespace test
