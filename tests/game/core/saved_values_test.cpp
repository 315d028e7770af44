// Saved progress with a bad value under one key: the key is clamped or read as absent with
// exactly one log line naming it, and every other key survives, on read and on the next save.
#include "game/core/saved_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/headless/fake_clock.h"
#include "engine/headless/recording_log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/file_preferences.h"
#include "game/core/saved_keys.h"
#include "tests/engine/platform/temp_dir.h"

namespace {

using game::SavedKey;
using game::SavedKind;
using nlohmann::json;

bool is_int(const SavedKey& row) {
    return row.kind == SavedKind::Count || row.kind == SavedKind::Switch;
}

// A value each key can hold, as the game would have written it.
json good_value(const SavedKey& row) {
    switch (row.kind) {
        case SavedKind::Count:
            return std::min(row.hi, row.lo + 3);
        case SavedKind::Switch:
            return row.lo == 0 ? 1 : 125;  // TextSize is 100 / 125 / 150
        case SavedKind::Date:
            return "2026-12-25";
        case SavedKind::Time:
            return "10:11:12";
        case SavedKind::Number:
            return "12345";
        case SavedKind::Name:
            return "道友";
    }
    return nullptr;
}

// What a read gives for the key: an int or a string.
json read_back(const engine::Preferences& prefs, const SavedKey& row) {
    return is_int(row) ? json(game::saved_int(prefs, row.key))
                       : json(game::saved_text(prefs, row.key));
}

class SavedValueFile : public engine::test::TempDirTest {
protected:
    std::filesystem::path path() const { return dir() / "preferences.json"; }
    engine::RecordingLog log;
    engine::FakeClock clock;
};

TEST_F(SavedValueFile, TheTableHoldsEveryKeyOnce) {
    const std::string_view all[] = {
        game::keys::kNightLevel,       game::keys::kLQ,
        game::keys::kPlayerLevel,      game::keys::kGlobalExpSpeedLevel,
        game::keys::kNetWorkDate,      game::keys::kNetWorkDateTalent,
        game::keys::kQDNums,           game::keys::kLocalTime,
        game::keys::kIsHitDisplay,     game::keys::kEndlessSurviveTime,
        game::keys::kBossReduceHp,     game::keys::kPlayerName,
        game::keys::kTalentQDNums,     game::keys::kIsSoundEffect,
        game::keys::kIsSparklingWhite, game::keys::kIsFiveExp,
        game::keys::kIsScreenShake,    game::keys::kTextSize,
        game::keys::kIsColourSafe,     game::keys::kIsFlashLimit,
    };
    EXPECT_EQ(game::saved_keys().size(), std::size(all));
    for (std::string_view key : all) EXPECT_NE(game::saved_key(key), nullptr) << key;
}

// Every key x {negative, huge, wrong type, a fraction, past the top, missing}, each in a file
// where every other key holds a good value.
TEST_F(SavedValueFile, ABadValueIsClampedOrAbsentWithOneLineAndCostsNoOtherKey) {
    struct Bad {
        const char* what;
        json value;  // null: the key is left out
    };
    for (const SavedKey& row : game::saved_keys()) {
        const bool count = row.kind == SavedKind::Count;
        const int top = std::numeric_limits<std::int32_t>::max();
        std::vector<std::pair<Bad, json>> cases;  // the bad value and what a read gives
        if (is_int(row)) {
            cases = {
                {{"negative", -5}, count ? json(row.lo) : json(0)},
                {{"huge", 1e300}, 0},  // no 32-bit integer: the store cannot hold it
                {{"wrong type", "12"}, 0},
                {{"a fraction", 1.5}, 0},
                {{"past the top", top}, count ? json(row.hi) : json(0)},
                {{"missing", nullptr}, 0},
            };
        } else {
            const bool any_text = row.kind == SavedKind::Name;
            cases = {
                {{"negative", "-5"}, any_text ? json("-5") : json("")},
                {{"huge", 1e300}, ""},
                {{"wrong type", 12}, ""},
                {{"missing", nullptr}, ""},
            };
        }
        for (const auto& [bad, expected] : cases) {
            SCOPED_TRACE(std::string(row.key) + ": " + bad.what);
            json file = json::object();
            for (const SavedKey& other : game::saved_keys()) file[other.key] = good_value(other);
            if (bad.value.is_null()) {
                file.erase(std::string(row.key));
            } else {
                file[row.key] = bad.value;
            }
            std::filesystem::remove(path());
            ASSERT_FALSE(engine::write_file_atomic(path(), file.dump()));
            log.clear();

            engine::FilePreferences prefs(path(), log, clock);
            game::check_saved_values(prefs, log);
            EXPECT_EQ(read_back(prefs, row), expected);
            // A value that needs no mending (the top of the spirit energy's range, any
            // text for a name) and a missing key are silent; anything else has one line.
            const bool silent = expected == bad.value || bad.value.is_null();
            ASSERT_EQ(log.lines().size(), silent ? 0u : 1u);
            if (!silent) {
                const std::string line = log.lines().front().text;
                EXPECT_NE(line.find("\"" + std::string(row.key) + "\""), std::string::npos) << line;
            }
            // The next save writes every other key as it was.
            prefs.set_int("Probe", 1);
            std::string why;
            auto disk = engine::decode_preferences(*engine::read_file(path()), why);
            ASSERT_TRUE(disk) << why;
            for (const SavedKey& other : game::saved_keys()) {
                if (other.key == row.key) continue;
                EXPECT_EQ(read_back(prefs, other), good_value(other)) << other.key;
                const json on_disk = is_int(other) ? json(disk->get_int(other.key))
                                                   : json(disk->get_string(other.key));
                EXPECT_EQ(on_disk, good_value(other)) << other.key;
            }
        }
    }
}

}  // namespace
