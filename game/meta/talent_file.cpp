/*
 * Writes the equipped talents as text and reads them back, one JSON object per slot, each followed
 * by a separator. Reading splits the text, and a piece's position says which slot it belongs to.
 * Each piece is applied to a copy of its slot through the Piece checks, and the copy takes the
 * slot's place only if no fault was found, so one bad piece costs no other slot its talent.
 * load_talent_file_once puts a mark in GlobalToolBox around this, so that the file is not read
 * over later changes.
 */
#include "game/meta/talent_file.h"

#include "game/core/global_tool_box.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "engine/platform/files.h"
#include "engine/platform/log.h"

namespace game {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::string_view kSeparator = "||";

// The double of the shortest decimal that reads back to v, so the file says 1.15, not
// 1.149999976158142.
double shortest(float v) {
    // Room enough for the shortest form of any float. An infinity or NaN comes through as such, is
    // dumped as null, and is then refused as not a number when the file is read.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0.0;
    if (ec == std::errc{}) std::from_chars(buf, end, d);
    return d;
}

ordered_json piece_of(const TalentData& t) {
    // ordered_json keeps the keys in the order they are set here. The names must match those in
    // apply_piece, since a key that is not found there is passed over without a fault.
    ordered_json o;
    o["index"] = t.index;
    o["TalentName"] = t.TalentName;
    o["level"] = t.level;
    o["sprite"] = t.sprite;
    o["textColor"] = ordered_json{{"r", shortest(t.textColor.r)},
                                  {"g", shortest(t.textColor.g)},
                                  {"b", shortest(t.textColor.b)},
                                  {"a", shortest(t.textColor.a)}};
    o["Introducion"] = t.Introducion;
    o["damageBonus"] = shortest(t.damageBonus);
    o["numBonus"] = t.numBonus;
    o["speedBonus"] = shortest(t.speedBonus);
    o["holdTimeBonus"] = shortest(t.holdTimeBonus);
    o["rangeBonus"] = shortest(t.rangeBonus);
    o["cooldownBonus"] = shortest(t.cooldownBonus);
    o["intervalBonus"] = shortest(t.intervalBonus);
    o["probability"] = shortest(t.probability);
    o["numBonusPer"] = shortest(t.numBonusPer);
    return o;
}

// --- reading one piece ---------------------------------------------------------------------

// The checks of one piece against the slot it would overwrite; the first fault wins.
class Piece {
public:
    explicit Piece(const json& j) : j_(j) {}

    const std::string& fault() const { return fault_; }
    // An empty fault means none so far, so every reason given to fail must be non-empty text.
    bool ok() const { return fault_.empty(); }

    // Like the other readers, leaves out unchanged when the key is missing, so the slot's present
    // value stands. After a fault find returns null, and the remaining readers do nothing.
    void integer(const char* key, int& out) {
        const json* v = find(key);
        if (!v) return;
        std::optional<int> n = as_int(*v);
        if (!n) return fail(std::string(key) + " is not an integer");
        out = *n;
    }
    void number(const char* key, float& out) {
        const json* v = find(key);
        if (!v) return;
        std::optional<float> f = as_float(*v);
        if (!f) return fail(std::string(key) + " is not a number a float holds");
        out = *f;
    }
    void text(const char* key, std::string& out) {
        const json* v = find(key);
        if (!v) return;
        if (!v->is_string()) return fail(std::string(key) + " is not a string");
        out = v->get<std::string>();
    }
    void color(const char* key, engine::Color& out) {
        const json* v = find(key);
        if (!v) return;
        if (!v->is_object()) return fail(std::string(key) + " is not an object");
        const std::pair<const char*, float*> parts[] = {
            {"r", &out.r}, {"g", &out.g}, {"b", &out.b}, {"a", &out.a}};
        for (auto [name, part] : parts) {
            // A missing component keeps its value. A fault in a later one can leave the colour
            // half written, which does no harm because the caller then drops the whole candidate.
            auto it = v->find(name);
            if (it == v->end()) continue;
            std::optional<float> f = as_float(*it);
            if (!f || !(*f >= 0.0f && *f <= 1.0f)) {
                return fail(std::string(key) + "." + name + " is not a number in [0, 1]");
            }
            *part = *f;
        }
    }
    void lines(const char* key, std::vector<std::string>& out) {
        const json* v = find(key);
        if (!v) return;
        if (!v->is_array()) return fail(std::string(key) + " is not an array");
        // Collected apart, so out is replaced as a whole or not at all.
        std::vector<std::string> read;
        for (const json& e : *v) {
            if (!e.is_string())
                return fail(std::string(key) + " holds a value that is not a string");
            read.push_back(e.get<std::string>());
        }
        out = std::move(read);
    }

