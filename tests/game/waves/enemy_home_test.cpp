// The night spawner: its schedule as data, its three spawners and its nights, watched on a
// spawner whose templates are bare stand-ins (nothing walks or fights), so whole nights run
// in a moment and every spawn is told apart by its template's name.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "game/content/battle_content.h"
#include "game/core/global_tool_box.h"
#include "game/screens/battle_fixture.h"
#include "game/waves/boss_enemy_home.h"
#include "game/waves/endless_enemy_home.h"
#include "game/waves/enemy_home.h"

namespace game {

// Starts single spawners on a live spawner, as its wave routines do.
struct EnemyHomeProbe {
    static void stream(EnemyHome& h, engine::TemplateRef t, float num, float time) {
        h.start(h.createEnemyByTime(t, num, time));
    }
    static void singles(EnemyHome& h, engine::TemplateRef t, int num, int time) {
        h.start(h.createEnemyRandom(t, num, time));
    }
    static void group(EnemyHome& h, engine::TemplateRef t, int num, int time) {
        h.start(h.createMultipleEnemyRandom(t, num, time));
    }
};

}  // namespace game

namespace {

using engine::TemplateRef;
using engine::Vec2;
using game::EnemyHome;
using game::EnemyHomeProbe;

class WavesTest : public test::BattleTest {
protected:
    // A bare template: an entity with a name, nothing else.
    TemplateRef stand_in(const std::string& name) { return world().create_template(name); }

    // A spawner of kind T whose every slot spawns a stand-in named "Probe" + kind; `dress`
    // fills in what the kind needs beyond the common slots, before it starts.
    template <class T = EnemyHome, class Dress>
    T& probe_spawner_of(Dress dress) {
        engine::World::BuildScope scope(world());
        auto& home = world().create("ProbeHome").add<T>();
        for (auto kind : game::kMeleeKinds) home.enemyTemplates.push_back(probe(kind));
        for (auto kind : game::kRangedKinds) home.shootEnemyTemplates.push_back(probe(kind));
        home.enemyBat = probe(game::kBatKind);
        home.enemySprites.assign(10, "enemy_0");
        dress(home);
        return home;
    }
    // A night spawner for night `night`.
    EnemyHome& probe_spawner(int night) {
        h->services.preferences.set_int("NightLevel", night);
        return probe_spawner_of([](EnemyHome&) {});
    }
    TemplateRef probe_of(std::string_view kind) { return probe(kind); }
    // Opens night `night` with the real spawner gone and a probe spawner in its place.
    EnemyHome& night_of_probes(int night) {
        open(night);
        quiet_waves();
        return probe_spawner(night);
    }
    std::vector<test::RunRecord> spawns(const std::string& kind) {
        return recorder.of("spawn", "Probe" + kind);
    }

private:
    TemplateRef probe(std::string_view kind) {
        const std::string name = "Probe" + std::string(kind);
        TemplateRef t = world().find_template(name);
        return t ? t : stand_in(name);
    }
};

TEST_F(WavesTest, ScheduleIsWellFormed) {
    std::set<std::string_view> names;
    for (const game::MeleeWave& w : EnemyHome::MeleeWaves()) {
        SCOPED_TRACE(std::string(w.routine));
        names.insert(w.routine);
        ASSERT_EQ(w.nums.size(), w.time.size());
        float total = 0;
        for (std::size_t i = 0; i < w.nums.size(); ++i) {
            total += w.time[i];
            // Only a routine's opening wait has no stream; every stream lasts 20 s.
            if (i > 0 || w.nums[i] > 0) {
                EXPECT_GT(w.nums[i], 0.0f);
                EXPECT_EQ(w.time[i], 20.0f);
            }
        }
        EXPECT_LE(total, 480.0f);
        for (int slot : w.slots) EXPECT_TRUE(slot >= 0 && slot < 6) << slot;
    }
    EXPECT_EQ(names.size(), 8u);
    // One magic-eye plan at most per night; none before the nights the schedule opens them.
    struct Plans {
        const char* name;
        const std::vector<game::RangedPlan>& plans;
        int first_night;
    };
    for (const Plans& p : {Plans{"MagicEye", EnemyHome::MagicEyePlans(), 3},
                           Plans{"MagicEye2", EnemyHome::MagicEye2Plans(), 6}}) {
        SCOPED_TRACE(p.name);
        for (int night = 0; night <= 40; ++night) {
            int matching = 0;
            for (const auto& plan : p.plans) {
                matching += night >= plan.first && (plan.last < 0 || night <= plan.last);
            }
            EXPECT_EQ(matching, night < p.first_night ? 0 : 1) << "night " << night;
        }
    }
}

struct StreamCase {
    float rate;
    int night;  // 0: multiplier 1.0; 14: 1.3
    std::size_t spawned;
};

TEST_F(WavesTest, TwentySecondStreamsSpawnTheScheduledCounts) {
    const StreamCase cases[] = {
        {1.0f, 0, 20},  {1.5f, 0, 31},  {2.0f, 0, 40},   {2.5f, 0, 51},   {3.0f, 0, 60},
        {3.5f, 0, 70},  {4.0f, 0, 80},  {4.5f, 0, 91},   {5.0f, 0, 100},  {7.0f, 0, 140},
        {8.0f, 0, 160}, {9.0f, 0, 181}, {10.0f, 0, 200}, {11.0f, 0, 220}, {0.0f, 0, 0},
        {1.0f, 14, 27}, {2.0f, 14, 53}, {5.0f, 14, 130}, {9.0f, 14, 234}, {11.0f, 14, 286},
    };
    open();
    quiet_waves();
    EnemyHome& dusk = probe_spawner(0);
    EnemyHome& late = probe_spawner(14);
    // All streams at once, each from its own stand-in.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const StreamCase& c = cases[i];
        EnemyHomeProbe::stream(c.night ? late : dusk, stand_in("Stream" + std::to_string(i)),
                               c.rate, 20.0f);
    }
    fast_forward(25.0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const StreamCase& c = cases[i];
        SCOPED_TRACE(testing::Message() << c.rate << " per second, night " << c.night);
        auto got = recorder.of("spawn", "Stream" + std::to_string(i));
        EXPECT_EQ(got.size(), c.spawned);
        // The first one interval after the start.
        if (!got.empty()) {
            const double r = c.rate * (c.night ? 1.3 : 1.0);
            EXPECT_NEAR(got.front().t, 1.0 / r, 0.021);
        }
    }
}

