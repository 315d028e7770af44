// A weapon whose record lacks the level it fires at, in a field it reads, stops there with
// one error naming the weapon and the field, and makes nothing (before, it fired projectiles
// of zero damage); a field it does not read may be missing without harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/enemies/enemy_contorller.h"
#include "game/weapons/weapons.h"

#include "weapon_fixture.h"

namespace {

using engine::Vec2;
using game::RecordField;

constexpr RecordField kAllFields[] = {
    RecordField::num,      RecordField::hit,      RecordField::penetrate, RecordField::speed,
    RecordField::holdTime, RecordField::cooldown, RecordField::range,     RecordField::cooldownYJH};
constexpr int kLevel = 2;

// Every level: three projectiles, pierce 2, turning or flying at 120, 0.6 s of life, 1 s
// pause, 0.1 s apart, size 1.
game::SwordDate record(int No) {
    return test::test_record(
        No, {.num = 3, .penetrate = 2, .speed = 120.0f, .holdTime = 0.6f, .cooldownYJH = 0.1f});
}

// Cuts `f` of `r` to the levels below `L`.
void drop_level(game::SwordDate& r, RecordField f, int L) {
    const auto n = static_cast<std::size_t>(L);
    switch (f) {
        case RecordField::num:
            r.num.resize(n);
            break;
        case RecordField::hit:
            r.hit.resize(n);
            break;
        case RecordField::penetrate:
            r.penetrate.resize(n);
            break;
        case RecordField::speed:
            r.speed.resize(n);
            break;
        case RecordField::holdTime:
            r.holdTime.resize(n);
            break;
        case RecordField::cooldown:
            r.cooldown.resize(n);
            break;
        case RecordField::range:
            r.range.resize(n);
            break;
        case RecordField::cooldownYJH:
            r.cooldownYJH.resize(n);
            break;
    }
}

class RecordCoverageTest : public test::WeaponTest {
protected:
    RecordCoverageTest() : WeaponTest(record, 1e9f) {
        game::arm_player(*player);
        // Targets on screen, within the aimed sword's reach, all around the player, and one
        // under the burst on the player.
        enemy(Vec2{0.3f, 0.0f});
        for (float r : {1.0f, 2.0f, 3.0f})
            for (Vec2 d : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}, Vec2{0.7f, 0.7f},
                           Vec2{-0.7f, -0.7f}, Vec2{0.7f, -0.7f}, Vec2{-0.7f, 0.7f}})
                enemy(d * r);
    }
    bool reads(int No, RecordField f) {
        const auto fields = game::weapon_rule(*player, No).reads;
        return std::find(fields.begin(), fields.end(), f) != fields.end();
    }
    std::vector<float> damage_by(int No) const {
        std::vector<float> out;
        for (const auto& h : events.hits)
            if (h.weapon == No) out.push_back(h.damage);
        return out;
    }
    std::vector<std::string> errors() const { return services.log.errors(); }
};

TEST_F(RecordCoverageTest, AFieldTheWeaponReadsEndsItWithOneErrorAndNothingMade) {
    for (int No = 0; No < game::kWeaponKinds; ++No) {
        for (RecordField f : kAllFields) {
            if (!reads(No, f)) continue;
            const std::string field(game::field_name(f));
            SCOPED_TRACE("weapon " + std::to_string(No) + " without " + field);
            const std::size_t errors_before = errors().size();
            const std::size_t hits_before = events.hits.size();
            drop_level(rec(No), f, kLevel);
            begin(No, kLevel);
            run_seconds(3.0f);
            EXPECT_EQ(events.hits.size(), hits_before) << "nothing of it strikes";
            ASSERT_EQ(errors().size(), errors_before + 1);
            const std::string line = errors().back();
            EXPECT_NE(line.find("weapon " + std::to_string(No)), std::string::npos) << line;
            EXPECT_NE(line.find(field + "[" + std::to_string(kLevel) + "]"), std::string::npos)
                << line;
            player->stop_all_routines();
            rec(No) = record(No);
            player->mySkills = {};
        }
    }
}

TEST_F(RecordCoverageTest, AFieldTheWeaponDoesNotReadMayBeMissing) {
    for (int No = 0; No < game::kWeaponKinds; ++No) {
        for (RecordField f : kAllFields) {
            if (reads(No, f)) continue;
            SCOPED_TRACE("weapon " + std::to_string(No) + " without " +
                         std::string(game::field_name(f)));
            events.hits.clear();
            drop_level(rec(No), f, kLevel);
            begin(No, kLevel);
            run_seconds(3.0f);
            const std::vector<float> damage = damage_by(No);
            EXPECT_FALSE(damage.empty()) << "it still strikes";
            for (float d : damage) EXPECT_GT(d, 0.0f);
            EXPECT_TRUE(errors().empty());
            player->stop_all_routines();
            rec(No) = record(No);
            player->mySkills = {};
        }
    }
}

}  // namespace
