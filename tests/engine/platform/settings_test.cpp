/*
 * Checks how settings are built up from defaults, a JSON file over them and environment variables
 * over both. The fixture writes the file into a fresh directory, and load_settings reads it with a
 * recording log and a lookup backed by a map. The tests then compare the resulting fields and the
 * log. Unusable input must leave the value from the layer below in place, and secrets must stay
 * out of the log and the printed description. The log gathers lines for the whole test, so loops
 * that count errors per case clear it first.
 */
#include "engine/platform/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/headless/recording_log.h"
#include "engine/platform/atomic_file.h"
#include "tests/engine/platform/size_cap_cases.h"
#include "tests/engine/platform/temp_dir.h"

namespace engine {
namespace {

// These are the secret values used in the JSON texts below. A new one has to be added here as
// well, or the searches for leaks will not look for it.
constexpr const char* kSecrets[] = {"APPID-0f0f", "KEY-9a9a", "REWARD-1111", "REWARD-2222"};

// Each value differs from its default, so a field that was not read shows up in the comparison.
// The server address ends in '/' to check that the slash is stripped.
constexpr const char* kFullFile = R"({
  "server_url": "http://game.example:9000/",
  "log_url": "http://log.example",
  "ad_app_id": "APPID-0f0f",
  "ad_key": "KEY-9a9a",
  "ad_reward_ids": ["REWARD-1111", "REWARD-2222"],
  "http_connect_timeout_s": 2.5,
  "http_timeout_s": 20,
  "font_path": "/fonts/game.ttf"
})";

