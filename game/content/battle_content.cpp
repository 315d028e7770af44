/*
 * Turns the content folder's JSON into one BattleContent, or into nullopt and an error naming the
 * file and its first fault. load_battle_content reads the sprite names first, because
 * parse_battle_content checks the enemy file against them, then adds the weapon records and the
 * texts. Within the enemy file, a root Reader and the Readers for nested objects share one fault
 * string, so a fault found deep in a bullet or enemy also ends the loops around it. The kinds the
 * spawners need are checked last, once the enemy list is complete.
 */
#include "game/content/battle_content.h"

#include "game/content/json_fields.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

namespace game {
namespace {

using nlohmann::json;

// Every number of enemies.json and its bounds (docs/content.md says why each).
constexpr engine::FieldRange kRanges[] = {
    {"enemies[].hp", 0.001, 1e9},
    {"enemies[].speed", 0.001, 100},
    {"enemies[].hit", 0, 1e6},
    {"enemies[].scale", 0.01, 100},
    {"enemies[].box[]", 0.001, 100},
    {"enemies[].contact[]", 0.001, 100},
    {"enemies[].targetSize[]", 0.001, 100},
    {"enemies[].interval", 0.05, 3600},
    {"bullets[].hit", 0, 1e6},
    {"bullets[].radius", 0.001, 100},
    {"gem.scale", 0.01, 100},
    {"gem.speed", 0.001, 1000},
    {"gem.distance", 0.001, 1000},
    {"gem.box[]", 0.001, 100},
    {"hitText.speed", 0, 10000},
    {"hitText.ttl", 0.01, 60},
    {"hitText.fontSize", 1, 512},
};

// The enemy file's typed getters; every number is range-checked before it is cast.
class Reader : public JsonFields {
public:
    // Keeps references to j and error, so both must outlive the Reader. The path goes before a key
    // in faults: "gem" and "speed" give "gem.speed".
    Reader(const json& j, std::string path, std::string& error)
        : JsonFields(j, std::move(path), error, kRanges) {}

