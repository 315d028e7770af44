// apps/vantorel-sim: what the balance report reads from each run's event log and what it
// sums up per night; also the report.json form of it (docs/report.md).
//
// Purpose: turn JSON Lines event logs (docs/simulator.md) into per-run digests and per-night
// figures: survival, time of death, live enemies and hit points over time, damage share per
// weapon, level, kills and weapons picked.
// Dependencies: nlohmann-json (one line at a time; a log is never held whole).
// Limitations: a line that does not parse (a cut-off last line, say) is counted and skipped.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "report.h"

namespace sim {

inline constexpr int kReportWeapons = 12;
// In wins, a run counts as "spread" when no weapon dealt more than this share of its damage.
inline constexpr double kSpreadShare = 0.4;

// The last hit points a log tells of (the later of the last `sample` and the last `hurt`)
// decide: at 0 or below the run died, also when the log was cut off before its `gameover`;
// above 0 with a `gameover` it survived to daybreak; above 0 without one it reached its time
// limit.
enum class Outcome { Daybreak, Died, TimeLimit, Failed };
const char* outcome_name(Outcome o);  // "daybreak", "died", "time limit", "failed"

struct RunSample {
    double t = 0;
    double hp = 0;
    double hp_max = 0;
    int enemies = 0;
};

struct RunDigest {
    int night = 0;
    int seed = 0;
    Outcome outcome = Outcome::Failed;
    std::string failure;  // a failed run: how the child ended, and its stderr
    double end_t = 0;     // the last `t` of the log
    double death_t = -1;  // a death: the first `hurt` that left 0 hit points (else `gameover`)
    int level = 0;        // highest `levelup`/`sample` level
    int kills = 0;
    std::array<double, kReportWeapons> damage{};
    std::array<int, kReportWeapons> picks{};  // `pick` events per weapon
    std::vector<RunSample> samples;
    long lines = 0;     // lines read
    int bad_lines = 0;  // lines skipped because they did not parse
    // The stage's score. From the `gameover` when the log has one (score_final); otherwise
    // what the run had reached when it stopped: hits on the Boss summed, whole minutes of
    // end_t.
    int mode = -1;  // the gameover's; -1 without one
    std::int64_t boss_damage = 0;
    int endless_minutes = 0;
    bool score_final = false;
};

// Reads a whole log into `run` (night and seed stay as they are). Sets the outcome by the
// rule above; never Failed.
void read_run_log(std::istream& in, RunDigest& run);

double total_damage(const RunDigest& run);
// The share of the run's damage the strongest weapon dealt; 0 when nothing was hit.
double top_share(const RunDigest& run, int* weapon = nullptr);

struct Binning {
    double horizon = 480;   // seconds charted (the run length asked for)
    double death_bin = 30;  // time-of-death histogram
    double time_bin = 10;   // enemies and hit points over time
};

// One value per time bin across runs: the runs that have a value in that bin.
struct Band {
    std::vector<int> n;
    std::vector<double> mean, min, max, p10, p90;
};

struct Spread {
    double mean = 0, min = 0, max = 0;  // 0 when there are no runs
};

struct NightStats {
    int night = 0;
    int runs = 0;      // runs asked for
    int finished = 0;  // not failed
    int failed = 0;
    int survived = 0;
    int died = 0;
    int time_limit = 0;
    double survival_rate = 0;  // survived / finished; 0 when none finished
    double alive_rate = 0;     // (survived + time limit) / finished
    std::vector<int> deaths;   // per death bin
    Band enemies;              // sample.enemies; a run stops counting when it ends
    Band hp;                   // sample.hp / hp_max; a dead run counts 0 after its death
    std::array<double, kReportWeapons> damage_all{};
    std::array<double, kReportWeapons> damage_wins{};
    std::vector<double> win_top_shares;  // per winning run that hit anything
    int wins_spread = 0;                 // of those, top share <= kSpreadShare
    Spread level, kills;
    Spread boss_damage, endless_minutes;          // over finished runs, as RunDigest has them
    std::array<int, kReportWeapons> picks{};      // pick events
    std::array<int, kReportWeapons> runs_with{};  // runs that picked the weapon at least once
};

// `runs` are the runs of this night, failed ones included.
NightStats aggregate_night(int night, const std::vector<RunDigest>& runs, const Binning& bins);

// Linear between ranks; `sorted` ascending and not empty.
double percentile(const std::vector<double>& sorted, double q);

struct Report {
    ReportOptions options;
    Binning bins;
    std::array<std::string, kReportWeapons> weapon_names;  // "" when the content did not load
    std::vector<RunDigest> runs;                           // nights in order, seeds 1..N
    std::vector<NightStats> nights;
    double wall_seconds = 0;
};

// "名字 (#n)", or "#n" without a name.
std::string weapon_label(const Report& report, int weapon);

// Strings in it are valid UTF-8 whatever the report holds (see valid_utf8).
nlohmann::ordered_json report_json(const Report& report);

// The text with every byte that is not part of a well-formed UTF-8 character replaced by
// U+FFFD. Names and paths given on the command line and a child's stderr can be anything.
std::string valid_utf8(std::string_view text);

const char* steer_name(Steer s);
const char* pick_name(Pick p);
const char* extra_name(Extra e);  // "never", "free", "ads"

}  // namespace sim