class SettingsTest : public test::TempDirTest {
protected:
    // Replaces the settings file and reads it back. The write's result is true on failure, hence
    // EXPECT_FALSE.
    Settings load(const std::string& text) {
        EXPECT_FALSE(write_file_atomic(path(), text));
        return load_settings(path(), log, lookup());
    }
    // Reads the env map instead of the process environment, so variables set on the machine cannot
    // change a result. The map is consulted at the time of the call, so a test may replace it
    // between loads. An absent name gives nullopt, while a name set to "" gives an empty string.
    EnvLookup lookup() {
        return [this](const std::string& name) -> std::optional<std::string> {
            auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
    }
    std::filesystem::path path() const { return dir() / "settings.json"; }
    // Searches every recorded line, not just the errors, because a secret in an informational line
    // is a leak too.
    void expect_no_secret_in_log() {
        for (const LogLine& line : log.lines()) {
            for (const char* secret : kSecrets) {
                EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
            }
        }
    }

    RecordingLog log;
    std::map<std::string, std::string> env;
};

void expect_defaults(const Settings& s) {
    EXPECT_EQ(s.server_url, "http://127.0.0.1:8700");
    EXPECT_EQ(s.log_url, "");
    EXPECT_EQ(s.ad_app_id, "");
    EXPECT_EQ(s.ad_key, "");
    EXPECT_TRUE(s.ad_reward_ids.empty());
    EXPECT_EQ(s.http_timeouts.connect_seconds, 5.0);
    EXPECT_EQ(s.http_timeouts.total_seconds, 10.0);
    EXPECT_EQ(s.font_path, "");
}

// The fresh directory holds no settings.json. That is a normal way to start, so nothing is logged
// as an error.
TEST_F(SettingsTest, MissingFileGivesDefaultsWithoutAnError) {
    expect_defaults(load_settings(path(), log, lookup()));
    EXPECT_EQ(log.error_count(), 0u);
}

TEST_F(SettingsTest, EveryFieldIsReadFromTheFile) {
    Settings s = load(kFullFile);
    EXPECT_EQ(s.server_url, "http://game.example:9000");  // no trailing '/': paths start with one
    EXPECT_EQ(s.log_url, "http://log.example");
    EXPECT_EQ(s.ad_app_id, "APPID-0f0f");
    EXPECT_EQ(s.ad_key, "KEY-9a9a");
    EXPECT_EQ(s.ad_reward_ids, (std::vector<std::string>{"REWARD-1111", "REWARD-2222"}));
    EXPECT_EQ(s.http_timeouts.connect_seconds, 2.5);
    EXPECT_EQ(s.http_timeouts.total_seconds, 20.0);
    EXPECT_EQ(s.font_path, "/fonts/game.ttf");
    EXPECT_EQ(log.error_count(), 0u);
    expect_no_secret_in_log();
}

TEST_F(SettingsTest, EnvironmentOverridesTheFile) {
    struct Case {
        const char* variable;
        const char* value;
        std::function<bool(const Settings&)> took_it;
    };
    const Case cases[] = {
        {"VANTOREL_SERVER_URL", "http://env:1",
         [](auto& s) { return s.server_url == "http://env:1"; }},
        {"VANTOREL_LOG_URL", "http://envlog/",
         [](auto& s) { return s.log_url == "http://envlog"; }},
        {"VANTOREL_AD_APP_ID", "env-app", [](auto& s) { return s.ad_app_id == "env-app"; }},
        {"VANTOREL_AD_KEY", "env-key", [](auto& s) { return s.ad_key == "env-key"; }},
        {"VANTOREL_AD_REWARD_IDS", " a, b,,c ",
         [](auto& s) {
             // The list is split at commas, spaces around each id are trimmed and empty pieces are
             // dropped: " a, b,,c " gives three ids, not four.
             return s.ad_reward_ids == std::vector<std::string>{"a", "b", "c"};
         }},
        {"VANTOREL_HTTP_CONNECT_TIMEOUT", "0.75",
         [](auto& s) { return s.http_timeouts.connect_seconds == 0.75; }},
        {"VANTOREL_HTTP_TIMEOUT", "30",
         [](auto& s) { return s.http_timeouts.total_seconds == 30.0; }},
        {"VANTOREL_FONT_PATH", "/env.ttf", [](auto& s) { return s.font_path == "/env.ttf"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        // Assigning the whole map removes the previous case's variable, so each one is tested
        // alone.
        env = {{c.variable, c.value}};
        EXPECT_TRUE(c.took_it(load(kFullFile)));
        // Over the defaults too, when there is no file.
        std::filesystem::remove(path());
        EXPECT_TRUE(c.took_it(load_settings(path(), log, lookup())));
    }
    // The log is not cleared in the loop, so this covers both loads of every case.
    EXPECT_EQ(log.error_count(), 0u);
}

TEST_F(SettingsTest, UnusableEnvironmentValuesAreIgnored) {
    env = {{"VANTOREL_SERVER_URL", ""},
           {"VANTOREL_HTTP_TIMEOUT", "ten"},
           {"VANTOREL_HTTP_CONNECT_TIMEOUT", "-1"}};
    // All three values fall back to the file's, not to the defaults: the total time-out stays 20
    // rather than 10.
    Settings s = load(kFullFile);
    EXPECT_EQ(s.server_url, "http://game.example:9000");
    EXPECT_EQ(s.http_timeouts.total_seconds, 20.0);
    EXPECT_EQ(s.http_timeouts.connect_seconds, 2.5);
    // Three bad values but two errors: an empty variable counts as not set and is passed over
    // silently, while "ten" and "-1" are reported.
    ASSERT_EQ(log.error_count(), 2u);
    EXPECT_TRUE(log.contains("VANTOREL_HTTP_TIMEOUT"));
    EXPECT_TRUE(log.contains("VANTOREL_HTTP_CONNECT_TIMEOUT"));
}

TEST_F(SettingsTest, TimeOutsOutsideTheirRangeAreIgnoredFromTheEnvironmentToo) {
    // Zero is excluded from the range and 3601 lies past its upper end. "nan" needs its own case
    // because it compares false with every bound, so a check that only looks for too small or too
    // large would let it through.
    for (const char* text : {"0", "1e300", "3601", "inf", "nan"}) {
        SCOPED_TRACE(text);
        log.clear();
        env = {{"VANTOREL_HTTP_TIMEOUT", text}};
        Settings s = load(kFullFile);
        EXPECT_EQ(s.http_timeouts.total_seconds, 20.0);
        EXPECT_EQ(log.error_count(), 1u);
        EXPECT_TRUE(log.contains("VANTOREL_HTTP_TIMEOUT"));
    }
}

TEST_F(SettingsTest, BadFileOrFieldsLogOneErrorNamingThemAndKeepDefaults) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<const char*> named;  // must appear in the error line
        // False where the text does not parse or is not an object: then nothing from it is used,
        // even a server_url that came before the break. Where only a field is bad, the good fields
        // beside it are kept.
        bool server_read;                // server_url from the file survived
    };
    const Case cases[] = {
        {"syntax error after a secret",
         R"({"server_url": "http://x", "ad_key": "KEY-9a9a" "ad_app_id": "APPID-0f0f"})",
         {"ad_key"},
         false},
        {"secret never closed",
         R"({"server_url": "http://x", "ad_key": "KEY-9a9a)",
         {"ad_key"},
         false},
        {"cut off",
         R"({"server_url": "http://x", "ad_reward_ids": ["REWARD-1111")",
         {"ad_reward_ids"},
         false},
        {"not an object", R"(["KEY-9a9a"])", {"object"}, false},
        {"wrong-typed secret", R"({"server_url": "http://x", "ad_key": 12345})", {"ad_key"}, true},
        {"reward id not a string",
         R"({"server_url": "http://x", "ad_reward_ids": ["REWARD-1111", 2]})",
         {"ad_reward_ids"},
         true},
        {"two bad fields",
         R"({"server_url": "http://x", "http_timeout_s": "10", "font_path": 3})",
         {"http_timeout_s", "font_path"},
         true},
        {"time-out not positive",
         R"({"server_url": "http://x", "http_connect_timeout_s": 0})",
         {"http_connect_timeout_s"},
         true},
        {"time-outs past their range",
         R"({"server_url": "http://x", "http_connect_timeout_s": 31536000, "http_timeout_s": 1e300})",
         {"http_connect_timeout_s", "http_timeout_s"},
         true},
        {"time-out negative",
         R"({"server_url": "http://x", "http_timeout_s": -5})",
         {"http_timeout_s"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Settings s = load(c.text);
        // Two bad fields still share one error line. This is an ASSERT because front() below needs
        // an entry to exist.
        ASSERT_EQ(log.error_count(), 1u);
        const std::string line = log.errors().front();
        EXPECT_NE(line.find(path().string()), std::string::npos) << line;
        for (const char* name : c.named) EXPECT_NE(line.find(name), std::string::npos) << line;
        EXPECT_EQ(s.server_url, c.server_read ? "http://x" : "http://127.0.0.1:8700");
        // Whatever was wrong keeps its default.
        EXPECT_EQ(s.ad_key, "");
        // One bad element discards the whole list: ["REWARD-1111", 2] leaves it empty rather than
        // holding one id.
        EXPECT_TRUE(s.ad_reward_ids.empty());
        EXPECT_EQ(s.http_timeouts.connect_seconds, 5.0);
        EXPECT_EQ(s.http_timeouts.total_seconds, 10.0);
        EXPECT_EQ(s.font_path, "");
        expect_no_secret_in_log();
    }
}

// The parser cannot hold such a number at all, so the file is as unreadable as a syntax error.
TEST_F(SettingsTest, NumberBeyondADoubleInAnyFieldGivesDefaultsAndNamesTheField) {
    struct Case {
        const char* field;
        // A std::string rather than a const char*, because the last case builds its 401 digits at
        // run time.
        std::string value;
    };
    const Case cases[] = {
        {"server_url", "1e400"},
        {"log_url", "-1e400"},
        {"ad_app_id", "1e400"},
        {"ad_key", "1E+400"},
        {"ad_reward_ids", "[\"REWARD-1111\", 1e400]"},
        {"http_connect_timeout_s", "1e400"},
        {"http_timeout_s", "-1e400"},
        {"font_path", "1e400"},
        {"not_a_field", "1e400"},
        // Too long for a 64-bit integer, so it is read as a double, and too big for that too.
        {"http_timeout_s", "1" + std::string(400, '0')},
    };
    for (const Case& c : cases) {
        // Cut to 24 characters so the 401-digit value does not flood the trace.
        SCOPED_TRACE(std::string(c.field) + ": " + c.value.substr(0, 24));
        log.clear();
        Settings s;
        ASSERT_NO_THROW(s = load(std::string(R"({"ad_key": "KEY-9a9a", ")") + c.field +
                                 "\": " + c.value + R"(, "server_url": "http://x"})"));
        expect_defaults(s);
        ASSERT_EQ(log.error_count(), 1u);
        const std::string line = log.errors().front();
        EXPECT_NE(line.find(path().string()), std::string::npos) << line;
        // Searched for with its quotes, so that a longer word containing the name does not count
        // as a match.
        EXPECT_NE(line.find(std::string("\"") + c.field + "\""), std::string::npos) << line;
        // The message names the field but must not echo the value, which for a reward list would
        // start to show an id.
        EXPECT_EQ(line.find(c.value.substr(0, 10)), std::string::npos) << line;
        expect_no_secret_in_log();
    }
}

// A settings file is a few hundred bytes; past 1 MiB, or without an end (a link to /dev/zero),
// it is refused before it can fill memory.
TEST_F(SettingsTest, FileOverOneMebibyteIsRefusedWithDefaults) {
    // Ends inside an open string, which the padding fills and the generated tail closes.
    const std::string head = R"({"server_url": "http://x", "font_path": ")";
    for (const test::SizeCapCase& c : test::mebibyte_cap_cases(head)) {
        SCOPED_TRACE(c.name);
        // The symlink case cannot be created over an existing file, so the previous case's file
        // has to go first.
        std::filesystem::remove(path());
        log.clear();
        c.make(path());
        const Settings s = load_settings(path(), log, lookup());
        EXPECT_EQ(s.server_url, c.read ? "http://x" : "http://127.0.0.1:8700");
        ASSERT_EQ(log.error_count(), c.read ? 0u : 1u);
        // An accepted file logs no error, so there is no front() to inspect.
        if (c.read) continue;
        EXPECT_NE(log.errors().front().find(path().string()), std::string::npos);
        EXPECT_NE(log.errors().front().find("1 MiB"), std::string::npos);
    }
}

// A null counts as a field that was not given. The misspelt "sever_url" is logged so the typo can
// be found, but not as an error, and server_url keeps its default.
TEST_F(SettingsTest, NullKeepsTheDefaultAndUnknownFieldsAreOnlyMentioned) {
    Settings s = load(R"({"font_path": null, "sever_url": "http://typo"})");
    expect_defaults(s);
    EXPECT_EQ(log.error_count(), 0u);
    EXPECT_TRUE(log.contains("sever_url"));
}

// Secrets are described without their values: the key as set or empty, the reward ids by their
// number, here 2.
TEST_F(SettingsTest, DescribeShowsEverythingButTheSecrets) {
    const std::string text = describe(load(kFullFile));
    for (const char* secret : kSecrets) EXPECT_EQ(text.find(secret), std::string::npos) << text;
    for (const char* shown : {"http://game.example:9000", "http://log.example", "/fonts/game.ttf",
                              "ad_key = (set, hidden)", "ad_reward_ids = 2", "2.5", "20"}) {
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
    }
    // An empty key reads differently from a hidden one, so a missing key can be spotted in the
    // description.
    EXPECT_NE(describe(Settings{}).find("ad_key = (empty)"), std::string::npos);
}

}  // namespace
}  // namespace engine
