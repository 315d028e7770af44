// Absurd numbers in the battle's content are refused, naming the file, the field and the
// range, before anything is sized or looped from them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/content/battle_content.h"
#include "game/content/weapon_content.h"

namespace {

using nlohmann::json;

json shipped(const std::string& file) {
    std::ifstream in(std::string(VANTOREL_CONTENT_DIR) + "/" + file);
    std::stringstream s;
    s << in.rdbuf();
    return json::parse(s.str());
}

// The file's reader: nullopt when it takes the text, else its error.
std::optional<std::string> refusal(const std::string& file, const std::string& text) {
    std::string error;
    const bool taken =
        file == "weapons.json"
            ? game::parse_weapon_content(text, "content/" + file, error).has_value()
            : game::parse_battle_content(text, "content/" + file, nullptr, error).has_value();
    if (taken) return std::nullopt;
    return error;
}

TEST(ContentRanges, AValueOutOfRangeIsRefusedNamingFileFieldAndRange) {
    struct Case {
        const char* file;
        const char* pointer;  // the field, as a JSON pointer into the shipped file
        json bad;
        const char* error;
    };
    const Case cases[] = {
        // A volley of this size once hung the simulator or grew it to gigabytes.
        {"weapons.json", "/weapons/3/num/0", 2000000000,
         "content/weapons.json: weapons[3].num[0]: 2000000000 is out of range 1..64"},
        {"weapons.json", "/weapons/3/num/4", 0,
         "content/weapons.json: weapons[3].num[4]: 0 is out of range 1..64"},
        {"weapons.json", "/weapons/1/cooldown/2", -1,
         "content/weapons.json: weapons[1].cooldown[2]: -1 is out of range 0..60"},
        // Beyond a float: cast, it would be infinite.
        {"weapons.json", "/weapons/0/holdTime/0", 1e39,
         "content/weapons.json: weapons[0].holdTime[0]: 1e+39 is out of range 0..60"},
        {"weapons.json", "/weapons/9/speed/1", -1e300,
         "content/weapons.json: weapons[9].speed[1]: -1e+300 is out of range -3600..3600"},
        // Cast to an int unchecked, 2^32 would read as weapon 0 and pass the position check.
        {"weapons.json", "/weapons/0/No", 4294967296,
         "content/weapons.json: weapons[0].No: 4294967296 is out of range -1..1000"},
        {"weapons.json", "/talents/2/numBonus", 100000,
         "content/weapons.json: talents[2].numBonus: 100000 is out of range 0..64"},
        {"weapons.json", "/buffs/0/buff/1", -5,
         "content/weapons.json: buffs[0].buff[1]: -5 is out of range 0..100"},
        {"enemies.json", "/enemies/0/hp", -3,
         "content/enemies.json: enemies[0].hp: -3 is out of range 0.001..1000000000"},
        {"enemies.json", "/bullets/1/radius", -0.1,
         "content/enemies.json: bullets[1].radius: -0.1 is out of range 0.001..100"},
        // A shooter firing every frame.
        {"enemies.json", "/enemies/7/interval", 0,
         "content/enemies.json: enemies[7].interval: 0 is out of range 0.05..3600"},
        {"enemies.json", "/gem/speed", 1e300,
         "content/enemies.json: gem.speed: 1e+300 is out of range 0.001..1000"},
        {"enemies.json", "/hitText/fontSize", 1000000,
         "content/enemies.json: hitText.fontSize: 1000000 is out of range 1..512"},
        {"enemies.json", "/enemies/1/box/1", 1e6,
         "content/enemies.json: enemies[1].box[1]: 1000000 is out of range 0.001..100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + c.pointer);
        json j = shipped(c.file);
        const json::json_pointer at(c.pointer);
        ASSERT_TRUE(j.contains(at)) << "the shipped file has no such field";
        j[at] = c.bad;
        EXPECT_EQ(refusal(c.file, j.dump()), std::optional<std::string>(c.error));
    }
}

// Every number of the shipped files is inside its range, and every one has a range: pushed far
// out either way, each is refused with its own field named.
TEST(ContentRanges, EveryShippedNumberHasARangeThatHoldsIt) {
    for (const char* file : {"weapons.json", "enemies.json"}) {
        SCOPED_TRACE(file);
        const json j = shipped(file);
        EXPECT_EQ(refusal(file, j.dump()), std::nullopt);
        const json flat = j.flatten();
        // One field of each row is enough: the first "/weapons/N/num/K" stands for them all.
        std::set<std::string> rows;
        for (const auto& [pointer, value] : flat.items()) {
            if (!value.is_number()) continue;
            std::string row;
            std::istringstream steps(pointer);
            for (std::string step; std::getline(steps, step, '/');) {
                const bool index =
                    !step.empty() && step.find_first_not_of("0123456789") == std::string::npos;
                row += index ? "/#" : "/" + step;
            }
            if (!rows.insert(row).second) continue;
            // An integer field takes only integers: push it to the ends of what JSON holds.
            const std::vector<json> fars =
                value.is_number_integer()
                    ? std::vector<json>{std::numeric_limits<std::int64_t>::max(),
                                        std::numeric_limits<std::int64_t>::min()}
                    : std::vector<json>{1e300, -1e300};
            for (const json& far : fars) {
                json spoilt = flat;
                spoilt[pointer] = far;
                const auto error = refusal(file, spoilt.unflatten().dump());
                ASSERT_TRUE(error) << pointer << " = " << far << " was taken";
                // "/weapons/3/num/0" is named "weapons[3].num[0]".
                std::string field;
                std::istringstream parts(pointer.substr(1));
                for (std::string part; std::getline(parts, part, '/');) {
                    const bool index = part.find_first_not_of("0123456789") == std::string::npos;
                    field += index ? "[" + part + "]" : (field.empty() ? "" : ".") + part;
                }
                EXPECT_NE(error->find(": " + field + ": "), std::string::npos)
                    << pointer << ": " << *error;
                EXPECT_NE(error->find("out of range"), std::string::npos) << *error;
            }
        }
        EXPECT_GT(rows.size(), 15u);
    }
}

// NaN and the infinities have no JSON spelling: a file that writes them is not JSON at all.
TEST(ContentRanges, NonNumbersAreRefusedAsText) {
    for (const char* word : {"NaN", "Infinity", "-Infinity"}) {
        SCOPED_TRACE(word);
        std::string text = shipped("enemies.json").dump();
        const std::string hp = "\"hp\":";
        const auto at = text.find(hp);
        ASSERT_NE(at, std::string::npos);
        const auto end = text.find_first_of(",}", at);
        text.replace(at + hp.size(), end - at - hp.size(), word);
        const auto error = refusal("enemies.json", text);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->rfind("content/enemies.json: not valid JSON", 0), 0u) << *error;
    }
}

}  // namespace
