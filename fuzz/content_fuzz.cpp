// The records of content/: the same bytes as weapons.json, enemies.json (checked against the
// real sprite names), texts.json and as a sprite file's names. A refusal names the file; what
// loads holds what the battle code indexes without checking again.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "game/content/battle_content.h"
#include "game/content/front_texts.h"
#include "game/content/weapon_content.h"

namespace {

// The stream is not tested for failure: a file that cannot be opened reads as empty text, and
// judging that is left to sprite_names and the require below. A fault here stops the fuzzer on its
// first input, since the set is built then.
std::set<std::string> real_sprite_names() {
    const std::string path = game::default_content_dir() + "/sprites.json";
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    auto names = game::sprite_names(text, path, error);
    fuzz::require(names.has_value(), "content/sprites.json loads");
    return *names;
}

// Holds only when the error is the file name, then ": ", then at least one more character, so a
// bare "weapons.json: " does not count as a reason. The length test comes first because it keeps
// the second compare's start position inside the string.
bool names_file(const std::string& error, std::string_view file) {
    return error.size() > file.size() + 2 && error.compare(0, file.size(), file) == 0 &&
           error.compare(file.size(), 2, ": ") == 0;
}

// A refusal ends the check once its message is verified; the table checks below apply only to
// content that loaded.
void check_weapons(const std::string& text) {
    std::string error;
    const auto w = game::parse_weapon_content(text, "weapons.json", error);
    if (!w) {
        fuzz::require(names_file(error, "weapons.json"), "a weapons.json fault names the file");
        return;
    }
    const auto& weapons = w->SwordIntro.SwrodIntroduction;
    const auto& buffs = w->buffInventory.SwrodIntroduction;
    // Both sizes are settled before the loop, which indexes buffs by a number taken from the
    // weapons.
    fuzz::require(weapons.size() == game::kWeaponCount && buffs.size() == game::kBuffCount,
                  "twelve weapons and twelve buffs");
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        const game::SwordDate& s = weapons[i];
        // The number must equal the position, so code holding a weapon's No can use it directly as
        // an index.
        fuzz::require(s.No == static_cast<int>(i), "weapon N at entry N");
        for (std::size_t n :
             {s.Introducion.size(), s.num.size(), s.hit.size(), s.penetrate.size(), s.speed.size(),
              s.holdTime.size(), s.cooldown.size(), s.range.size(), s.cooldownYJH.size()})
            fuzz::require(n == game::kWeaponLevels, "every weapon array has five levels");
        // Buff numbers start at kFirstBuffNo, so a pairing with exactly that number becomes index
        // 0. The subtraction stays signed so that a number below the first shows as negative, and
        // the range test must come before the cast to size_t.
        const int b = s.No_DaPei - game::kFirstBuffNo;
        fuzz::require(b >= 0 && b < game::kBuffCount, "a weapon's buff is in range");
        // If weapon 3 names the buff at index 5, that buff must name weapon 3 back. As weapon
        // numbers are distinct, two weapons can never share a buff.
        fuzz::require(buffs[static_cast<std::size_t>(b)].No_DaPei == s.No, "pairings are mutual");
    }
}

// The parser gets the real sprite names by pointer, and the last loop tests its pool against the
// same set.
void check_enemies(const std::string& text, const std::set<std::string>& sprites) {
    std::string error;
    const auto c = game::parse_battle_content(text, "enemies.json", &sprites, error);
    if (!c) {
        fuzz::require(names_file(error, "enemies.json"), "an enemies.json fault names the file");
        return;
    }
    for (std::string_view kind : game::kMeleeKinds)
        fuzz::require(c->enemy(kind) != nullptr, "every melee kind loads");
    for (std::string_view kind : game::kRangedKinds) {
        const game::EnemyRecord* e = c->enemy(kind);
        fuzz::require(e != nullptr, "every ranged kind loads");
        // The record names its bullet by template name, so the list is searched for a match.
        // Reading e->bullet relies on the null check above, which aborts on failure.
        bool bullet = false;
        for (const auto& b : c->bullets) bullet = bullet || b.template_name == e->bullet;
        fuzz::require(bullet, "a shooter's bullet exists");
    }
    fuzz::require(c->enemy(game::kBatKind) && c->enemy(game::kBossKind), "bat and boss load");
    fuzz::require(c->enemy_sprites.size() >= 4 + std::size(game::kMeleeKinds),
                  "the spawner's sprite pool is full");
    for (const std::string& s : c->enemy_sprites)
        fuzz::require(sprites.count(s) == 1, "pool sprites are real sprites");
}

// Both lists must have an entry, but only the sayings are also checked one by one for empty text.
void check_texts(const std::string& text) {
    std::string error;
    const auto t = game::parse_front_texts(text, "texts.json", error);
    if (!t) {
        fuzz::require(names_file(error, "texts.json"), "a texts.json fault names the file");
        return;
    }
    fuzz::require(!t->intro.empty() && !t->sayings.empty(), "both lists hold a text");
    for (const std::string& s : t->sayings) fuzz::require(!s.empty(), "no empty saying");
}

}  // namespace

// One input goes through four independent parsers, and a refusal by one does not stop the next.
// The sprite names are read from disk once and kept for later inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::set<std::string> sprites = real_sprite_names();
    const std::string text = fuzz::text_of(data, size);
    check_weapons(text);
    check_enemies(text, sprites);
    check_texts(text);
    std::string error;
    // Names that load are not examined further here; only a refusal has something to check.
    if (!game::sprite_names(text, "sprites.json", error))
        fuzz::require(names_file(error, "sprites.json"), "a sprites.json fault names the file");
    return 0;
}
