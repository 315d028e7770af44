// The talent file: what a save writes, that a load gives it back whatever the texts hold, and
// that no damaged piece reaches a slot.
#include "game/meta/talent_file.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/headless/memory_files.h"
#include "engine/headless/recording_log.h"
#include "game/content/battle_content.h"
#include "game/content/weapon_content.h"

namespace {

using game::MyTalentInventory;
using game::TalentData;

// The authored talents come fresh from the content files on each call, so tests use them both as
// the list to load into and as an untouched baseline. The function returns a value and so cannot
// use ASSERT; if the content fails to load it records the error and gives back an empty inventory.
MyTalentInventory authored() {
    std::string error;
    auto content = game::load_weapon_content(game::default_content_dir(), error);
    EXPECT_TRUE(content) << error;
    return content ? content->talentInventory : MyTalentInventory{};
}

// Floats are compared exactly on purpose, since the file must give back the same bits and not
// merely a near value. A field added to TalentData needs a line here, or its loss in a save would
// go unnoticed.
void expect_same(const TalentData& a, const TalentData& b) {
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.TalentName, b.TalentName);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.sprite, b.sprite);
    EXPECT_EQ(a.textColor, b.textColor);
    EXPECT_EQ(a.Introducion, b.Introducion);
    EXPECT_EQ(a.damageBonus, b.damageBonus);
    EXPECT_EQ(a.numBonus, b.numBonus);
    EXPECT_EQ(a.speedBonus, b.speedBonus);
    EXPECT_EQ(a.holdTimeBonus, b.holdTimeBonus);
    EXPECT_EQ(a.rangeBonus, b.rangeBonus);
    EXPECT_EQ(a.cooldownBonus, b.cooldownBonus);
    EXPECT_EQ(a.intervalBonus, b.intervalBonus);
    EXPECT_EQ(a.probability, b.probability);
    EXPECT_EQ(a.numBonusPer, b.numBonusPer);
}

class TalentFileTest : public ::testing::Test {
protected:
    // Slots with every field away from its default, and texts that a careless file would
    // break on.
    MyTalentInventory equipped() {
        // The list starts from the authored one so that each index stays equal to its position,
        // which the loader insists on. The other values differ from slot to slot but stay inside
        // the ranges the loader accepts.
        MyTalentInventory list = authored();
        const char* names[] = {"青锋剑阵", "a||b", "|", "||||", "引号\"与\\反斜杠", "换行\n制表\t"};
        for (std::size_t i = 0; i < list.talentDatas.size(); ++i) {
            TalentData& t = list.talentDatas[i];
            const int n = static_cast<int>(i);
            // This walks through -1, 0, 1 and 2, the four levels the loader takes: slot 0 gets -1,
            // slot 3 gets 2 and slot 4 starts again at -1.
            t.level = n % 4 - 1;
            t.TalentName = names[i % std::size(names)];
            t.sprite = "talent_grade_" + std::to_string(n % 3);
            // One third has no exact decimal form, so it shows whether enough digits are written
            // to restore the float.
            t.textColor = {0.1f * float(n % 10), 0.35f, 1.0f / 3.0f, 1.0f};
            t.Introducion = {"攻击增加" + std::to_string(n) + "%", "数量增加2(逐级增加)",
                             "圣·" + std::to_string(n) + "%概率多释放一次", "||"};
            t.damageBonus = 1.0f + float(n) / 100.0f;
            t.numBonus = n % 4;
            t.speedBonus = 1.15f;
            t.holdTimeBonus = 1.3f;
            t.rangeBonus = 1.07f;
            t.cooldownBonus = 0.71f;
            t.intervalBonus = 0.5f;
            t.probability = 0.99f;
            t.numBonusPer = 1.0f + 1.0f / 3.0f;
        }
        return list;
    }

    // The log is declared before the files because their constructor takes it.
    engine::RecordingLog log;
    engine::MemoryFiles files{log};
};