TEST_F(WavesTest, SinglesComeAtDistinctWholeSecondsAndGroupsAllAtOnce) {
    open();
    quiet_waves();
    EnemyHome& home = probe_spawner(0);
    const double t0 = world().game_time();
    EnemyHomeProbe::singles(home, stand_in("Few"), 3, 180);
    EnemyHomeProbe::singles(home, stand_in("Many"), 20, 10);  // more than seconds: one each
    EnemyHomeProbe::group(home, stand_in("Group"), 5, 60);
    fast_forward(181.0);

    struct Case {
        const char* kind;
        std::size_t count;
    };
    for (Case c : {Case{"Few", 3}, Case{"Many", 10}}) {
        SCOPED_TRACE(c.kind);
        auto got = recorder.of("spawn", c.kind);
        ASSERT_EQ(got.size(), c.count);
        std::set<long> seconds;
        for (const auto& s : got) {
            const double after = s.t - t0;
            // A zero wait still lets one step pass.
            EXPECT_NEAR(after, std::round(after), 0.021) << after;
            seconds.insert(std::lround(after));
        }
        EXPECT_EQ(seconds.size(), c.count);
        EXPECT_LT(*seconds.rbegin(), c.count == 3 ? 180 : 10);
    }
    auto group = recorder.of("spawn", "Group");
    ASSERT_EQ(group.size(), 5u);
    std::set<std::pair<float, float>> places;
    for (const auto& s : group) {
        EXPECT_EQ(s.t, group.front().t);
        places.insert({s.at.x, s.at.y});
    }
    EXPECT_EQ(places.size(), 5u);
    EXPECT_LT(group.front().t - t0, 60.0);
}

TEST_F(WavesTest, SpawnsLandOnTheRingAroundThePlayer) {
    open();
    quiet_waves();
    EnemyHome& home = probe_spawner(0);
    EnemyHomeProbe::stream(home, stand_in("Ring"), 10.0f, 40.0f);
    fast_forward(41.0);
    auto got = recorder.of("spawn", "Ring");
    ASSERT_GE(got.size(), 400u);
    int sides[4] = {};  // right, left, top, bottom
    for (const auto& s : got) {
        // The player stands at the origin all along.
        const Vec2 d = s.at;
        const float r = d.length();
        EXPECT_TRUE(r >= 5.0f - 1e-4f && r <= 15.66f) << d.x << ", " << d.y;
        EXPECT_TRUE(std::fabs(d.x) >= 11.0f || std::fabs(d.y) >= 5.0f) << d.x << ", " << d.y;
        sides[0] += d.x >= 11.0f;
        sides[1] += d.x <= -11.0f;
        sides[2] += d.y >= 5.0f;
        sides[3] += d.y <= -5.0f;
    }
    for (int n : sides) EXPECT_GT(n, 0);
}

