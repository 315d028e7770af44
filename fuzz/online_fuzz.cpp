// The game's handlers of what the game server answers (game/online/): the same bytes as the
// night and the boss ranking text, the hand-over record and the upgrade answer, on the real
// behaviours in a world with the headless services. A reply is outside input: it may change
// what is shown, and the hand-over may store only what each key can hold.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/headless/headless_services.h"
#include "engine/scene/world.h"
#include "engine/ui/widgets.h"
#include "fuzz/fuzz_check.h"
#include "game/core/game_context.h"
#include "game/core/run_statics.h"
#include "game/core/saved_keys.h"
#include "game/core/saved_values.h"
#include "game/online/data_upload_controller.h"
#include "game/online/ranking_panels.h"

namespace {

namespace keys = game::keys;

// One stored key: before is what reset() writes ahead of every input, and most is the highest
// value the hand-over may leave there. before must itself lie in 0..most, or the range check would
// fail on an untouched key.
struct Saved {
    std::string_view key;
    int before;
    int most;
};
// The number of rows is also the number of parts a well-formed hand-over record has, so adding a
// key here changes what check_hand_over expects.
constexpr Saved kSaved[] = {{keys::kNightLevel, 2, game::kMaxNightLevel},
                            {keys::kLQ, 700, INT_MAX},
                            {keys::kPlayerLevel, 5, game::kMaxPlayerLevel},
                            {keys::kGlobalExpSpeedLevel, 1, game::kMaxExpSpeedLevel}};

// Begins with none of the list headers, so a column still holding it was certainly not rewritten.
constexpr const char* kShown = "shown before";

// Declared in the order they must outlive each other: the world goes first.
struct Stage {
    engine::HeadlessServices services;
    game::GameContext context{services.services()};
    engine::World world{1};
    // Entries 0 to 3 belong to the night panel and 4 to 7 to the boss panel; within each, even
    // entries are names and odd ones values. check_ranking finds its columns by this layout, so
    // the wiring in the constructor must keep it.
    engine::Text* columns[8] = {};
    game::NightRankingPanel* night = nullptr;
    game::BossRankingPanelController* boss = nullptr;
    game::DataUploadController* upload = nullptr;
    engine::Entity* notice = nullptr;
    engine::Text* night_level = nullptr;

    Stage() {
        world.add_system(context);
        // The loop variable is a reference to the pointer, so the assignment fills the array
        // itself.
        for (auto*& t : columns) t = &world.create().add<engine::Text>(kShown);
        night = &world.create("night").add<game::NightRankingPanel>();
        night->showText1_name = columns[0];
        night->showText1_night = columns[1];
        night->showText2_name = columns[2];
        night->showText2_night = columns[3];
        boss = &world.create("boss").add<game::BossRankingPanelController>();
        boss->showText1_name = columns[4];
        boss->showText1_reducehp = columns[5];
        boss->showText2_name = columns[6];
        boss->showText2_reducehp = columns[7];
        notice = &world.create("notice");
        night_level = &world.create("night level").add<engine::Text>(kShown);
        upload = &world.create("upload").add<game::DataUploadController>();
        upload->UpgradeNotice = notice;
        upload->NightLevelText = night_level;
    }

    // The stage is shared by all inputs, so whatever the checks look at is put back first.
    // Otherwise one input's texts, toasts or stored values would decide the next one's result, and
    // a saved crash might not repeat alone.
    void reset() {
        for (auto* t : columns) t->set_text(kShown);
        night_level->set_text(kShown);
        notice->set_active(false);
        services.toasts.clear();
        for (const Saved& s : kSaved) services.preferences.set_int(s.key, s.before);
    }
};

// compare clips its range at the end of the text, so a text shorter than the head is simply
// unequal.
bool starts_with(const std::string& text, std::string_view head) {
    return text.compare(0, head.size(), head) == 0;
}

// Counts the pieces between '-' signs: "2-700-5-1" gives 4 and an empty reply gives 1. A minus
// sign counts as a separator too, so "-5" is two parts.
std::size_t parts_of(std::string_view reply) {
    std::size_t n = 1;
    for (char c : reply) n += c == '-';
    return n;
}

// Must run before the hand-over handler, so that the toasts it counts come from the two ranking
// handlers alone.
void check_ranking(const Stage& s, const std::string& reply) {
    const bool kept = reply.empty() || reply == "Error";
    for (int panel = 0; panel < 2; ++panel) {
        const std::string_view value_header = panel == 0 ? "度过夜晚" : "伤害";
        for (int column = 0; column < 4; ++column) {
            const std::string& shown = s.columns[panel * 4 + column]->text();
            if (kept) {
                fuzz::require(shown == kShown, "an empty or failed reply keeps the list");
            } else {
                fuzz::require(starts_with(shown, column % 2 == 0 ? "昵称" : value_header),
                              "a list opens with its header");
            }
        }
    }
    // Both panels have handled the same reply by now, so a failed fetch is expected to leave two
    // toasts.
    const auto toasts = s.services.toasts.texts();
    fuzz::require((reply == "Error") == (toasts.size() == 2), "only a failed fetch says so");
}

// A record with the right number of parts may hold anything, so for it only the range of each
// stored value is checked. Any other reply must leave the values from reset() as they were.
void check_hand_over(Stage& s, const std::string& reply) {
    // Only the parts are counted, not whether they are numbers: "a-b-c-d" passes this test as
    // well.
    const bool four = reply != "Error" && parts_of(reply) == std::size(kSaved);
    for (const Saved& saved : kSaved) {
        const int v = s.services.preferences.get_int(saved.key);
        fuzz::require(v >= 0 && v <= saved.most, "the hand-over stores what a key can hold");
        if (!four) fuzz::require(v == saved.before, "a malformed record changes nothing");
    }
    // The stored night counts from zero and the menu from one, so a stored 2 must show as "第 3/15
    // 夜". The value is read back from the preferences, which ties the text to what was really
    // saved.
    const std::string night =
        "第 " + std::to_string(game::saved_night_level(s.services.preferences) + 1) + "/15 夜";
    fuzz::require(s.night_level->text() == (four ? night : kShown), "the menu shows the night");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Stage& stage = *new Stage;  // reachable to the end, built once
    const std::string reply = fuzz::text_of(data, size);
    stage.reset();

    stage.night->GetNightRankingResult(reply);
    stage.boss->GetBossRankingResult(reply);
    check_ranking(stage, reply);

    stage.upload->InheritDataResult(reply);
    check_hand_over(stage, reply);

    // reset() hid the notice, so if it is active here this input showed it. The match is exact:
    // "1" followed by a line break must leave it hidden.
    stage.upload->IsUpgradeResult(reply);
    fuzz::require(stage.notice->active() == (reply == "1"), "the notice shows only for \"1\"");
    return 0;
}