    void check(bool holds, const std::string& why) {
        if (!holds) fail(why);
    }
    void within(const char* key, float v, float lo, float hi) {
        // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
        // Both ends belong to the range.
        if (!(v >= lo && v <= hi)) {
            char range[64];
            std::snprintf(range, sizeof range, " is outside [%g, %g]", static_cast<double>(lo),
                          static_cast<double>(hi));
            fail(std::string(key) + range);
        }
    }

private:
    const json* find(const char* key) {
        if (!ok()) return nullptr;
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }
    void fail(std::string why) {
        // Later faults are ignored, so the log names the first thing that went wrong.
        if (fault_.empty()) fault_ = std::move(why);
    }
    // Any number form of an integer (2, 2.0, 2e0) within int's range.
    static std::optional<int> as_int(const json& v) {
        // The library counts unsigned values as integers too, and its parser stores numbers
        // without a minus sign as unsigned. So -1 is handled here, 2 in the next branch, and 2.0
        // or 2e0 in the last.
        if (v.is_number_integer() && !v.is_number_unsigned()) {
            const auto n = v.get<std::int64_t>();
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
                return std::nullopt;
            }
            return static_cast<int>(n);
        }
        if (v.is_number_unsigned()) {
            const auto n = v.get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                return std::nullopt;
            return static_cast<int>(n);
        }
        if (v.is_number_float()) {
            const double d = v.get<double>();
            // The range comes first, because converting a double outside int's range is undefined.
            // Then 2.5 is refused, since its floor is 2.
            if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) ||
                std::floor(d) != d) {
                return std::nullopt;
            }
            return static_cast<int>(d);
        }
        return std::nullopt;
    }
    static std::optional<float> as_float(const json& v) {
        if (!v.is_number()) return std::nullopt;
        const double d = v.get<double>();
        // Compared while still a double: 1e39 is finite there but too large for a float, and must
        // be refused before the narrowing.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            return std::nullopt;
        return static_cast<float>(d);
    }

    // A reference, not a copy: the parsed JSON must outlive the Piece, as it does in apply_piece.
    const json& j_;
    std::string fault_;
};

// Slot k as piece k would leave it, or the fault that keeps it out.
std::string apply_piece(std::string_view text, int k, TalentData& t) {
    // The last argument turns exceptions off; text that does not parse comes back as a discarded
    // value.
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return "not valid JSON";
    if (!j.is_object()) return "not a JSON object";
    Piece p(j);
    p.integer("index", t.index);
    p.text("TalentName", t.TalentName);
    p.integer("level", t.level);
    p.text("sprite", t.sprite);
    p.color("textColor", t.textColor);
    p.lines("Introducion", t.Introducion);
    p.number("damageBonus", t.damageBonus);
    p.integer("numBonus", t.numBonus);
    p.number("speedBonus", t.speedBonus);
    p.number("holdTimeBonus", t.holdTimeBonus);
    p.number("rangeBonus", t.rangeBonus);
    p.number("cooldownBonus", t.cooldownBonus);
    p.number("intervalBonus", t.intervalBonus);
    p.number("probability", t.probability);
    p.number("numBonusPer", t.numBonusPer);
    // Returns before the value checks, which would otherwise judge a partly read record.
    if (!p.ok()) return p.fault();

    // Equipping looks a talent up by its index, so slot k must hold index k. Piece 3 saying index
    // 4 is refused.
    p.check(t.index == k, "index " + std::to_string(t.index) + " is not its position");
    p.check(t.level >= -1 && t.level <= 2,
            "level " + std::to_string(t.level) + " is not -1 (empty) or a grade 0..2");
    // Swapping and describing a talent work with three lines. More than three are accepted.
    p.check(t.Introducion.size() >= 3, "fewer than three description lines");
    p.within("damageBonus", t.damageBonus, 0.0f, kMaxTalentMultiplier);
    p.check(t.numBonus >= 0 && t.numBonus <= kMaxTalentNumBonus,
            "numBonus " + std::to_string(t.numBonus) + " is outside [0, " +
                std::to_string(kMaxTalentNumBonus) + "]");
    p.within("speedBonus", t.speedBonus, 0.0f, kMaxTalentMultiplier);
    p.within("holdTimeBonus", t.holdTimeBonus, 0.0f, kMaxTalentMultiplier);
    p.within("rangeBonus", t.rangeBonus, 0.0f, kMaxTalentMultiplier);
    // These two have a lower bound of their own, unlike the other multipliers, which may go down
    // to 0.
    p.within("cooldownBonus", t.cooldownBonus, kMinTalentPauseMultiplier, kMaxTalentMultiplier);
    p.within("intervalBonus", t.intervalBonus, kMinTalentPauseMultiplier, kMaxTalentMultiplier);
    p.within("probability", t.probability, 0.0f, 1.0f);
    p.within("numBonusPer", t.numBonusPer, 0.0f, kMaxTalentMultiplier);
    // Empty when every check held, which the caller reads as acceptance.
    return p.fault();
}

