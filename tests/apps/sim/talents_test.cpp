// --talents: a talent file equipped as the game reads it at launch. The run with a talent on
// the first weapon taken must hit harder by exactly its bonus before anything else changes,
// and a file the game would refuse in any piece must fail the run, not play a different one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulation.h"

namespace sim {
namespace {

// Per process: ctest runs each test alone and the whole binary shuffled, at the same time.
std::string temp_path(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) /
            (std::to_string(::getpid()) + "-" + name))
        .string();
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<nlohmann::json> read_log(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    return events;
}

const nlohmann::json* first(const std::vector<nlohmann::json>& events, const std::string& ev,
                            int weapon = -1) {
    for (const auto& e : events) {
        if (e["ev"] != ev) continue;
        if (weapon >= 0 && e.value(ev == "pick" ? "no" : "weapon", -1) != weapon) continue;
        return &e;
    }
    return nullptr;
}

// Pieces for slots 0..slot-1 that change nothing, then `piece` for `slot`.
std::string talent_file(int slot, const std::string& piece) {
    std::string text;
    for (int i = 0; i < slot; ++i) text += "{}||";
    return text + piece + "||";
}

Options plain_run(const std::string& events) {
    Options o;
    o.seed = 5;
    o.seconds = 30;
    o.steer = Steer::Circle;
    o.invulnerable = true;
    o.events_path = events;
    return o;
}

TEST(SimTalents, AnEquippedTalentsDamageBonusShowsInItsWeaponsHits) {
    Options o = plain_run(temp_path("talents-plain.jsonl"));
    Summary plain;
    std::string error;
    ASSERT_TRUE(run(o, plain, error)) << error;
    EXPECT_TRUE(plain.talents.empty());
    const auto plain_log = read_log(o.events_path);
    const nlohmann::json* pick = first(plain_log, "pick");
    ASSERT_NE(pick, nullptr);
    const int weapon = (*pick)["no"];
    ASSERT_LT(weapon, 12) << "the opening offer is of weapons";
    const nlohmann::json* plain_hit = first(plain_log, "hit", weapon);
    ASSERT_NE(plain_hit, nullptr) << "weapon " << weapon << " never hit in 30 s";

    o.talents_path = temp_path("talents-double.txt");
    write(o.talents_path, talent_file(weapon, "{\"index\":" + std::to_string(weapon) +
                                                  ",\"level\":2,\"damageBonus\":2}"));
    o.events_path = temp_path("talents-double.jsonl");
    Summary with;
    ASSERT_TRUE(run(o, with, error)) << error;
    EXPECT_EQ(with.talents, (std::map<int, int>{{weapon, 2}}));
    const auto log = read_log(o.events_path);
    const nlohmann::json* talent = first(log, "talent");
    ASSERT_NE(talent, nullptr);
    EXPECT_EQ((*talent)["t"], 0.0);
    EXPECT_EQ((*talent)["weapon"], weapon);
    EXPECT_EQ((*talent)["damageBonus"], 2.0);
    const nlohmann::json* hit = first(log, "hit", weapon);
    ASSERT_NE(hit, nullptr);
    // Nothing has died yet at the first hit, so both runs are the same up to the blow itself.
    EXPECT_EQ((*hit)["t"], (*plain_hit)["t"]);
    EXPECT_EQ((*hit)["target"], (*plain_hit)["target"]);
    EXPECT_FLOAT_EQ((*hit)["damage"].get<float>(), 2.0f * (*plain_hit)["damage"].get<float>());
}

struct BadTalents {
    const char* name;
    std::string text;  // "" = no file at all
    const char* says;  // in the error, besides the path
};

void PrintTo(const BadTalents& b, std::ostream* os) {
    *os << b.name;
}

class SimBadTalents : public ::testing::TestWithParam<BadTalents> {};

TEST_P(SimBadTalents, FailTheRunNamingTheFileAndWhy) {
    const BadTalents& c = GetParam();
    Options o = plain_run("");
    o.talents_path = temp_path(std::string("bad-talents-") + c.name + ".txt");
    std::filesystem::remove(o.talents_path);
    if (!c.text.empty()) write(o.talents_path, c.text);
    Summary s;
    std::string error;
    EXPECT_FALSE(run(o, s, error));
    EXPECT_NE(error.find(o.talents_path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SimBadTalents,
    ::testing::Values(BadTalents{"missing", "", "cannot be read"},
                      BadTalents{"bad_grade", talent_file(3, R"({"level":7})"), "level 7"},
                      BadTalents{"not_json", talent_file(0, "{oops"), "piece 0"},
                      BadTalents{"wrong_slot", talent_file(1, R"({"index":4})"), "piece 1"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sim
