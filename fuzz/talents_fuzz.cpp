// The talent file (game/meta/talent_file.h) read over the fresh install's slots. Whatever it
// loads must pass the reader's own checks again: the saved text of the result reloads every
// slot and saves to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "game/content/battle_content.h"
#include "game/content/weapon_content.h"
#include "game/meta/talent_file.h"

namespace {

game::MyTalentInventory fresh_slots() {
    std::string error;
    auto content = game::load_weapon_content(game::default_content_dir(), error);
    fuzz::require(content.has_value(), "content/weapons.json loads");
    return content->talentInventory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const game::MyTalentInventory fresh = fresh_slots();
    fuzz::CountingLog log;
    game::MyTalentInventory slots = fresh;
    const int loaded = game::load_talent_text(fuzz::text_of(data, size), slots, log);
    fuzz::require(loaded >= 0 && static_cast<std::size_t>(loaded) <= slots.talentDatas.size(),
                  "loads at most one piece per slot");
    fuzz::require(slots.talentDatas.size() == fresh.talentDatas.size(), "the list never resizes");

    // Nothing loaded leaves the fresh slots, whose round trip the seeds already cover.
    if (loaded == 0) return 0;
    const std::string saved = game::talent_file_text(slots);
    game::MyTalentInventory again = fresh;
    fuzz::CountingLog again_log;
    const int reloaded = game::load_talent_text(saved, again, again_log);
    fuzz::require(
        again_log.errors == 0 && static_cast<std::size_t>(reloaded) == again.talentDatas.size(),
        "a saved list reloads every slot");
    fuzz::require(game::talent_file_text(again) == saved, "a saved list reloads unchanged");
    return 0;
}
