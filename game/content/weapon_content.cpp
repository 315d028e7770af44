/*
 * Turns the text of the weapon file into one WeaponContent, or into nothing plus one error text.
 * The loader hands the file's text to the parser, which takes the weapon, buff and talent arrays
 * in turn, then the filler card, then compares the pairings in both directions. A Fields reader
 * wraps each record and reports into the error string that the parsing functions share, so reading
 * stops at the first record that is not ok. The pairing loops run last because they use numbers
 * from the records as indexes, which the record readers have bounded by then.
 */
#include "game/content/weapon_content.h"

#include "game/content/json_fields.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {
namespace {

using nlohmann::json;

// Every number of weapons.json and its bounds (docs/content.md says why each).
constexpr engine::FieldRange kRanges[] = {
    {"weapons[].No", -1, 1000},
    {"weapons[].No_DaPei", -1, 1000},
    {"weapons[].num[]", 1, 64},
    {"weapons[].hit[]", 0, 1e6},
    {"weapons[].penetrate[]", 0, 100},
    {"weapons[].speed[]", -3600, 3600},
    {"weapons[].holdTime[]", 0, 60},
    {"weapons[].length[]", 0, 20},
    {"weapons[].cooldown[]", 0, 60},
    {"weapons[].range[]", 0, 50},
    {"weapons[].cooldownYJH[]", 0, 60},
    {"buffs[].No", -1, 1000},
    {"buffs[].No_DaPei", -1, 1000},
    {"buffs[].buff[]", 0, 100},
    {"filler.No", -1, 1000},
    {"filler.No_DaPei", -1, 1000},
    {"talents[].index", -1, 1000},
    {"talents[].level", -1, 1000},
    {"talents[].numBonus", 0, 64},
    {"talents[].damageBonus", 0, 100},
    {"talents[].speedBonus", 0, 100},
    {"talents[].holdTimeBonus", 0, 100},
    {"talents[].rangeBonus", 0, 100},
    {"talents[].cooldownBonus", 0, 100},
    {"talents[].intervalBonus", 0, 100},
    {"talents[].probability", 0, 1},
    {"talents[].numBonusPer", 0, 100},
};

// The weapon file's typed getters; every number is range-checked before it is cast.
class Fields : public JsonFields {
public:
    Fields(const json& j, std::string path, std::string& error)
        : JsonFields(j, std::move(path), error, kRanges) {}