bool blank(std::string_view s) {
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::string talent_file_text(const MyTalentInventory& list) {
    std::string out;
    for (const TalentData& t : list.talentDatas) {
        // Dumped on one line with non-ASCII text kept as it is. Invalid UTF-8 is replaced, where
        // the default handler would throw.
        const std::string piece =
            piece_of(t).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
        // '|' only ever stands inside a string of the dump, where its escape means the same;
        // so no text can put the separator into the file.
        for (char c : piece) {
            if (c == '|') {
                out += "\\u007c";
            } else {
                out += c;
            }
        }
        // Written after the last piece too; the empty rest this leaves is skipped as blank on
        // reading.
        out += kSeparator;
    }
    return out;
}

std::error_code save_talent_file(engine::Files& files, const MyTalentInventory& list) {
    return files.write_text(kTalentFileName, talent_file_text(list));
}

int load_talent_file(engine::Files& files, MyTalentInventory& list, engine::Log& log) {
    if (!files.exists(kTalentFileName)) return 0;
    const std::optional<std::string> text = files.read_text(kTalentFileName);
    // An unreadable file has been logged by the files service; the slots stay as they are.
    if (!text) return 0;
    return load_talent_text(*text, list, log);
}

// Returns how many slots were taken over. Slots with no piece of their own keep their talents, and
// pieces beyond the last slot are not read.
int load_talent_text(std::string_view text, MyTalentInventory& list, engine::Log& log) {
    int k = 0;
    int loaded = 0;
    std::size_t from = 0;
    while (from <= text.size() && static_cast<std::size_t>(k) < list.talentDatas.size()) {
        std::size_t at = text.find(kSeparator, from);
        // The rest after the last separator counts as a piece, so a text without a closing
        // separator loses nothing. from then moves past the end and stops the loop.
        if (at == std::string_view::npos) at = text.size();
        const std::string_view piece = text.substr(from, at - from);
        // Moved on before the blank test, or its continue would find the same piece forever.
        from = at + kSeparator.size();
        // A blank piece does not advance k, so stray line breaks or doubled separators do not
        // shift the talents behind them.
        if (blank(piece)) continue;

        TalentData& slot = list.talentDatas[static_cast<std::size_t>(k)];
        // Starting from the slot's present record is what lets a missing key keep its value.
        TalentData candidate = slot;
        const std::string fault = apply_piece(piece, k, candidate);
        if (fault.empty()) {
            slot = std::move(candidate);
            ++loaded;
        } else {
            log.error(std::string(kTalentFileName) + ": piece " + std::to_string(k) +
                      " refused, slot " + std::to_string(k) + " keeps its talent: " + fault);
        }
        // Counts refused pieces as well. If piece 1 is bad, piece 2 must still go to slot 2, where
        // its index is expected.
        ++k;
    }
    return loaded;
}

void load_talent_file_once(engine::Files& files, engine::Log& log) {
    if (GlobalToolBox::talentFileMark.index != -1) return;
    load_talent_file(files, GlobalToolBox::talentInventory, log);
    // Set whatever the load returned, a missing file included. Reading again later would overwrite
    // talents changed in memory since.
    GlobalToolBox::talentFileMark.index = 1;
}

}  // namespace game