TEST_F(TalentFileTest, ASavedListLoadsBackFieldForField) {
    const MyTalentInventory saved = equipped();
    // A save returns something that tests false on success and true on failure.
    ASSERT_FALSE(game::save_talent_file(files, saved));
    // Loading goes into a freshly authored list, so a field the file left out would keep its
    // authored value and fail the comparison.
    MyTalentInventory loaded = authored();
    EXPECT_EQ(game::load_talent_file(files, loaded, log), 12);
    ASSERT_EQ(loaded.talentDatas.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        expect_same(loaded.talentDatas[i], saved.talentDatas[i]);
    }
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(TalentFileTest, TheFileIsOneObjectPerSlotEachEndedBySeparatorsNoTextCanForge) {
    const std::string text = game::talent_file_text(equipped());
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "||");
    EXPECT_EQ(text.find('\n'), std::string::npos);
    std::vector<std::string> pieces;
    // Cutting at each pair of bars must give exactly one piece per slot. Names such as a||b would
    // add pieces if their bars were written raw. The text ends in a separator, so from lands
    // exactly on its size and the loop stops.
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t at = text.find("||", from);
        // A missing separator has to end the test here, since npos + 2 would wrap round to a small
        // offset and the loop would start over.
        ASSERT_NE(at, std::string::npos);
        pieces.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    ASSERT_EQ(pieces.size(), 12u);
    const std::vector<std::string> order{
        "index",       "TalentName",    "level",         "sprite",      "textColor",
        "Introducion", "damageBonus",   "numBonus",      "speedBonus",  "holdTimeBonus",
        "rangeBonus",  "cooldownBonus", "intervalBonus", "probability", "numBonusPer"};
    for (const std::string& p : pieces) {
        // ordered_json keeps members in the order they were written, while the library's plain
        // json type sorts them by key and would hide a change of order.
        const auto j = nlohmann::ordered_json::parse(p);
        std::vector<std::string> keys;
        for (const auto& [k, v] : j.items()) keys.push_back(k);
        EXPECT_EQ(keys, order);
        EXPECT_TRUE(j["index"].is_number_integer());
        EXPECT_TRUE(j["numBonus"].is_number_integer());
        for (const char* c : {"r", "g", "b", "a"}) EXPECT_TRUE(j["textColor"][c].is_number());
    }
    // The shortest decimal of each float, raw UTF-8.
    EXPECT_NE(pieces[0].find("\"speedBonus\":1.15,"), std::string::npos) << pieces[0];
    EXPECT_NE(pieces[0].find("青锋剑阵"), std::string::npos);
}

