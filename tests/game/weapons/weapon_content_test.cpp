/*
 * Checks the shipped weapon records and the parser that guards them. The fixture reads
 * weapons.json twice over: the loader turns it into typed records, which one test walks field by
 * field, while a raw JSON tree of the same file serves the fault cases. Each fault case edits a
 * copy of that tree in one spot, turns it back into text and expects the parser to refuse it with
 * an error that starts with the file and the offending field. The remaining tests cover the battle
 * loader carrying these records and a content directory that cannot be read.
 */
#include "game/content/weapon_content.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/content/battle_content.h"

namespace {

using nlohmann::json;

// The bytes are read as unsigned because a signed char would make them negative and the range test
// would never match. Continuation bytes lie in 0x80..0xBF, so scanning byte by byte cannot take
// the middle of a character for a lead byte. An empty or plain ASCII string gives false.
bool has_chinese(const std::string& s) {
    // Every CJK ideograph starts with a lead byte of 0xE3..0xE9 in UTF-8.
    for (unsigned char c : s) {
        if (c >= 0xE3 && c <= 0xE9) return true;
    }
    return false;
}

class WeaponContentTest : public ::testing::Test {
protected:
    // Must stay declared above `shipped`, whose initializer reads it; members are initialized in
    // declaration order.
    std::string dir = game::default_content_dir();
    // Built anew for each test, since the framework constructs a fresh fixture every time. If the
    // file cannot be opened the text is empty, and the parse throws before the test body runs.
    json shipped = [this] {
        std::ifstream in(dir + "/weapons.json");
        std::ostringstream s;
        s << in.rdbuf();
        return json::parse(s.str());
    }();
};

// Walks every shipped record: what the offer, the player and the weapons index must exist.
TEST_F(WeaponContentTest, ShippedRecordsHoldEveryLevelAndMutualPairings) {
    std::string error;
    auto c = game::load_weapon_content(dir, error);
    ASSERT_TRUE(c) << error;
    const auto& weapons = c->SwordIntro.SwrodIntroduction;
    const auto& buffs = c->buffInventory.SwrodIntroduction;
    ASSERT_EQ(weapons.size(), 12u);
    ASSERT_EQ(buffs.size(), 12u);

    // Names from weapons and buffs go into one set, so a weapon and a buff sharing a name is
    // caught as well as two weapons doing so.
    std::set<std::string> names;
    std::set<int> paired_buffs;
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE("weapon " + std::to_string(n));
        const game::SwordDate& w = weapons[std::size_t(n)];
        EXPECT_EQ(w.No, n);
        EXPECT_TRUE(has_chinese(w.swordName)) << w.swordName;
        names.insert(w.swordName);
        for (std::size_t len :
             {w.Introducion.size(), w.num.size(), w.hit.size(), w.penetrate.size(), w.speed.size(),
              w.holdTime.size(), w.length.size(), w.cooldown.size(), w.range.size(),
              w.cooldownYJH.size()}) {
            EXPECT_EQ(len, 5u);
        }
        for (const std::string& t : w.Introducion) EXPECT_TRUE(has_chinese(t)) << t;
        for (int L = 0; L < 5; ++L) {
            EXPECT_GT(w.hit[std::size_t(L)], 0.0f) << "level " << L;
            EXPECT_GE(w.num[std::size_t(L)], 1) << "level " << L;
        }
        // These bounds are asserted, not merely expected, because the next line subtracts 100 to
        // get an index. A weapon 3 that names buff 107 looks up buffs[7], which must name 3 back.
        ASSERT_GE(w.No_DaPei, 100);
        ASSERT_LE(w.No_DaPei, 111);
        EXPECT_EQ(buffs[std::size_t(w.No_DaPei - 100)].No_DaPei, n);
        paired_buffs.insert(w.No_DaPei);
    }
    // Twelve weapons add one entry each, so a smaller set means that some buff was claimed twice.
    EXPECT_EQ(paired_buffs.size(), 12u) << "two weapons evolve with the same buff";

    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE("buff " + std::to_string(100 + k));
        const game::SwordDate& b = buffs[std::size_t(k)];
        EXPECT_EQ(b.No, 100 + k);
        EXPECT_TRUE(has_chinese(b.swordName)) << b.swordName;
        names.insert(b.swordName);
        EXPECT_EQ(b.Introducion.size(), 3u);
        EXPECT_EQ(b.buff.size(), 3u);
        ASSERT_GE(b.No_DaPei, 0);
        ASSERT_LE(b.No_DaPei, 11);
        // The same pairing followed from the buff's side: the weapon it names must hold this
        // buff's own number.
        EXPECT_EQ(weapons[std::size_t(b.No_DaPei)].No_DaPei, b.No);
    }
    EXPECT_EQ(names.size(), 24u) << "two records share a name";

    EXPECT_EQ(c->bloodData.No, 200);
    EXPECT_TRUE(has_chinese(c->bloodData.swordName));
    ASSERT_FALSE(c->bloodData.Introducion.empty());

    const auto& slots = c->talentInventory.talentDatas;
    ASSERT_EQ(slots.size(), 12u);
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE("talent slot " + std::to_string(n));
        const game::TalentData& t = slots[std::size_t(n)];
        EXPECT_EQ(t.index, n);
        EXPECT_EQ(t.level, -1);
        // Slot n belongs to weapon n and repeats its name, so renaming a weapon in the content
        // means changing both entries.
        EXPECT_EQ(t.TalentName, weapons[std::size_t(n)].swordName);
        EXPECT_GE(t.Introducion.size(), 3u);
        EXPECT_EQ(t.damageBonus, 1.0f);
        EXPECT_EQ(t.numBonus, 0);
        EXPECT_EQ(t.speedBonus, 1.0f);
        EXPECT_EQ(t.holdTimeBonus, 1.0f);
        EXPECT_EQ(t.rangeBonus, 1.0f);
        EXPECT_EQ(t.cooldownBonus, 1.0f);
        EXPECT_EQ(t.intervalBonus, 1.0f);
        EXPECT_EQ(t.probability, 0.0f);
        EXPECT_EQ(t.numBonusPer, 1.0f);
    }
}