    // Gives the fallback both for an absent key and for a value that fails its check, so the
    // result alone cannot show a fault; the record readers ask ok() before they judge what they
    // read.
    int integer(std::string_view key, int fallback = 0, bool required = true) {
        const json* v = get(key, required);
        if (!v) return fallback;
        return whole(key, *v).value_or(fallback);
    }
    float number(std::string_view key, float fallback, bool required = true) {
        const json* v = get(key, required);
        if (!v) return fallback;
        return real(key, *v).value_or(fallback);
    }
    std::vector<std::string> texts(std::string_view key, std::size_t count, bool at_least,
                                   bool allow_empty = false) {
        std::vector<std::string> out;
        each(key, count, at_least, [&](const std::string& at, const json& e) {
            // The type test has to come first: get_ref on a value that is not a string throws,
            // while this order reports the entry as a fault.
            if (!e.is_string() || (!allow_empty && e.get_ref<const std::string&>().empty())) {
                return fail(at, "must be a non-empty string");
            }
            out.push_back(e.get<std::string>());
            return true;
        });
        return ok() ? out : std::vector<std::string>{};
    }
    std::vector<float> floats(std::string_view key, std::size_t count) {
        return values(key, count, &Fields::real);
    }
    std::vector<int> ints(std::string_view key, std::size_t count) {
        return values(key, count, &Fields::whole);
    }

private:
    // An integer literal is required: 3 passes, while 3.0 is stored as floating point and refused,
    // so the cast never cuts off a fraction.
    std::optional<int> whole(std::string_view key, const json& v) {
        if (!v.is_number_integer()) {
            fail(key, "must be an integer");
            return std::nullopt;
        }
        auto d = ranged(key, v);
        return d ? std::optional<int>(static_cast<int>(*d)) : std::nullopt;
    }
    std::optional<float> real(std::string_view key, const json& v) {
        if (!v.is_number()) {
            fail(key, "must be a number");
            return std::nullopt;
        }
        auto d = ranged(key, v);
        return d ? std::optional<float>(static_cast<float>(*d)) : std::nullopt;
    }
    // Exactly `count` numbers, each taken by `read`; empty on a fault.
    template <typename T>
    std::vector<T> values(std::string_view key, std::size_t count,
                          std::optional<T> (Fields::*read)(std::string_view, const json&)) {
        std::vector<T> out;
        each(key, count, false, [&](const std::string& at, const json& e) {
            auto v = (this->*read)(at, e);
            if (v) out.push_back(*v);
            return v.has_value();
        });
        return ok() ? out : std::vector<T>{};
    }
    // Exactly `count` entries (or at least `count` when `at_least`), each handed to `take`
    // with its field name until one fails.
    template <typename Take>
    void each(std::string_view key, std::size_t count, bool at_least, Take take) {
        const json* v = get(key, true);
        if (!v) return;
        // The length is checked before an entry is read. Fixed lists must match exactly, so a
        // weapon's hit with 4 or 6 entries is refused; with at_least, a count of 1 accepts 1, 2 or
        // more.
        if (!v->is_array() || (at_least ? v->size() < count : v->size() != count)) {
            std::ostringstream what;
            what << "must be an array of " << (at_least ? "at least " : "") << count << " entries";
            fail(key, what.str());
            return;
        }
        for (std::size_t i = 0; i < v->size(); ++i) {
            if (!take(std::string(key) + "[" + std::to_string(i) + "]", (*v)[i])) return;
        }
    }
};

// The records of one top-level array, each handed to `read` as a Fields.
template <typename Read>
bool each_record(const json& root, std::string_view key, std::size_t count, std::string& error,
                 Read read) {
    // A missing key, a value that is not an array and a wrong length give the same message. The
    // exact length also keeps i within the vectors that parse() sized to the same count.
    auto it = root.find(std::string(key));
    if (it == root.end() || !it->is_array() || it->size() != count) {
        error = std::string(key) + ": must be an array of " + std::to_string(count) + " records";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string path = std::string(key) + "[" + std::to_string(i) + "]";
        if (!(*it)[i].is_object()) {
            error = path + ": must be an object";
            return false;
        }
        // Each record gets its own reader with a path such as weapons[3]; all of them write to the
        // caller's error, and the return below leaves later records unread.
        Fields f((*it)[i], path, error);
        read(f, static_cast<int>(i));
        if (!f.ok()) return false;
    }
    return true;
}

// Reads what weapons, buffs and the filler share. The number is not judged here because each kind
// has its own rule for it: the position, 100 plus the position, or 200 and up.
void read_common(Fields& f, SwordDate& r, std::size_t levels, bool at_least) {
    r.swordName = f.text("swordName");
    r.sprite = f.text("sprite", false);
    r.Introducion = f.texts("Introducion", levels, at_least);
    r.No = f.integer("No");
}

void read_weapon(Fields& f, int i, SwordDate& r) {
    constexpr std::size_t n = kWeaponLevels;
    read_common(f, r, n, false);
    r.num = f.ints("num", n);
    r.hit = f.floats("hit", n);
    r.penetrate = f.ints("penetrate", n);
    r.speed = f.floats("speed", n);  // the sign is the turning sense
    r.holdTime = f.floats("holdTime", n);
    r.length = f.floats("length", n);
    r.cooldown = f.floats("cooldown", n);
    r.range = f.floats("range", n);
    r.cooldownYJH = f.floats("cooldownYJH", n);
    r.No_DaPei = f.integer("No_DaPei");
    // After a fault some fields hold fallbacks, such as 0 for a missing No; leaving here keeps the
    // rules below from judging them.
    if (!f.ok()) return;
    if (r.No != i) f.fail("No", "must equal the record's position " + std::to_string(i));
    // parse() later subtracts 100 from this to index the buffs, so 100..111 becomes entries 0..11;
    // a number outside would read beyond the list.
    if (r.No_DaPei < kFirstBuffNo || r.No_DaPei >= kFirstBuffNo + kBuffCount) {
        f.fail("No_DaPei", "must name a buff 100..111");
    }
}

void read_buff(Fields& f, int i, SwordDate& r) {
    read_common(f, r, kBuffLevels, false);
    r.buff = f.floats("buff", kBuffLevels);
    r.No_DaPei = f.integer("No_DaPei");
    if (!f.ok()) return;
    // Record 4 must carry 104, which lets a buff be found by its number minus 100.
    if (r.No != kFirstBuffNo + i) {
        f.fail("No", "must equal 100 + the record's position " + std::to_string(i));
    }
    if (r.No_DaPei < 0 || r.No_DaPei >= kWeaponCount)
        f.fail("No_DaPei", "must name a weapon 0..11");
}

// index, level and at least three texts, which may be empty strings, are required. A bonus left
// out becomes 1, except numBonus and probability, which become 0, so a slot can omit what it does
// not change.
void read_talent(Fields& f, int i, TalentData& t) {
    t.index = f.integer("index");
    t.TalentName = f.text("TalentName");
    t.level = f.integer("level");
    t.sprite = f.text("sprite", false);
    t.Introducion = f.texts("Introducion", 3, true, true);
    t.damageBonus = f.number("damageBonus", 1.0f, false);
    t.numBonus = f.integer("numBonus", 0, false);
    t.speedBonus = f.number("speedBonus", 1.0f, false);
    t.holdTimeBonus = f.number("holdTimeBonus", 1.0f, false);
    t.rangeBonus = f.number("rangeBonus", 1.0f, false);
    t.cooldownBonus = f.number("cooldownBonus", 1.0f, false);
    t.intervalBonus = f.number("intervalBonus", 1.0f, false);
    t.probability = f.number("probability", 0.0f, false);
    t.numBonusPer = f.number("numBonusPer", 1.0f, false);
    if (!f.ok()) return;
    if (t.index != i) f.fail("index", "must equal the slot's position " + std::to_string(i));
    if (t.level < -1 || t.level > 2) f.fail("level", "must be -1 (empty) or a grade 0..2");
    if (t.probability < 0.0f || t.probability > 1.0f) f.fail("probability", "must be in [0, 1]");
}

std::optional<WeaponContent> parse(const std::string& json_text, std::string& error) {
    std::string why;
    const std::optional<json> parsed = parse_object(json_text, why);
    if (!parsed) {
        error = "(root): " + why;
        return std::nullopt;
    }
    const json& root = *parsed;
    WeaponContent c;
    auto& weapons = c.SwordIntro.SwrodIntroduction;
    auto& buffs = c.buffInventory.SwrodIntroduction;
    weapons.resize(kWeaponCount);
    buffs.resize(kBuffCount);
    c.talentInventory.talentDatas.resize(kWeaponCount);
    // The chain stops at the first array that fails, which leaves that array's message in error.
    if (!each_record(root, "weapons", kWeaponCount, error,
                     [&](Fields& f, int i) { read_weapon(f, i, weapons[std::size_t(i)]); }) ||
        !each_record(root, "buffs", kBuffCount, error,
                     [&](Fields& f, int i) { read_buff(f, i, buffs[std::size_t(i)]); }) ||
        !each_record(root, "talents", kWeaponCount, error, [&](Fields& f, int i) {
            read_talent(f, i, c.talentInventory.talentDatas[std::size_t(i)]);
        })) {
        return std::nullopt;
    }

    auto filler = root.find("filler");
    if (filler == root.end() || !filler->is_object()) {
        error = "filler: must be an object";
        return std::nullopt;
    }
    Fields f(*filler, "filler", error);
    read_common(f, c.bloodData, 1, true);
    // No pairing is demanded of the filler: an absent No_DaPei reads as -1, and the loops below do
    // not look at it.
    c.bloodData.No_DaPei = f.integer("No_DaPei", -1, false);
    // ok() is tested first so that a missing No, read as 0, is not also reported as below 200.
    if (f.ok() && c.bloodData.No < kFirstExtraNo) f.fail("No", "must be an extra number >= 200");
    if (!f.ok()) return std::nullopt;

    // Every weapon evolves with one buff, and that buff names the weapon back.
    for (const SwordDate& w : weapons) {
        // Weapon 2 naming buff 106 leads to entry 6, which must name weapon 2 in return. Two
        // weapons naming the same buff fail here, since it can name only one of them.
        const SwordDate& b = buffs[std::size_t(w.No_DaPei - kFirstBuffNo)];
        if (b.No_DaPei != w.No) {
            error = "weapons[" + std::to_string(w.No) + "].No_DaPei: buff " + std::to_string(b.No) +
                    " names weapon " + std::to_string(b.No_DaPei);
            return std::nullopt;
        }
    }
    for (const SwordDate& b : buffs) {
        // The way back catches a buff whose weapon points elsewhere, which the loop above would
        // miss if there were ever more buffs than weapons.
        if (weapons[std::size_t(b.No_DaPei)].No_DaPei != b.No) {
            error = "buffs[" + std::to_string(b.No - kFirstBuffNo) + "].No_DaPei: weapon " +
                    std::to_string(b.No_DaPei) + " evolves with another buff";
            return std::nullopt;
        }
    }
    return c;
}

}  // namespace

// Puts the file name in front of whatever parse() reported, in this one place, so the messages
// inside carry only the field. Clearing first keeps text from an earlier call out of the result.
std::optional<WeaponContent> parse_weapon_content(const std::string& json_text,
                                                  const std::string& file, std::string& error) {
    error.clear();
    auto c = parse(json_text, error);
    if (!c) error = file + ": " + error;
    return c;
}

std::optional<WeaponContent> load_weapon_content(const std::string& dir, std::string& error) {
    const std::string file = dir + "/weapons.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    // An unreadable file has ended above; an empty one goes on as empty text and is left to the
    // parser to judge.
    text << in.rdbuf();
    return parse_weapon_content(text.str(), file, error);
}

}  // namespace game
