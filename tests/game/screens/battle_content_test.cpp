// The battle's content: the shipped files load, and a fault names its file and field.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/content/battle_content.h"

namespace {

using nlohmann::json;

// A file that cannot be opened gives an empty string and no error of its own; for the fixture's
// enemies.json the JSON parser then throws.
std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Holds the shipped enemies.json as an editable JSON value, so a test can copy it, change one
// thing and parse the result.
class BattleContentTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in declaration order, and the next two
    // read dir.
    const std::string dir = VANTOREL_CONTENT_DIR;
    json shipped = json::parse(read(dir + "/enemies.json"));
    // The lambda is called on the spot because sprite_names needs an error string to write to. Its
    // result is dereferenced at once, so the shipped sprites.json has to parse.
    std::set<std::string> sprites = [this] {
        std::string error;
        return *game::sprite_names(read(dir + "/sprites.json"), "sprites.json", error);
    }();

    // Turns the value back into text so that the reader under test sees what it would get from a
    // file. The file name passed in only labels the messages.
    std::optional<game::BattleContent> parse(const json& j, std::string& error) {
        return game::parse_battle_content(j.dump(), "enemies.json", &sprites, error);
    }
};

TEST_F(BattleContentTest, ShippedContentHasEveryKindTheSpawnersName) {
    std::string error;
    auto c = game::load_battle_content(dir, error);
    ASSERT_TRUE(c) << error;
    // The expected kinds come from the same constants the spawners use, so a kind added there is
    // checked here without a change to this test.
    std::vector<std::string_view> all(std::begin(game::kMeleeKinds), std::end(game::kMeleeKinds));
    all.insert(all.end(), std::begin(game::kRangedKinds), std::end(game::kRangedKinds));
    all.push_back(game::kBatKind);
    all.push_back(game::kBossKind);
    for (auto kind : all) {
        SCOPED_TRACE(std::string(kind));
        const game::EnemyRecord* e = c->enemy(kind);
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(e->name.empty());
        EXPECT_GT(e->hp, 0.0f);
    }
    // The same minimum the reader enforces, as the short sprite pool case below shows.
    EXPECT_GE(c->enemy_sprites.size(), 10u);
    // Night 0 is gentle: nothing outruns the player's 3 units a second.
    for (const auto& e : c->enemies) EXPECT_LT(e.speed, 3.0f) << e.template_name;
}