TEST_F(WavesTest, NightZeroOpensWithPigsThenSpidersAndNothingElseComesEarly) {
    night_of_probes(0);
    fast_forward(480.0);
    ASSERT_FALSE(spawns("Pig").empty());
    ASSERT_FALSE(spawns("Spider").empty());
    EXPECT_NEAR(spawns("Pig").front().t, 1.0, 0.021);
    EXPECT_NEAR(spawns("Spider").front().t, 61.0, 0.021);
    EXPECT_NEAR(spawns("Snake").front().t, 120.0 + 1.0 / 1.5, 0.021);
    for (const char* kind : {"Bat", "MagicEye", "MagicEye2"}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(spawns(kind).empty());
    }
}

TEST_F(WavesTest, NightTwoFillsTheFifthMinuteWithBatsOnly) {
    night_of_probes(2);
    fast_forward(300.0);
    std::size_t bats = 0;
    for (const auto& r : recorder.of("spawn")) {
        if (r.t < 241.0 || r.t >= 300.0) continue;  // the bugs' last stream ends at 240
        EXPECT_EQ(r.kind, "ProbeBat") << "at " << r.t;
        bats += r.kind == "ProbeBat";
    }
    // 5, 6 and 7 a second for 20 s each, at night 2's multiplier of 1 + 2/14 x 0.3.
    const double m = 1.0 + 2.0 / 14.0 * 0.3;
    EXPECT_NEAR(static_cast<double>(bats), (5 + 6 + 7) * 20 * m * (59.0 / 60.0), 8.0);
}

TEST_F(WavesTest, NightThreeSendsThreeMagicEyesAfterTheFifthMinute) {
    night_of_probes(3);
    fast_forward(480.0);
    auto eyes = spawns("MagicEye");
    ASSERT_EQ(eyes.size(), 3u);
    for (const auto& e : eyes) EXPECT_TRUE(e.t >= 300.0 && e.t < 480.0) << e.t;
    EXPECT_TRUE(spawns("MagicEye2").empty());
    EXPECT_FALSE(spawns("Bat").empty());
}

struct SpriteCase {
    int night;
    int group;
};

class SpritePoolTest : public test::BattleTest, public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(SpritePoolTest, MeleeTemplatesWearTheNightsSpriteGroup) {
    open(GetParam().night);
    for (std::size_t i = 0; i < std::size(game::kMeleeKinds); ++i) {
        SCOPED_TRACE(std::string(game::kMeleeKinds[i]));
        auto& proto = world().prototype(world().find_template(game::kMeleeKinds[i]));
        EXPECT_EQ(proto.get<engine::SpriteRenderer>()->sprite(),
                  "enemy_" + std::to_string(GetParam().group + static_cast<int>(i)));
    }
}

INSTANTIATE_TEST_SUITE_P(Nights, SpritePoolTest,
                         ::testing::Values(SpriteCase{0, 0}, SpriteCase{2, 0}, SpriteCase{3, 1},
                                           SpriteCase{14, 4}, SpriteCase{20, 4}));

struct ScalingCase {
    int night;
    float hp;  // a pig's, as a factor of its authored value
    float speed;
};

class NightScalingTest : public test::BattleTest,
                         public ::testing::WithParamInterface<ScalingCase> {};

TEST_P(NightScalingTest, SpawnedEnemiesAreScaledToTheNight) {
    open(GetParam().night);
    fast_forward(1.2);
    auto pigs = recorder.of("spawn", "Pig");
    ASSERT_EQ(pigs.size(), GetParam().night >= 14 ? 1u : 1u);
    const Authored base = authored("Pig");
    EXPECT_NEAR(pigs[0].a, GetParam().hp * base.hp, 1e-3 * base.hp);
    EXPECT_NEAR(pigs[0].b, GetParam().speed * base.speed, 1e-4);
}

// x 1.2 per night in hit points, speed capped at x 1.3.
INSTANTIATE_TEST_SUITE_P(Nights, NightScalingTest,
                         ::testing::Values(ScalingCase{0, 1.0f, 1.0f},
                                           ScalingCase{14, 12.839f, 1.3f},
                                           ScalingCase{15, 15.407f, 1.3f}));

// --- the boss and endless stages ---------------------------------------------------------