// Only a count and one number are sampled here, as the records themselves are walked in the test
// above.
TEST_F(WeaponContentTest, TheBattleContentCarriesTheRecords) {
    std::string error;
    auto c = game::load_battle_content(dir, error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->weapons.SwordIntro.SwrodIntroduction.size(), 12u);
    EXPECT_EQ(c->weapons.bloodData.No, 200);
}

struct Fault {
    const char* name;
    std::function<void(json&)> edit;
    const char* field;  // what the error must name after the file
};

// Deriving from the plain fixture gives every fault case the shipped tree to start from.
class WeaponContentFaultTest : public WeaponContentTest,
                               public ::testing::WithParamInterface<Fault> {};

TEST_P(WeaponContentFaultTest, NamesFileAndField) {
    json j = shipped;
    GetParam().edit(j);
    std::string error;
    EXPECT_FALSE(game::parse_weapon_content(j.dump(), "weapons.json", error));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the error may go on after the expected text.
    EXPECT_EQ(error.rfind(std::string("weapons.json: ") + GetParam().field, 0), 0u) << error;
}

// An entry that gives only a path, such as "weapons[4].No", pins the place and leaves the wording
// free. "NotJson" still yields valid JSON text, a quoted string, so it is the root's type that
// gets refused. The last argument turns each name into part of the test's name, so names must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Faults, WeaponContentFaultTest,
    ::testing::Values(
        Fault{"FourLevelsOfDamage", [](json& j) { j["weapons"][3]["hit"].erase(4); },
              "weapons[3].hit: must be an array of 5"},
        Fault{"NegativeCooldown", [](json& j) { j["weapons"][1]["cooldown"][2] = -1; },
              "weapons[1].cooldown[2]: -1 is out of range 0..60"},
        Fault{"FractionalCount", [](json& j) { j["weapons"][0]["num"][0] = 1.5; },
              "weapons[0].num[0]: must be an integer"},
        Fault{"MissingName", [](json& j) { j["weapons"][5].erase("swordName"); },
              "weapons[5].swordName: missing"},
        Fault{"EmptyCardText", [](json& j) { j["buffs"][2]["Introducion"][1] = ""; },
              "buffs[2].Introducion[1]: must be a non-empty string"},
        Fault{"OutOfPlace", [](json& j) { j["weapons"][4]["No"] = 7; }, "weapons[4].No"},
        Fault{"BuffOutOfPlace", [](json& j) { j["buffs"][0]["No"] = 0; }, "buffs[0].No"},
        Fault{"PairingOutOfRange", [](json& j) { j["weapons"][2]["No_DaPei"] = 112; },
              "weapons[2].No_DaPei: must name a buff"},
        Fault{"BuffPairingOutOfRange", [](json& j) { j["buffs"][2]["No_DaPei"] = 12; },
              "buffs[2].No_DaPei: must name a weapon"},
        // Weapon 0 claims weapon 1's buff: that buff names weapon 1 back, not 0.
        Fault{"PairingNotMutual",
              [](json& j) { j["weapons"][0]["No_DaPei"] = j["weapons"][1]["No_DaPei"]; },
              "weapons[0].No_DaPei: buff"},
        Fault{"FourBuffLevels", [](json& j) { j["buffs"][7]["buff"].push_back(3.0); },
              "buffs[7].buff: must be an array of 3"},
        Fault{"ElevenWeapons", [](json& j) { j["weapons"].erase(11); },
              "weapons: must be an array of 12"},
        Fault{"FillerWithoutEffect", [](json& j) { j["filler"]["No"] = 150; }, "filler.No"},
        Fault{"NoFiller", [](json& j) { j.erase("filler"); }, "filler: must be an object"},
        Fault{"SlotOutOfPlace", [](json& j) { j["talents"][4]["index"] = 5; }, "talents[4].index"},
        Fault{"SlotGrade", [](json& j) { j["talents"][0]["level"] = 3; }, "talents[0].level"},
        Fault{"SlotWithTwoLines", [](json& j) { j["talents"][9]["Introducion"].erase(2); },
              "talents[9].Introducion: must be an array of at least 3"},
        Fault{"NotJson", [](json& j) { j = "not an object"; }, "(root)"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WeaponContentTest, AMissingFileIsNamed) {
    std::string error;
    EXPECT_FALSE(game::load_weapon_content("/nonexistent-content", error));
    // Compared whole, unlike the fault cases: here the error carries the full path, directory
    // included.
    EXPECT_EQ(error, "/nonexistent-content/weapons.json: cannot be read");
}

}  // namespace