// Each case puts one fault into the shipped content and compares the whole message, so wording,
// index and field name are all fixed. The indices follow the order of the shipped file: 0 is Pig,
// 3 is Bug, 6 is Bat and 7 is MagicEye. It lists ten enemies, which is why an appended duplicate
// is reported at index 10.
TEST_F(BattleContentTest, AFaultNamesTheFileAndTheField) {
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* error;
    };
    // The first case assigns a string, which dumps as valid JSON text with quotes; it is therefore
    // refused for not being an object and not as a syntax error.
    const Case cases[] = {
        {"not json", [](json& j) { j = "nope"; }, "enemies.json: not a JSON object"},
        {"missing speed", [](json& j) { j["enemies"][2].erase("speed"); },
         "enemies.json: enemies[2].speed: missing"},
        {"negative hit points", [](json& j) { j["enemies"][0]["hp"] = -3; },
         "enemies.json: enemies[0].hp: -3 is out of range 0.001..1000000000"},
        {"text for a number", [](json& j) { j["gem"]["speed"] = "fast"; },
         "enemies.json: gem.speed: must be a number"},
        {"unknown sprite", [](json& j) { j["bullets"][1]["sprite"] = "nothing"; },
         "enemies.json: bullets[1].sprite: unknown sprite 'nothing'"},
        {"unknown behaviour", [](json& j) { j["enemies"][0]["class"] = "Pig"; },
         "enemies.json: enemies[0].class: unknown behaviour 'Pig'"},
        {"bad box", [](json& j) { j["enemies"][1]["box"] = json::array({1}); },
         "enemies.json: enemies[1].box: must be [width, height], both > 0"},
        {"bad colour", [](json& j) { j["hitText"]["color"] = "yellow"; },
         "enemies.json: hitText.color: must be #rrggbb or #rrggbbaa"},
        {"short sprite pool", [](json& j) { j["enemySprites"].erase(9); },
         "enemies.json: enemySprites: needs at least 10 sprites"},
        {"shooter without its bullet", [](json& j) { j["bullets"].erase(0); },
         "enemies.json: enemies[7].bullet: no bullet named 'EyeBullet'"},
        {"a kind missing", [](json& j) { j["enemies"].erase(6); },
         "enemies.json: enemies: no template 'Bat'"},
        {"a kind listed twice", [](json& j) { j["enemies"].push_back(j["enemies"][0]); },
         "enemies.json: enemies[10].template: 'Pig' is listed twice"},
        {"melee slot with a shooter",
         [](json& j) {
             // The interval and the bullet make this a complete shooter entry, so the only thing
             // left to refuse is its place among the melee kinds.
             j["enemies"][3]["class"] = "ShootEnemyController";
             j["enemies"][3]["interval"] = 2;
             j["enemies"][3]["bullet"] = "EyeBullet";
         },
         "enemies.json: enemies: 'Bug' must use EnemyContorller"},
    };
    // The case that removes EyeBullet expects its complaint at enemies[7]; this stops the test
    // early with a clear cause if the shipped order changes.
    ASSERT_EQ(shipped["enemies"][7]["template"], "MagicEye");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that faults do not add up and hide one another.
        json j = shipped;
        c.spoil(j);
        std::string error;
        EXPECT_FALSE(parse(j, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(BattleContentTest, AMissingFileIsNamed) {
    std::string error;
    EXPECT_FALSE(game::load_battle_content("/nonexistent-content", error));
    // The directory has none of the content files, and sprites.json is the one reported.
    EXPECT_EQ(error, "/nonexistent-content/sprites.json: cannot be read");
}

}  // namespace

// Text that is not one JSON object, a number beyond a double's range included, is refused by
// every content reader with the file and what it met, never thrown.
TEST(ContentText, NotOneObjectIsRefusedNamingTheFileAndWhy) {
    using Reader = std::function<bool(const std::string&, std::string&)>;
    // Wraps four readers with different result types and arguments in one signature, so the same
    // bad texts can be given to each of them.
    const std::pair<const char*, Reader> readers[] = {
        {"enemies.json",
         [](const std::string& t, std::string& e) {
             // No sprite set is passed, since these texts are refused before a sprite name could
             // matter.
             return game::parse_battle_content(t, "enemies.json", nullptr, e).has_value();
         }},
        {"weapons.json",
         [](const std::string& t, std::string& e) {
             return game::parse_weapon_content(t, "weapons.json", e).has_value();
         }},
        {"sprites.json",
         [](const std::string& t, std::string& e) {
             return game::sprite_names(t, "sprites.json", e).has_value();
         }},
        {"texts.json",
         [](const std::string& t, std::string& e) {
             return game::parse_front_texts(t, "texts.json", e).has_value();
         }},
    };
    struct Case {
        const char* text;
        const char* says;
    };
    // 1e400 is well formed but beyond the largest double, about 1.8e308. The next two texts break
    // off early or are empty, and the last is valid JSON of the wrong kind. The second column is
    // only a fragment of the message expected.
    const Case cases[] = {
        {R"({"weapons": [{"hit": [1e400]}]})", "number overflow parsing '1e400'"},
        {"{\"a\": ", "not valid JSON"},
        {"", "not valid JSON"},
        {"[1, 2]", "not a JSON object"},
    };
    // Inside this loop read is the reader of the current row and hides the helper of that name
    // that loads a file.
    for (const auto& [file, read] : readers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file) + " given " + c.text);
            std::string error;
            EXPECT_FALSE(read(c.text, error));
            // Searching backwards from position 0 can match only at the very start, so this tests
            // that the message begins with the file name.
            EXPECT_EQ(error.rfind(std::string(file) + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
}

// The front end's texts: both lists present, non-empty, of non-empty texts; the story's
// paragraphs joined by line breaks.
TEST(FrontTexts, ListsOfTextsOrAFaultNamingTheElement) {
    std::string error;
    auto ok = game::parse_front_texts(R"({"intro": ["a", "b"], "sayings": ["s"]})", "t", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->intro, "a\nb");
    EXPECT_EQ(ok->sayings, std::vector<std::string>{"s"});
    // A missing list and an empty one get the same message, as do an empty text and a value that
    // is not text. Elements are counted from zero, so sayings[1] is the second.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"sayings": ["s"]})", "t: intro: must be a list of at least one text"},
        {R"({"intro": ["a"], "sayings": []})", "t: sayings: must be a list of at least one text"},
        {R"({"intro": ["a"], "sayings": ["s", ""]})", "t: sayings[1]: not a non-empty text"},
        {R"({"intro": [3], "sayings": ["s"]})", "t: intro[0]: not a non-empty text"},
    };
    for (const auto& [text, says] : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(game::parse_front_texts(text, "t", error));
        // The same error string serves each row, so a reader has to replace the earlier message
        // and not append to it.
        EXPECT_EQ(error, says);
    }
}