    // A sprite name that the sprite file defines.
    std::string sprite(std::string_view key, const std::set<std::string>* known) {
        std::string s = text(key);
        // A null known turns the name check off. ok() is asked first, because text() returns an
        // empty string after a fault and leaves no name to look up.
        if (ok() && known && !known->count(s)) fail(key, "unknown sprite '" + s + "'");
        return s;
    }
    // An absent key gives fallback, plus a fault when required is true. A wrong type or a value
    // out of range is a fault even for an optional field.
    float number(std::string_view key, bool required = true, float fallback = 0.0f) {
        const json* v = get(key, required);
        if (!v) return fallback;
        if (!v->is_number()) {
            fail(key, "must be a number");
            return fallback;
        }
        // The bounds are checked on the double, before it is narrowed to float. For enemies[2].hp
        // the row looked up is enemies[].hp, so an hp of 1e12 is refused against the upper bound
        // of 1e9.
        auto d = ranged(key, *v);
        return d ? static_cast<float>(*d) : fallback;
    }
    // nullopt means either an optional key that is absent, with no fault noted, or bad input, with
    // one; only ok() tells them apart.
    std::optional<engine::Vec2> size(std::string_view key, bool required = true) {
        const json* v = get(key, required);
        if (!v) return std::nullopt;
        // The element types are tested here because ranged() calls get<double>(), which throws on
        // a string instead of noting a fault.
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
            fail(key, "must be [width, height], both > 0");
            return std::nullopt;
        }
        const std::string at(key);
        auto w = ranged(at + "[0]", (*v)[0]);
        auto h = w ? ranged(at + "[1]", (*v)[1]) : std::nullopt;
        if (!h) return std::nullopt;
        return engine::Vec2{static_cast<float>(*w), static_cast<float>(*h)};
    }
    engine::Color color(std::string_view key) {
        std::string s = text(key);
        if (!ok()) return {};
        // Two hex digits from position at as a fraction of 255: "80" is 128, giving about 0.502.
        // The lambda checks nothing itself, so it may run only after the test of digits and length
        // below.
        auto hex = [&](std::size_t at) {
            return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
        };
        // The search starts at 1 to skip the '#'. text() has already refused an empty string, so
        // s[0] exists.
        bool digits = s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (s[0] != '#' || !digits || (s.size() != 7 && s.size() != 9)) {
            fail(key, "must be #rrggbb or #rrggbbaa");
            return {};
        }
        return engine::Color{hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    }
    // An object member as a nested reader; nullopt (with the fault noted) when absent.
    std::optional<Reader> object(std::string_view key) {
        const json* v = get(key);
        if (!v) return std::nullopt;
        if (!v->is_object()) {
            fail(key, "must be an object");
            return std::nullopt;
        }
        // Passing error_ on makes a fault in the nested object show in this reader's ok() too.
        return Reader(*v, field(key), error_);
    }
    // nullptr covers both an absent key and a wrong type, and both are noted as faults. An empty
    // array is returned as it is, so a caller's loop runs zero times.
    const json* array(std::string_view key) {
        const json* v = get(key);
        if (v && !v->is_array()) {
            fail(key, "must be an array");
            return nullptr;
        }
        return v;
    }
};

constexpr std::string_view kBehaviours[] = {"EnemyContorller", "BatEnemyController",
                                            "ShootEnemyController", "ShootManyEnemyController",
                                            "BossEnemyController"};

bool is_shooter(std::string_view behaviour) {
    return behaviour == "ShootEnemyController" || behaviour == "ShootManyEnemyController";
}

// Reads on after a fault, since fail() keeps only the first, so the record is usable only if
// r.ok() still holds afterwards. The caller drops it otherwise, along with any empty size from
// value_or.
EnemyRecord read_enemy(Reader& r, const std::set<std::string>* sprites) {
    EnemyRecord e;
    e.template_name = r.text("template");
    e.name = r.text("name");
    e.behaviour = r.text("class");
    if (r.ok()) {
        bool known = false;
        for (auto b : kBehaviours) known = known || b == e.behaviour;
        if (!known) r.fail("class", "unknown behaviour '" + e.behaviour + "'");
    }
    e.sprite = r.sprite("sprite", sprites);
    e.sound = r.text("sound");
    e.hp = r.number("hp");
    e.speed = r.number("speed");
    e.hit = r.number("hit");
    e.scale = r.number("scale", false, 1.0f);
    e.box = r.size("box").value_or(engine::Vec2{});
    e.contact = r.size("contact").value_or(engine::Vec2{});
    e.target_size = r.size("targetSize", false);
    // For other behaviours interval stays 0 and bullet stays empty, even if the file gives them.
    // The empty bullet is what lets the later lookup in c.bullets skip them.
    if (is_shooter(e.behaviour)) {
        e.interval = r.number("interval");
        e.bullet = r.text("bullet");
    }
    return e;
}

}  // namespace

// A linear scan giving the first match or nullptr. The pointer goes into the enemies vector, so it
// must not be kept while records are added.
const EnemyRecord* BattleContent::enemy(std::string_view template_name) const {
    for (const auto& e : enemies) {
        if (e.template_name == template_name) return &e;
    }
    return nullptr;
}

std::optional<BattleContent> parse_battle_content(const std::string& json_text,
                                                  const std::string& file,
                                                  const std::set<std::string>* sprites,
                                                  std::string& error) {
    error.clear();
    std::string why;
    const std::optional<json> parsed = parse_object(json_text, why);
    if (!parsed) {
        error = file + ": " + why;
        return std::nullopt;
    }
    const json& root = *parsed;
    // Shared by the readers made below and the only record of failure: the loops go on while it is
    // empty.
    std::string fault;
    Reader r(root, "", fault);
    BattleContent c;

    if (const json* pool = r.array("enemySprites")) {
        for (std::size_t i = 0; i < pool->size() && r.ok(); ++i) {
            std::string key = "enemySprites[" + std::to_string(i) + "]";
            const json& s = (*pool)[i];
            if (!s.is_string()) {
                // Written directly because key is already the full path. The loop runs only while
                // fault is empty, so no earlier fault is overwritten.
                fault = key + ": must be a sprite name";
            } else if (sprites && !sprites->count(s.get<std::string>())) {
                fault = key + ": unknown sprite '" + s.get<std::string>() + "'";
            } else {
                c.enemy_sprites.push_back(s.get<std::string>());
            }
        }
        // The spawner reads slot g + i for sprite group g up to 4 and melee slot i up to 5.
        constexpr std::size_t kPool = 4 + std::size(kMeleeKinds);
        // With six melee kinds kPool is 10, the highest slot read being 4 + 5 = 9. The ok() test
        // keeps a list cut short by a bad name from being counted.
        if (r.ok() && c.enemy_sprites.size() < kPool) {
            r.fail("enemySprites", "needs at least " + std::to_string(kPool) + " sprites");
        }
    }
    if (auto g = r.object("gem")) {
        c.gem.template_name = g->text("template");
        c.gem.name = g->text("name");
        c.gem.sprite = g->sprite("sprite", sprites);
        c.gem.sound = g->text("sound");
        c.gem.scale = g->number("scale");
        c.gem.speed = g->number("speed");
        c.gem.distance = g->number("distance");
        c.gem.box = g->size("box").value_or(engine::Vec2{});
    }
    if (auto h = r.object("hitText")) {
        c.hit_text.template_name = h->text("template");
        c.hit_text.speed = h->number("speed");
        c.hit_text.ttl = h->number("ttl");
        c.hit_text.font_size = h->number("fontSize");
        c.hit_text.color = h->color("color");
    }
    // Bullets are read before enemies, whatever their order in the file, since an enemy's bullet
    // name is looked up in c.bullets.
    if (const json* list = r.array("bullets")) {
        for (std::size_t i = 0; i < list->size() && r.ok(); ++i) {
            std::string path = "bullets[" + std::to_string(i) + "]";
            if (!(*list)[i].is_object()) {
                fault = path + ": must be an object";
                break;
            }
            Reader b((*list)[i], path, fault);
            BulletRecord rec;
            rec.template_name = b.text("template");
            rec.name = b.text("name");
            rec.sprite = b.sprite("sprite", sprites);
            rec.hit = b.number("hit");
            rec.radius = b.number("radius");
            c.bullets.push_back(rec);
        }
    }
    if (const json* list = r.array("enemies")) {
        for (std::size_t i = 0; i < list->size() && r.ok(); ++i) {
            std::string path = "enemies[" + std::to_string(i) + "]";
            if (!(*list)[i].is_object()) {
                fault = path + ": must be an object";
                break;
            }
            Reader e((*list)[i], path, fault);
            EnemyRecord rec = read_enemy(e, sprites);
            if (!e.ok()) break;
            // enemy() returns the first match, so a second record of the same name could never be
            // reached through it. The test must come before the push, or the record would find
            // itself.
            if (c.enemy(rec.template_name)) {
                e.fail("template", "'" + rec.template_name + "' is listed twice");
                break;
            }
            if (!rec.bullet.empty()) {
                bool found = false;
                for (const auto& b : c.bullets) found = found || b.template_name == rec.bullet;
                if (!found) e.fail("bullet", "no bullet named '" + rec.bullet + "'");
            }
            c.enemies.push_back(rec);
        }
    }
    // Every kind the spawners name must exist, with the behaviour its slot expects.
    auto need = [&](std::string_view kind, auto&& fits, std::string_view what) {
        if (!r.ok()) return;
        const EnemyRecord* e = c.enemy(kind);
        if (!e) {
            r.fail("enemies", "no template '" + std::string(kind) + "'");
        } else if (!fits(e->behaviour)) {
            r.fail("enemies", "'" + std::string(kind) + "' must use " + std::string(what));
        }
    };
    for (auto k : kMeleeKinds) {
        need(
            k, [](std::string_view b) { return b == "EnemyContorller"; }, "EnemyContorller");
    }
    need(
        kBatKind, [](std::string_view b) { return b == "BatEnemyController"; },
        "BatEnemyController");
    // Either shooting behaviour fits either ranged kind, while the melee, bat and boss slots take
    // exactly one.
    for (auto k : kRangedKinds) need(k, is_shooter, "a shooting behaviour");
    need(
        kBossKind, [](std::string_view b) { return b == "BossEnemyController"; },
        "BossEnemyController");

    // Once the text has parsed as an object, this is the one failure exit: the steps above only
    // set fault, and a half-filled c is dropped here.
    if (!fault.empty()) {
        error = file + ": " + fault;
        return std::nullopt;
    }
    return c;
}

std::optional<std::set<std::string>> sprite_names(const std::string& json_text,
                                                  const std::string& file, std::string& error) {
    std::string why;
    const std::optional<json> root = parse_object(json_text, why);
    if (!root) {
        error = file + ": " + why;
        return std::nullopt;
    }
    std::set<std::string> names;
    for (auto it = root->begin(); it != root->end(); ++it) names.insert(it.key());
    return names;
}

namespace {

// Binary mode keeps the bytes as stored. An empty file yields an empty string, not an error, and
// parse_object then refuses it as invalid JSON.
std::optional<std::string> read_text(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Stops at the first step that fails and leaves that step's message in error. content is returned
// only after weapons and texts are filled in.
std::optional<BattleContent> load_battle_content(const std::string& dir, std::string& error) {
    const std::string sprites_file = dir + "/sprites.json";
    const std::string enemies_file = dir + "/enemies.json";
    auto sprites_text = read_text(sprites_file, error);
    if (!sprites_text) return std::nullopt;
    auto names = sprite_names(*sprites_text, sprites_file, error);
    if (!names) return std::nullopt;
    auto enemies_text = read_text(enemies_file, error);
    if (!enemies_text) return std::nullopt;
    auto content = parse_battle_content(*enemies_text, enemies_file, &*names, error);
    if (!content) return std::nullopt;
    auto weapons = load_weapon_content(dir, error);
    if (!weapons) return std::nullopt;
    content->weapons = std::move(*weapons);
    const std::string texts_file = dir + "/texts.json";
    auto texts_text = read_text(texts_file, error);
    if (!texts_text) return std::nullopt;
    auto texts = parse_front_texts(*texts_text, texts_file, error);
    if (!texts) return std::nullopt;
    content->texts = std::move(*texts);
    return content;
}

std::string default_content_dir() {
    // A variable that is set but empty counts as unset and falls through to the path fixed at
    // compile time.
    if (const char* env = std::getenv("VANTOREL_CONTENT"); env && *env) return env;
    return VANTOREL_CONTENT_DIR;
}

}  // namespace game