// How many enemies a stream of the design's rule spawns: rate num x mult, the first one
// interval after `start`, then one an interval until the 32-bit sum of intervals reaches
// `time`; each at the first 20-ms step at or after its moment, none after `until`.
int stream_count(float num, float mult, float time, double start, double until) {
    if (num == 0.0f) return 0;
    const float delta = 1.0f / (num * mult);
    const engine::GameTicks step = engine::to_ticks(delta);
    const engine::GameTicks last = engine::to_ticks(until);
    engine::GameTicks at = engine::to_ticks(start) + step;
    float sum = 0.0f;
    int n = 0;
    while (true) {
        sum += delta;
        const engine::GameTicks due =
            (at + engine::kFixedStepTicks - 1) / engine::kFixedStepTicks * engine::kFixedStepTicks;
        if (due > last) return n;
        ++n;
        if (sum >= time) return n;
        at += step;
    }
}

// One melee table row of the design: the slots it streams, its rates and step durations, and
// the factor the stage puts on the rates.
struct Row {
    std::vector<std::string_view> kinds;
    std::vector<float> nums;
    std::vector<float> time;
    float factor = 1.0f;
};

std::map<std::string, int> melee_counts(const std::vector<Row>& rows, float mult, double until) {
    std::map<std::string, int> out;
    for (const Row& row : rows) {
        double at = 0.0;
        for (std::size_t i = 0; i < row.nums.size(); ++i) {
            for (auto kind : row.kinds)
                out[std::string(kind)] +=
                    stream_count(row.nums[i] * row.factor, mult, row.time[i], at, until);
            at += row.time[i];
        }
    }
    return out;
}

std::map<std::string, int> spawned_by_kind(const test::RunRecorder& recorder, double until) {
    std::map<std::string, int> out;
    for (const test::RunRecord& r : recorder.of("spawn")) {
        if (r.t <= until + 1e-9 && r.kind.rfind("Probe", 0) == 0) ++out[r.kind.substr(5)];
    }
    return out;
}

// Bats come in one 5-s burst in each minute m = 1..`minutes` of the run, starting at a whole
// second of that minute, at rate(m) x mult a second: every bat falls in such a window, and there
// are as many as the bursts hold (the ones that may run past `until` counted as they may).
template <class Rate>
void expect_bat_bursts(const std::vector<test::RunRecord>& bats, int minutes, Rate rate, float mult,
                       double until) {
    for (const auto& b : bats) {
        const int m = static_cast<int>(b.t / 60.0);
        const bool in_window =
            (m >= 1 && m <= minutes) || (m - 1 >= 1 && m - 1 <= minutes && b.t <= 60.0 * m + 6.0);
        EXPECT_TRUE(in_window) << "a bat at " << b.t;
    }
    int least = 0, most = 0;
    for (int m = 1; m <= minutes && 60.0 * m < until; ++m) {
        const int full = stream_count(static_cast<float>(rate(m)), mult, 5.0f, 0.0, 1e9);
        most += full;
        if (60.0 * m + 66.0 <= until) least += full;
    }
    EXPECT_GE(static_cast<int>(bats.size()), least);
    EXPECT_LE(static_cast<int>(bats.size()), most);
}