TEST_F(TalentFileTest, AnyTextFormAndAnyNumberFormOfTheSameValueIsRead) {
    struct Case {
        const char* piece;  // slot 0
        const char* name;
        float damage;
    };
    const Case cases[] = {
        {R"({"TalentName":"青锋","damageBonus":1.15})", "青锋", 1.15f},
        {R"({"TalentName":"\u9752\u950b","damageBonus":1.1500000})", "青锋", 1.15f},
        {R"({"TalentName":"a\u007c\u007cb","damageBonus":115e-2})", "a||b", 1.15f},
        {R"( {"damageBonus":1.149999976158142} )", "青锋剑阵", 1.15f},
        {R"({"damageBonus":2})", "青锋剑阵", 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        MyTalentInventory list = authored();
        game::load_talent_text(std::string(c.piece) + "||", list, log);
        EXPECT_EQ(list.talentDatas[0].TalentName, c.name);
        EXPECT_EQ(list.talentDatas[0].damageBonus, c.damage);
        EXPECT_EQ(list.talentDatas[0].level, -1) << "members the piece lacks stay";
    }
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(TalentFileTest, PiecesAreCountedWithoutEmptyOnesAndThoseBeyondTheSlotsAreIgnored) {
    MyTalentInventory list = authored();
    // This prefix holds two empty pieces and one of blanks. If any were counted, the object with
    // index 0 would land in a later position and be refused for its index.
    std::string text = "||||  ||";  // nothing yet
    for (int k = 0; k < 14; ++k) {
        text += R"({"index":)" + std::to_string(k) + R"(,"numBonus":2})";
        // The doubled separator puts an empty piece after each object, so the rule is tried
        // between objects as well as at the start.
        text += "||||";
    }
    // Fourteen objects are written for twelve slots. The last two are dropped without an error, so
    // a longer file is not treated as damaged.
    EXPECT_EQ(game::load_talent_text(text, list, log), 12);
    for (const TalentData& t : list.talentDatas) EXPECT_EQ(t.numBonus, 2);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(TalentFileTest, NoFileLeavesTheAuthoredTalentsAndSaysNothing) {
    MyTalentInventory list = authored();
    EXPECT_EQ(game::load_talent_file(files, list, log), 0);
    for (std::size_t i = 0; i < 12; ++i)
        expect_same(list.talentDatas[i], authored().talentDatas[i]);
    // The check covers lines of every severity, not only errors, because a first start without a
    // file is a normal case.
    EXPECT_TRUE(log.lines().empty());
}

// Piece 2 of an otherwise good file is damaged: slot 2 keeps what it had, the others load,
// and one error line names the piece and the fault.
TEST_F(TalentFileTest, EachKindOfBadPieceKeepsItsSlotAndIsNamedOnce) {
    struct Case {
        const char* piece;
        const char* why;
    };
    // Several values sit just past a limit: level 3 is one above the top grade and numBonus 11 one
    // above ten. 3000000000 does not fit a 32-bit int, 1e39 fits a double but not a float, and
    // 1e999 overflows even a double and so fails in the parser. Cooldown and interval refuse 0
    // because their lower bound is 0.1, while damage starts at 0.
    const Case cases[] = {
        {R"({"level":3})", "level 3"},
        {R"({"level":-2})", "level -2"},
        {R"({"level":3000000000})", "level is not an integer"},
        {R"({"level":1.5})", "level is not an integer"},
        {R"({"level":"1"})", "level is not an integer"},
        {R"({"index":5})", "index 5 is not its position"},
        {R"({"Introducion":["a","b"]})", "fewer than three description lines"},
        {R"({"Introducion":"a"})", "Introducion is not an array"},
        {R"({"Introducion":["a","b",3]})", "Introducion holds a value that is not a string"},
        {R"({"TalentName":5})", "TalentName is not a string"},
        {R"({"sprite":null})", "sprite is not a string"},
        {R"({"textColor":[1,1,1,1]})", "textColor is not an object"},
        {R"({"textColor":{"r":2}})", "textColor.r is not a number in [0, 1]"},
        {R"({"damageBonus":-0.5})", "damageBonus is outside [0, 10]"},
        {R"({"damageBonus":11})", "damageBonus is outside [0, 10]"},
        {R"({"damageBonus":1e39})", "damageBonus is not a number a float holds"},
        {R"({"damageBonus":"2"})", "damageBonus is not a number a float holds"},
        {R"({"speedBonus":1e9})", "speedBonus is outside"},
        {R"({"holdTimeBonus":-1})", "holdTimeBonus is outside"},
        {R"({"rangeBonus":10.5})", "rangeBonus is outside"},
        {R"({"cooldownBonus":0})", "cooldownBonus is outside [0.1, 10]"},
        {R"({"intervalBonus":0.05})", "intervalBonus is outside [0.1, 10]"},
        {R"({"probability":1.5})", "probability is outside [0, 1]"},
        {R"({"probability":-0.1})", "probability is outside [0, 1]"},
        {R"({"numBonusPer":100})", "numBonusPer is outside"},
        {R"({"numBonus":11})", "numBonus 11 is outside [0, 10]"},
        {R"({"numBonus":-1})", "numBonus -1 is outside [0, 10]"},
        {R"({"level":1)", "not valid JSON"},
        {R"({"level":1e999})", "not valid JSON"},
        {R"([1,2,3])", "not a JSON object"},
        {R"("talent")", "not a JSON object"},
        {"\xff\xfe", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        MyTalentInventory list = authored();
        engine::RecordingLog quiet;
        std::string text;
        // Eleven good pieces surround the bad one, each with its own index, so the expected count
        // is 12 - 1 = 11. A loader that stopped at the first fault would return 2.
        for (int k = 0; k < 12; ++k) {
            text += k == 2 ? std::string(c.piece)
                           : R"({"level":0,"damageBonus":1.5,"index":)" + std::to_string(k) + "}";
            text += "||";
        }
        EXPECT_EQ(game::load_talent_text(text, list, quiet), 11);
        // The slot is compared in full, so a refused piece may not leave part of itself behind.
        expect_same(list.talentDatas[2], authored().talentDatas[2]);
        EXPECT_EQ(list.talentDatas[3].damageBonus, 1.5f) << "the pieces after it still count";
        const std::vector<std::string> errors = quiet.errors();
        EXPECT_EQ(errors.size(), 1u);
        // This protects errors[0] while letting the remaining cases run.
        if (errors.empty()) continue;
        const std::string& line = errors[0];
        // Pieces are numbered from zero, so piece 2 is the third one and matches slot 2.
        EXPECT_NE(line.find("myTalentData.txt: piece 2 refused"), std::string::npos) << line;
        EXPECT_NE(line.find(c.why), std::string::npos) << line;
    }
}

TEST_F(TalentFileTest, AFailedSaveIsReportedAndLeavesTheOldFile) {
    ASSERT_FALSE(game::save_talent_file(files, authored()));
    const std::string before = files.contents().at("myTalentData.txt");
    files.set_fail_writes(true);
    // The second list differs from the first, so even a partial overwrite would show in the
    // comparison with the copied text.
    EXPECT_TRUE(game::save_talent_file(files, equipped()));
    EXPECT_EQ(files.contents().at("myTalentData.txt"), before);
}

}  // namespace
