// The balance report's reading of event logs, its per-night figures, report.json and the page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "report.h"
#include "report_data.h"
#include "report_html.h"

namespace sim {
namespace {

// Reads a log held in a string the way a real one is read. Night and seed are set by hand because
// the log lines do not carry them.
RunDigest digest(const std::string& log, int night = 0, int seed = 1) {
    RunDigest d;
    d.night = night;
    d.seed = seed;
    std::istringstream in(log);
    read_run_log(in, d);
    return d;
}

// hp_max is always 200, so an hp of 100 stands for half health in the band tests. The line ends
// with a newline, so samples can be joined directly into a log.
std::string sample(double t, double hp, int enemies, int level = 0) {
    std::ostringstream s;
    s << "{\"t\":" << t << ",\"ev\":\"sample\",\"hp\":" << hp
      << ",\"hp_max\":200,\"enemies\":" << enemies << ",\"level\":" << level << "}\n";
    return s.str();
}

// The target is always Pig, so these hits count as weapon damage but not as boss damage.
std::string hit(double t, int weapon, double damage) {
    std::ostringstream s;
    s << "{\"t\":" << t << ",\"ev\":\"hit\",\"weapon\":" << weapon << ",\"damage\":" << damage
      << ",\"target\":\"Pig\"}\n";
    return s.str();
}

// Opens a run with one pick of weapon 8; any log that starts with it therefore counts once in the
// pick figures for that weapon.
const std::string kOpen =
    "{\"t\":0.00,\"ev\":\"offer\",\"cards\":[8,6,4]}\n"
    "{\"t\":0.00,\"ev\":\"pick\",\"no\":8,\"level\":0}\n";

struct LogCase {
    const char* name;
    std::string log;
    Outcome outcome;
    // -1 when the run did not die.
    double death_t;
    int kills;
    int level;
    double damage_total;
    int bad_lines;
    int samples;
};

// The outcome follows from what the log holds: a blow that leaves 0 or fewer hit points means
// died, even when a gameover follows; a gameover without such a blow means daybreak; with neither,
// the run counts as stopped by its time limit.
TEST(ReportReadLog, OutcomeAndTallies) {
    const LogCase cases[] = {
        {"death: the first blow to 0 hit points",
         kOpen + sample(0, 200, 0) + hit(0.5, 8, 12) +
             "{\"t\":0.70,\"ev\":\"kill\",\"kind\":\"Pig\"}\n" + sample(1, 150, 3) +
             "{\"t\":1.50,\"ev\":\"hurt\",\"h\":40,\"hp\":0}\n" +
             "{\"t\":1.50,\"ev\":\"hurt\",\"h\":40,\"hp\":-40}\n" +
             "{\"t\":1.52,\"ev\":\"gameover\",\"mode\":0,\"reward\":3}\n",
         Outcome::Died, 1.5, 1, 0, 12, 0, 2},
        {"win: gameover with hit points left",
         kOpen + sample(0, 200, 0) + "{\"t\":2.00,\"ev\":\"levelup\",\"level\":3}\n" +
             sample(479, 20, 9, 2) + "{\"t\":479.50,\"ev\":\"hurt\",\"h\":5,\"hp\":15}\n" +
             "{\"t\":480.00,\"ev\":\"gameover\",\"mode\":0,\"reward\":40}\n",
         Outcome::Daybreak, -1, 0, 3, 0, 0, 2},
        {"time limit: no gameover", kOpen + sample(0, 200, 0) + sample(1, 200, 2),
         Outcome::TimeLimit, -1, 0, 0, 0, 0, 2},
        {"cut off at 0 hit points before the gameover",
         sample(0, 200, 0) + "{\"t\":3.25,\"ev\":\"hurt\",\"h\":250,\"hp\":0}\n", Outcome::Died,
         3.25, 0, 0, 0, 0, 1},
        {"truncated last line is skipped",
         sample(0, 200, 0) + hit(0.2, 3, 7.5) + "{\"t\":0.40,\"ev\":\"hit\",\"weap",
         Outcome::TimeLimit, -1, 0, 0, 7.5, 1, 1},
        {"junk, non-objects and unknown weapons are ignored",
         "not json\n[1,2]\n{\"t\":1}\n\n" + hit(0.1, 12, 99) + hit(0.1, -1, 99) +
             "{\"t\":0.2,\"ev\":\"hit\",\"weapon\":\"4\",\"damage\":9}\n" + hit(0.3, 11, 2),
         Outcome::TimeLimit, -1, 0, 0, 2, 3, 0},
        {"empty log", "", Outcome::TimeLimit, -1, 0, 0, 0, 0, 0},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunDigest d = digest(c.log);
        EXPECT_EQ(d.outcome, c.outcome);
        // In the first case a second blow at the same moment takes hp to -40, and the death time
        // stays that of the first blow, 1.5.
        EXPECT_DOUBLE_EQ(d.death_t, c.death_t);
        EXPECT_EQ(d.kills, c.kills);
        // In the win case the levelup to 3 is followed by a sample that says level 2, and 3 is
        // kept, so a later lower value does not pull the level down.
        EXPECT_EQ(d.level, c.level);
        // Of the junk case only the last hit counts, 2 damage by weapon 11. Weapons 12 and -1 lie
        // outside 0 to 11, and "4" is a string, not a number.
        EXPECT_DOUBLE_EQ(total_damage(d), c.damage_total);
        EXPECT_EQ(d.bad_lines, c.bad_lines);
        EXPECT_EQ(static_cast<int>(d.samples.size()), c.samples);
    }
}

TEST(ReportReadLog, PicksCountWeaponsOnlyAndTopShareNamesTheWeapon) {
    // Weapon 8 is picked twice, once by the opening lines, and weapon 0 once. Numbers 103 and 200
    // are not weapons and must not touch the tally.
    const RunDigest d = digest(kOpen + "{\"t\":5,\"ev\":\"pick\",\"no\":8,\"level\":1}\n" +
                               "{\"t\":6,\"ev\":\"pick\",\"no\":103,\"level\":0}\n" +
                               "{\"t\":7,\"ev\":\"pick\",\"no\":200,\"level\":0}\n" +
                               "{\"t\":8,\"ev\":\"pick\",\"no\":0,\"level\":0}\n" + hit(9, 8, 30) +
                               hit(9, 0, 10) + hit(10, 8, 10));
    EXPECT_EQ(d.picks[8], 2);
    EXPECT_EQ(d.picks[0], 1);
    // Summing the whole array shows that the out-of-range picks did not land in some other slot.
    int sum = 0;
    for (int p : d.picks) sum += p;
    EXPECT_EQ(sum, 3);
    int top = -1;
    // Weapon 8 did 30 + 10 of the 50 damage in all, hence 0.8.
    EXPECT_DOUBLE_EQ(top_share(d, &top), 0.8);
    EXPECT_EQ(top, 8);

    const RunDigest none = digest(kOpen);
    // top still holds 8 from the call above, so this also checks that a run without damage writes
    // -1 over it and gives a share of 0, with no division by zero.
    EXPECT_DOUBLE_EQ(top_share(none, &top), 0);
    EXPECT_EQ(top, -1);
}

// When a gameover line carries a score, that score is taken; otherwise the score is built from the
// events read so far and marked as not final.
TEST(ReportReadLog, StageScoresFromTheGameOverOrWhatTheRunReached) {
    struct Case {
        const char* name;
        std::string log;
        // -1 when the log has no gameover.
        int mode;
        std::int64_t boss_damage;
        int endless_minutes;
        bool final;
    };
    // The half point is there for rounding: two hits add up to exactly 201, while dropping or
    // rounding the fraction hit by hit would give 200 or 202.
    const std::string boss_hit =
        "{\"t\":9,\"ev\":\"hit\",\"weapon\":2,\"damage\":100.5,"
        "\"target\":\"Boss\"}\n";
    const Case cases[] = {
        {"boss stage over, beyond 32 bits",
         boss_hit + "{\"t\":480,\"ev\":\"gameover\",\"mode\":2,\"reward\":0,"
                    "\"boss_damage\":5000000000,\"endless_minutes\":0}\n",
         2, 5000000000, 0, true},
        {"endless death",
         sample(1229, 0, 80) + "{\"t\":1230,\"ev\":\"gameover\",\"mode\":1,\"reward\":0,"
                               "\"boss_damage\":0,\"endless_minutes\":20}\n",
         1, 0, 20, true},
        {"a night's game over from before the new fields",
         "{\"t\":480,\"ev\":\"gameover\",\"mode\":0,\"reward\":7}\n", 0, 0, 0, true},
        {"cut short: hits on the boss only, whole minutes",
         boss_hit + boss_hit + hit(10, 2, 50) + sample(185.4, 100, 3), -1, 201, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunDigest d = digest(c.log);
        EXPECT_EQ(d.mode, c.mode);
        // In the first case the gameover's 5000000000 replaces the 100.5 already tallied from the
        // hit; the two are not added. In the last case the 50 damage to a Pig is left out.
        EXPECT_EQ(d.boss_damage, c.boss_damage);
        // For the run that was cut short this comes from the last sample: 185.4 s is 3.09 minutes,
        // of which 3 are whole.
        EXPECT_EQ(d.endless_minutes, c.endless_minutes);
        EXPECT_EQ(d.score_final, c.final);
    }
}

// Logs are outside input: a number past the range of its field reads as absent, and a sum
// past its range stops at the largest value, never an undefined cast.
TEST(ReportReadLog, NumbersPastTheirRangeReadAsAbsentOrStopAtTheLargest) {
    struct Case {
        const char* name;
        std::string log;
        int enemies;  // of the first sample, when there is one
        // Tells two cases apart: -1 when there is no gameover at all, 0 when there is one whose
        // mode cannot be used.
        int mode;
        std::int64_t boss_damage;
        int endless_minutes;
    };
    // Two of these exceed even the range of a double and add up to infinity, so the limit has to
    // be applied before the sum is turned into an integer.
    const std::string boss_hit =
        "{\"t\":1,\"ev\":\"hit\",\"weapon\":1,\"damage\":1e308,\"target\":\"Boss\"}\n";
    const Case cases[] = {
        {"a sample's count past int",
         "{\"t\":1,\"ev\":\"sample\",\"hp\":1,\"hp_max\":1,\"enemies\":1e300}\n", 0, -1, 0, 0},
        {"a game over's mode and minutes past int",
         "{\"t\":1,\"ev\":\"gameover\",\"mode\":1e10,\"boss_damage\":1e30,"
         "\"endless_minutes\":-1e30}\n",
         0, 0, 0, 0},
        {"a game over's boss damage past 64 bits, as a JSON integer",
         "{\"t\":1,\"ev\":\"gameover\",\"mode\":1,\"boss_damage\":18446744073709551615}\n", 0, 1, 0,
         0},
        {"boss hits summed past 64 bits", boss_hit + boss_hit, 0, -1, INT64_MAX, 0},
        {"a cut-off run's minutes past int",
         "{\"t\":1e300,\"ev\":\"sample\",\"hp\":1,\"hp_max\":1,\"enemies\":2}\n", 2, -1, 0,
         INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunDigest d = digest(c.log);
        // The gameover and boss-hit cases have no samples, so their enemies value in the table is
        // not used.
        if (!d.samples.empty()) {
            EXPECT_EQ(d.samples[0].enemies, c.enemies);
        }
        EXPECT_EQ(d.mode, c.mode);
        EXPECT_EQ(d.boss_damage, c.boss_damage);
        EXPECT_EQ(d.endless_minutes, c.endless_minutes);
    }
    // A hit whose weapon number is past int counts for no weapon.
    EXPECT_EQ(total_damage(digest("{\"t\":1,\"ev\":\"hit\",\"weapon\":1e20,\"damage\":5}\n")), 0);
}

// The rank is q times (count - 1), and a rank between two values is interpolated: for {0, 10} and
// 0.1 the rank is 0.1 and the result 1. With one value every q gives that value, and q = 1 must
// give the last without reading past it.
TEST(ReportPercentile, InterpolatesBetweenRanks) {
    struct Case {
        // Must be in ascending order, as the ranks are positions in it.
        std::vector<double> sorted;
        double q, want;
    };
    const Case cases[] = {{{5}, 0.1, 5},
                          {{0, 10}, 0.1, 1},
                          {{0, 10}, 0.9, 9},
                          {{1, 2, 3, 4, 5}, 0.5, 3},
                          {{1, 2, 3, 4, 5}, 1.0, 5},
                          {{1, 2, 3, 4, 5}, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q);
        EXPECT_DOUBLE_EQ(percentile(c.sorted, c.q), c.want);
    }
}

// One night of four runs: a win, a death at 65 s, a run stopped by its time limit at 30 s and
// a child that failed. The horizon is 120 s: 4 death bins and 12 time bins.
class ReportNight : public ::testing::Test {
protected:
    // The horizon is set first because aggregate_night sizes its bins from it, and the runs must
    // all be in place before that call. The tests below rely on the exact numbers here, so a
    // change to one log shifts several expectations.
    void SetUp() override {
        bins.horizon = 120;
        std::string win = kOpen, died = kOpen, limit;
        // Hit points stay at 50 % and the enemy count rises by one every 10 s. The integer
        // division keeps it constant within a time bin: 10 in the first, 17 in the eighth.
        for (int t = 0; t < 120; ++t) win += sample(t, 100, 10 + t / 10, 4);
        win += hit(50, 8, 40) + hit(51, 2, 30) + hit(52, 5, 30);  // top share 0.4
        win += "{\"t\":120,\"ev\":\"gameover\",\"mode\":0,\"reward\":1}\n";
        // Loses 3 hit points a second, from 200 at the start to 5 in its last sample at 65 s.
        for (int t = 0; t <= 65; ++t) died += sample(t, 200 - 3 * t, 20, 2);
        // The hits are appended after the samples although their times are earlier; the damage
        // totals do not depend on the order of lines.
        died += hit(10, 8, 100) + "{\"t\":65.4,\"ev\":\"hurt\",\"h\":10,\"hp\":0}\n";
        died += "{\"t\":65.4,\"ev\":\"gameover\",\"mode\":0,\"reward\":0}\n";
        // Starts without the opening pick and has no gameover, so it adds nothing to the pick
        // counts and ends as a time-limit run.
        for (int t = 0; t <= 30; ++t) limit += sample(t, 200, 40, 1);
        limit += hit(3, 1, 50) + hit(4, 1, 50) + hit(5, 2, 1);
        runs = {digest(win, 3, 1), digest(died, 3, 2), digest(limit, 3, 3)};
        RunDigest failed;
        failed.night = 3;
        failed.seed = 4;
        // A failure text is what marks a run as failed; no log is read for it.
        failed.failure = "exit status 3";
        runs.push_back(failed);
        stats = aggregate_night(3, runs, bins);
    }
    Binning bins;
    std::vector<RunDigest> runs;
    NightStats stats;
};

// Rates are taken over the three finished runs, not all four, so a crashed child does not look
// like a lost night.
TEST_F(ReportNight, CountsOutcomesAndLeavesFailedRunsOut) {
    EXPECT_EQ(stats.runs, 4);
    EXPECT_EQ(stats.finished, 3);
    EXPECT_EQ(stats.failed, 1);
    EXPECT_EQ(stats.survived, 1);
    EXPECT_EQ(stats.died, 1);
    EXPECT_EQ(stats.time_limit, 1);
    EXPECT_DOUBLE_EQ(stats.survival_rate, 1.0 / 3);
    // The win and the run stopped by the time limit were both alive when they ended, hence 2 of 3.
    EXPECT_DOUBLE_EQ(stats.alive_rate, 2.0 / 3);
    // The death at 65.4 s falls in the third 30-second bin, 60 to 90 s.
    EXPECT_EQ(stats.deaths, (std::vector<int>{0, 0, 1, 0}));
    // The runs reached levels 4, 2 and 1.
    EXPECT_DOUBLE_EQ(stats.level.mean, 7.0 / 3);
    EXPECT_DOUBLE_EQ(stats.level.min, 1);
    EXPECT_DOUBLE_EQ(stats.level.max, 4);
    EXPECT_EQ(stats.picks[8], 2);
    EXPECT_EQ(stats.runs_with[8], 2);
    // The time-limit run did damage with weapon 1 but never picked it, so runs_with follows picks,
    // not damage.
    EXPECT_EQ(stats.runs_with[1], 0);
}

// A run enters a bin as one value, the mean of its samples there, so a run with more samples
// weighs no more than another. After a death the run leaves the enemy band but stays in the
// hit-point band as 0; otherwise average health would seem to rise as runs die.
TEST_F(ReportNight, BandsCountEachRunOnceAndDeadRunsAsZeroHitPoints) {
    // 120 s in bins of 10 s. Fatal, because the lines below index into these vectors.
    ASSERT_EQ(stats.hp.n.size(), 12u);
    ASSERT_EQ(stats.enemies.n.size(), 12u);
    // 0-10 s: all three; 30-40 s: the limited run has its last sample at 30.
    EXPECT_EQ(stats.enemies.n[0], 3);
    EXPECT_EQ(stats.enemies.n[3], 3);
    // From 40 s on the time-limit run has no samples and is not carried forward; only the win and
    // the later death remain.
    EXPECT_EQ(stats.enemies.n[4], 2);
    EXPECT_EQ(stats.enemies.n[7], 1);  // after the death only the win is left
    EXPECT_DOUBLE_EQ(stats.enemies.min[0], 10);
    EXPECT_DOUBLE_EQ(stats.enemies.max[0], 40);
    // The three runs bring 10, 20 and 40 enemies.
    EXPECT_DOUBLE_EQ(stats.enemies.mean[0], 70.0 / 3);
    // The dead run counts 0 from 70 s on, next to the win's 50 %.
    EXPECT_EQ(stats.hp.n[7], 2);
    EXPECT_DOUBLE_EQ(stats.hp.min[7], 0);
    EXPECT_DOUBLE_EQ(stats.hp.max[7], 0.5);
    EXPECT_DOUBLE_EQ(stats.hp.mean[7], 0.25);
    // Interpolated between the two values 0 and 0.5: rank 0.9 gives 0.45.
    EXPECT_DOUBLE_EQ(stats.hp.p90[7], 0.45);
    // 60-70 s holds the death: the dead run's samples there, hp 20..5 of 200.
    EXPECT_EQ(stats.hp.n[6], 2);
    // The samples at 60 to 65 s average to 62.5 s, so the run's value is (200 - 187.5) / 200 =
    // 0.0625. The tolerance allows for rounding in that average.
    EXPECT_NEAR(stats.hp.min[6], (200 - 3 * 62.5) / 200, 1e-12);
}

// The totals over all runs take in the death and the time-limit run: 40 + 100 for weapon 8, and
// 100 for weapon 1 from the time-limit run alone. The win figures hold only the one winning log.
TEST_F(ReportNight, DamageSharesAllRunsAndWinsApart) {
    EXPECT_DOUBLE_EQ(stats.damage_all[8], 140);
    EXPECT_DOUBLE_EQ(stats.damage_all[1], 100);
    EXPECT_DOUBLE_EQ(stats.damage_wins[8], 40);
    EXPECT_DOUBLE_EQ(stats.damage_wins[1], 0);
    ASSERT_EQ(stats.win_top_shares.size(), 1u);
    EXPECT_DOUBLE_EQ(stats.win_top_shares[0], 0.4);
    EXPECT_EQ(stats.wins_spread, 1);  // 40 % exactly is still spread
}

// With no finished run the rates have a denominator of 0 and must come out as 0, not NaN. The bins
// keep their full number, so code that draws or lists them needs no special case.
TEST(ReportNightEdges, OnlyFailedRunsGiveZeroRatesAndEmptyBands) {
    RunDigest failed;
    failed.failure = "killed by signal 9";
    Binning bins;
    const NightStats n = aggregate_night(7, {failed, failed}, bins);
    EXPECT_EQ(n.failed, 2);
    EXPECT_EQ(n.finished, 0);
    EXPECT_DOUBLE_EQ(n.survival_rate, 0);
    EXPECT_EQ(n.deaths.size(), 16u);  // 30 s over 480 s
    // The default 480 s in steps of 10 s.
    ASSERT_EQ(n.hp.n.size(), 48u);
    EXPECT_EQ(n.hp.n[0], 0);
}

// A 60-second horizon gives two death bins. 75 s would be index 2 and is moved back to 1, and
// 1e308 s has to be limited before it is converted to an index, since that conversion would be
// undefined. The blow at 0 s that leaves -2 hit points counts as a death in the first bin.
TEST(ReportNightEdges, DeathsPastTheHorizonLandInTheLastBin) {
    Binning bins;
    bins.horizon = 60;
    const RunDigest late = digest("{\"t\":75,\"ev\":\"hurt\",\"h\":1,\"hp\":0}\n");
    const RunDigest early = digest("{\"t\":0,\"ev\":\"hurt\",\"h\":1,\"hp\":-2}\n");
    // Far past any bin count a size_t holds.
    const RunDigest far = digest("{\"t\":1e308,\"ev\":\"hurt\",\"h\":1,\"hp\":0}\n");
    const NightStats n = aggregate_night(0, {late, early, far}, bins);
    EXPECT_EQ(n.deaths, (std::vector<int>{1, 2}));
}

// Builds a small finished report by hand, without child processes: night 0 has a win and a death,
// night 3 a win and a failed run. Tests change their own copy, so nothing carries over between
// them.
Report sample_report() {
    Report r;
    r.options.nights = {0, 3};
    r.options.seeds = 2;
    r.options.run.seconds = 120;
    // Set before the nights are aggregated below, as their bins are sized from it.
    r.bins.horizon = 120;
    for (auto& name : r.weapon_names) name = "青锋剑阵";
    // Holds every character that HTML needs escaped, so the page test can look for both the raw
    // and the escaped form.
    r.weapon_names[5] = "<剑&\"名'>";
    // Weapons 5 and 8 do 10 damage each, which gives every win a damage share of 0.5 for either.
    const std::string win = kOpen + sample(0, 200, 1) + hit(1, 5, 10) + hit(2, 8, 10) +
                            "{\"t\":120,\"ev\":\"gameover\",\"mode\":0,\"reward\":1}\n";
    // Ends without a gameover, so this run has no mode and its stage score is not final.
    const std::string died =
        kOpen + sample(0, 200, 1) + "{\"t\":20,\"ev\":\"hurt\",\"h\":1,\"hp\":0}\n";
    r.runs = {digest(win, 0, 1), digest(died, 0, 2), digest(win, 3, 1)};
    RunDigest failed;
    failed.night = 3;
    failed.seed = 2;
    failed.failure = "exit status 2\n<stderr> & \"quotes\"";
    r.runs.push_back(failed);
    // The nights are worked out from the runs as they are now; later changes to r.runs do not
    // reach these figures.
    r.nights = {aggregate_night(0, {r.runs[0], r.runs[1]}, r.bins),
                aggregate_night(3, {r.runs[2], r.runs[3]}, r.bins)};
    return r;
}

TEST(ReportJson, HoldsOptionsRunsAndNights) {
    const auto j = report_json(sample_report());
    EXPECT_EQ(j["options"]["nights"], (std::vector<int>{0, 3}));
    // Steering is not set in the sample, so this is the default.
    EXPECT_EQ(j["options"]["steer"], "idle");
    ASSERT_EQ(j["weapons"].size(), 12u);
    EXPECT_EQ(j["weapons"][5]["name"], "<剑&\"名'>");
    ASSERT_EQ(j["runs"].size(), 4u);
    EXPECT_EQ(j["runs"][0]["outcome"], "daybreak");
    // The digest holds -1 for a run that did not die; the JSON says null, so a reader cannot
    // mistake it for a time.
    EXPECT_TRUE(j["runs"][0]["death_t"].is_null());
    EXPECT_EQ(j["runs"][1]["outcome"], "died");
    EXPECT_DOUBLE_EQ(j["runs"][1]["death_t"].get<double>(), 20);
    EXPECT_EQ(j["runs"][3]["outcome"], "failed");
    // A failed run has no figures, so the key is left out altogether. j is const, and indexing a
    // missing key of a const object is not allowed, hence contains.
    EXPECT_FALSE(j["runs"][3].contains("damage"));
    ASSERT_EQ(j["nights"].size(), 2u);
    EXPECT_DOUBLE_EQ(j["nights"][0]["survival_rate"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(j["nights"][0]["damage_share"]["wins"][5].get<double>(), 0.5);
    EXPECT_EQ(j["nights"][1]["failed"], 1);
    // No NaN sneaks in as null: every band value is a number.
    for (const auto& night : j["nights"])
        for (const char* band : {"enemies", "hp"})
            for (const auto& v : night[band]["p90"]) EXPECT_TRUE(v.is_number());
}

// Tag balance of what the page writes: every element opened is closed in order, apart from
// the void elements HTML allows.
std::string unbalanced_tag(const std::string& html) {
    auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto is_alnum = [&](char c) { return is_alpha(c) || (c >= '0' && c <= '9'); };
    // The elements still open, innermost last. A closing tag must match the last one.
    std::vector<std::string> open;
    // The search resumes one character after the current '<', so skipping something that is no tag
    // cannot hide a tag behind it.
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        std::size_t i = at + 1;
        const bool closing = i < html.size() && html[i] == '/';
        if (closing) ++i;
        if (i >= html.size() || !is_alpha(html[i])) continue;  // <!DOCTYPE>, a bare '<'
        const std::size_t from = i;
        while (i < html.size() && is_alnum(html[i])) ++i;
        const std::string name = html.substr(from, i - from);
        // Whichever bracket comes first decides: a second '<' before any '>' means the first one
        // did not start a tag.
        const std::size_t end = html.find_first_of("<>", i);
        if (end == std::string::npos || html[end] != '>') continue;  // not a tag after all
        // meta and br are the only void elements known here. If the page starts to use another,
        // such as hr or img without a slash, add it, or it will be reported as never closed.
        if (html[end - 1] == '/' || name == "meta" || name == "br") continue;
        if (closing) {
            // Returns the first closing tag that does not fit: for <svg><g></svg> the innermost
            // open element is g, so the answer is </svg>.
            if (open.empty() || open.back() != name) return "</" + name + ">";
            open.pop_back();
        } else {
            open.push_back(name);
        }
    }
    // Empty means balanced; otherwise it names the innermost element left open.
    return open.empty() ? "" : "<" + open.back() + ">";
}

TEST(ReportHtml, TagsBalanceAndTextIsEscaped) {
    std::ostringstream out;
    write_report_html(sample_report(), out);
    const std::string html = out.str();
    EXPECT_EQ(unbalanced_tag(html), "");
    // The page must work as a single file: no scripts here, and below none of the attributes or
    // functions that would make a browser load something else.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    for (const char* fetch : {"src=", "href=", "<link", "url("})
        EXPECT_EQ(html.find(fetch), std::string::npos) << fetch;
    // The raw form of the weapon name must be nowhere in the page; the next line looks for the
    // escaped form, followed by the weapon's number.
    EXPECT_EQ(html.find("<剑"), std::string::npos);
    EXPECT_NE(html.find("&lt;剑&amp;&quot;名&#39;&gt; (#5)"), std::string::npos);
    EXPECT_NE(html.find("&lt;stderr&gt; &amp; &quot;quotes&quot;"), std::string::npos);
    EXPECT_NE(html.find("青锋剑阵 (#0)"), std::string::npos);
    // Five charts, each with a table under it.
    std::size_t svgs = 0;
    for (std::size_t at = html.find("<svg"); at != std::string::npos;
         at = html.find("<svg", at + 1))
        ++svgs;
    EXPECT_EQ(svgs, 5u);
}

// The boss and endless stages add their score per seed, next to the night charts.
TEST(ReportHtml, StageScoreChartPerSeedByScreen) {
    struct Case {
        const char* screen;
        const char* heading;  // "" for none
        const char* cell;     // a value the table under it shows
    };
    const Case cases[] = {{"FirstScene", "", ""},
                          {"BossScene", "Boss damage per seed", "<td>5000000000</td>"},
                          {"EndlessScene", "Minutes survived per seed", "<td>20</td>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Report r = sample_report();
        r.options.run.screen = c.screen;
        // More than 32 bits can hold. The night figures were worked out before this change, so the
        // expected cell can only come from the run itself.
        r.runs[0].boss_damage = 5000000000;
        r.runs[0].endless_minutes = 20;
        r.runs[1].score_final = false;
        std::ostringstream out;
        write_report_html(r, out);
        const std::string html = out.str();
        EXPECT_EQ(unbalanced_tag(html), "");
        std::size_t svgs = 0;
        for (std::size_t at = html.find("<svg"); at != std::string::npos;
             at = html.find("<svg", at + 1))
            ++svgs;
        // An empty heading marks a screen without a stage score; it keeps the five common charts,
        // the others get a sixth.
        const bool stage = *c.heading != '\0';
        EXPECT_EQ(svgs, stage ? 6u : 5u);
        // Each heading must be present exactly when it belongs to this screen, so the boss page
        // must not show minutes, the endless page must not show damage, and the plain night shows
        // neither.
        for (const char* h : {"Boss damage per seed", "Minutes survived per seed"})
            EXPECT_EQ(html.find(h) != std::string::npos, std::string(h) == c.heading) << h;
        if (!stage) continue;
        EXPECT_NE(html.find(c.cell), std::string::npos);
        // The run the time limit stopped is told apart; the failed one is a gap.
        EXPECT_NE(html.find(" (cut short)</td>"), std::string::npos);
    }
    // A new sample without the changes made in the loop: run 0 has a gameover with mode 0, while
    // run 1 has none, which the digest holds as -1 and the JSON writes as null.
    const auto j = report_json(sample_report());
    EXPECT_TRUE(j["runs"][0]["score_final"].get<bool>());
    EXPECT_EQ(j["runs"][0]["mode"], 0);
    EXPECT_TRUE(j["runs"][1]["mode"].is_null());
    EXPECT_TRUE(j["nights"][0]["boss_damage"].contains("max"));
}

// The page tests rely on unbalanced_tag returning an empty string, which a checker that saw
// nothing would do as well; these cases show that it finds both kinds of error and accepts a
// self-closing element.
TEST(ReportHtml, CheckerSeesUnbalancedTags) {
    EXPECT_EQ(unbalanced_tag("<svg><g></svg>"), "</svg>");
    EXPECT_EQ(unbalanced_tag("<p><b>x</b>"), "<p>");
    EXPECT_EQ(unbalanced_tag("<svg><rect x=\"1\"/></svg>"), "");
}

TEST(ReportHtml, EscapeTable) {
    // Quotes are escaped too, so the result can be used inside an attribute. In the last row the
    // two bytes of an unfinished character are replaced one by one, which gives two U+FFFD.
    const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                         {"plain 名字", "plain 名字"},
                                                         {"<&\">", "&lt;&amp;&quot;&gt;"},
                                                         {"it's", "it&#39;s"},
                                                         {"bad \xff <", "bad \uFFFD &lt;"},
                                                         {"cut \xe5\x90", "cut \uFFFD\uFFFD"}};
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(html_escape(in), want);
    }
}

// Compares whole argument lists, so the order is checked as well as the content. Night, seed and
// the event file are given per call, as they differ from child to child, while the rest comes from
// the shared options.
TEST(ReportChild, ArgumentsCarryTheRunOptions) {
    Options o;
    o.seconds = 120;
    o.steer = Steer::Circle;
    o.pick = Pick::Random;
    o.cultivation = 4;
    const std::vector<std::string> plain = child_args(o, "/x/sim", 7, 3, "/r/e.jsonl");
    EXPECT_EQ(plain, (std::vector<std::string>{"/x/sim", "--screen", "FirstScene", "--night", "7",
                                               "--seed", "3", "--seconds", "120", "--steer",
                                               "circle", "--pick", "random", "--cultivation", "4",
                                               "--events", "/r/e.jsonl"}));
    // Seconds are written without needless digits: 120 above, 2.5 here.
    o.seconds = 2.5;
    o.invulnerable = true;
    // A path with a space stays one argument, with no quoting added.
    o.content_dir = "/c d";
    o.steer = Steer::Bot;
    o.pick = Pick::Greedy;
    const std::vector<std::string> full = child_args(o, "sim", 0, 1, "e");
    // Skips the program and the three pairs for screen, night and seed, which take 7 entries.
    const std::vector<std::string> tail(full.begin() + 7, full.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"--seconds", "2.5", "--steer", "bot", "--pick",
                                              "greedy", "--cultivation", "4", "--content", "/c d",
                                              "--invulnerable", "--events", "e"}));
    // The extras go along only when pressed.
    o.reroll = Extra::Ads;
    o.pick_two = Extra::Free;
    o.suction = true;
    o.screen = "EndlessScene";
    const std::vector<std::string> extras = child_args(o, "sim", 0, 1, "e");
    EXPECT_EQ(extras[2], "EndlessScene");
    // Skips those 7 entries and the four pairs for seconds, steer, pick and cultivation, 15 in
    // all. A new flag placed before the extras would move this offset.
    const std::vector<std::string> after(extras.begin() + 15, extras.end());
    EXPECT_EQ(after,
              (std::vector<std::string>{"--reroll", "ads", "--pick-two", "free", "--suction",
                                        "--content", "/c d", "--invulnerable", "--events", "e"}));
}

// The time left assumes that the remaining runs take as long as those done: 2 runs in 30 s leave 6
// runs, or 90 s. It is left out while nothing is done, when there is no pace to divide by, and
// once everything is done. Fractions of a second are dropped, so 125.4 s reads 2:05.
TEST(ReportProgress, TextTable) {
    struct Case {
        int done, total;
        double elapsed;
        const char* want;
    };
    const Case cases[] = {{0, 8, 0, "runs 0/8, elapsed 0:00"},
                          {2, 8, 30, "runs 2/8, elapsed 0:30, left ~1:30"},
                          {8, 8, 125.4, "runs 8/8, elapsed 2:05"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(progress_text(c.done, c.total, c.elapsed), c.want);
    }
}

}  // namespace
}  // namespace sim