// The boss stage is the night spawner at night 5 with the TiTan and eighth-minute waves at
// half their rates, one boss at 360 s, the bats of the later nights, the magic eyes' row for
// nights 5 to 8 and no second magic eye.
TEST_F(WavesTest, TheBossStagePlaysNightFiveWithHalvedLateWavesAndOneBoss) {
    open(0);
    quiet_waves();
    auto& home = probe_spawner_of<game::BossEnemyHome>(
        [this](game::BossEnemyHome& b) { b.enemyBoss = probe_of("Boss"); });
    EXPECT_EQ(home.plan().nightLevel, 5);
    EXPECT_FLOAT_EQ(home.plan().streamMultiplier, 1.1071428f);
    fast_forward(480.0);

    const std::vector<Row> table = {
        {{"Pig"}, {1.0f, 1.5f, 2.0f, 1.0f}, {20, 20, 20, 20}},
        {{"Spider"}, {0, 1.0f, 2.5f, 3.0f, 1.5f}, {60, 20, 20, 20, 20}},
        {{"Snake"}, {0, 1.5f, 3.5f, 4.0f, 2.0f}, {120, 20, 20, 20, 20}},
        {{"Bug"}, {0, 2.0f, 4.5f, 5.0f}, {180, 20, 20, 20}},
        {{"Pig", "Spider", "Snake", "Bug"}, {0, 2.5f, 3.0f, 3.5f}, {240, 20, 20, 20}},
        {{"Wolf"}, {0, 7.0f, 8.0f, 9.0f, 4.0f}, {300, 20, 20, 20, 20}},
        {{"TiTan"}, {0, 5.0f, 10.0f, 11.0f}, {360, 20, 20, 20}, 0.5f},
        {{"Snake", "Bug", "Wolf", "TiTan"}, {0, 4.0f, 4.5f, 5.0f}, {420, 20, 20, 20}, 0.5f},
    };
    const std::map<std::string, int> expected = melee_counts(table, 1.1071428f, 480.0);
    const std::map<std::string, int> spawned = spawned_by_kind(recorder, 480.0);
    for (const auto& [kind, n] : expected) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(spawned.count(kind) ? spawned.at(kind) : 0, n);
    }
    // Ten waves of one single from 180 s, a group of two on every other one.
    EXPECT_EQ(spawned.count("MagicEye") ? spawned.at("MagicEye") : 0, 10 + 5 * 2);
    EXPECT_EQ(spawned.count("MagicEye2"), 0u);
    const auto bosses = recorder.of("spawn", "ProbeBoss");
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_NEAR(bosses[0].t, 360.0, 1e-9);
    // Bats: one 5-s burst in each of minutes 1 to 7, at 2, 3, 4, 5, 5, 5, 5 a second x 1.107.
    expect_bat_bursts(
        spawns("Bat"), 7, [](int m) { return std::min(m + 1, 5); }, 1.1071428f, 480.0);
}

// The endless stage: the three first melee kinds only, opening one a second each, then waves
// every 30 s rising 0.2 a second per wave to 8.2; bats every minute; magic eyes from 180 s and
// the second kind from 300 s, growing to their ceilings.
TEST_F(WavesTest, TheEndlessStageStreamsOnlyThreeMeleeKindsRisingToTheirCeilings) {
    open_screen(game::kEndlessScene);  // a clock that counts up: no daybreak pauses the run
    quiet_waves();
    probe_spawner_of<game::EndlessEnemyHome>([](game::EndlessEnemyHome&) {});
    constexpr double kRun = 1230.0;
    fast_forward(kRun);

    std::map<std::string, int> expected;
    const char* melee[] = {"Pig", "Spider", "Snake"};
    for (int s = 0; s < 3; ++s) {
        expected[melee[s]] = stream_count(1.0f, 1.0f, 60.0f - 20.0f * s, 20.0 * s, kRun);
        for (int i = 1; 30.0 + 30.0 * i < kRun; ++i) {
            const float rate = 1.0f + 0.2f * static_cast<float>(std::min(i, 36));
            expected[melee[s]] += stream_count(rate, 1.0f, 30.0f, 30.0 + 30.0 * i, kRun);
        }
    }
    const std::map<std::string, int> spawned = spawned_by_kind(recorder, kRun);
    for (const auto& [kind, n] : expected) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(spawned.count(kind) ? spawned.at(kind) : 0, n);
    }
    for (const char* none : {"Bug", "Wolf", "TiTan"}) EXPECT_EQ(spawned.count(none), 0u) << none;
    EXPECT_EQ(game::EndlessEnemyHome::WaveRate(36), game::EndlessEnemyHome::WaveRate(40));

    // Bats: a 5-s burst in every minute, at m / 3 + 1 a second up to 6, then 7.
    expect_bat_bursts(
        spawns("Bat"), 20, [](int m) { return m <= 15 ? m / 3 + 1 : 7; }, 1.0f, kRun);

    // Magic eyes, wave by wave: j / 3 + 1 singles and a group of j / 5 + 2 (j to 17); the
    // second kind j / 5 + 1 and j / 10 + 2 (j to 31). The last wave may end after the run.
    struct Eyes {
        const char* kind;
        double from;
        int single_step, group_step, ceiling;
    };
    for (const Eyes e : {Eyes{"MagicEye", 180, 3, 5, 17}, Eyes{"MagicEye2", 300, 5, 10, 31}}) {
        SCOPED_TRACE(e.kind);
        int full = 0, last = 0;
        for (int j = 0; e.from + 60.0 * j < kRun; ++j) {
            const int k = std::min(j, e.ceiling);
            const int wave = k / e.single_step + 1 + k / e.group_step + 2;
            (e.from + 60.0 * j + 60.0 <= kRun ? full : last) += wave;
        }
        const int n = spawned.count(e.kind) ? spawned.at(e.kind) : 0;
        EXPECT_GE(n, full);
        EXPECT_LE(n, full + last);
    }
}

}  // namespace
