/*
 * Turns event logs into figures in three steps: read_run_log folds one run's JSON lines into a
 * RunDigest, aggregate_night folds one night's digests into NightStats, and report_json lays both
 * out for report.json. Reading is lenient: a value that is missing, not a number or too large for
 * its integer type becomes the caller's fallback, and a line that cannot be used is counted and
 * skipped. Failed runs are counted but add nothing to the averages and rates, which cover finished
 * runs only. Weapon numbers index the per-weapon arrays directly, so they pass is_weapon first
 * when they come from a log.
 */
#include "report_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/utf8.h"

namespace sim {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// A value of the wrong type counts as missing: {"t": "5"} read with fallback 0 gives 0.
double num(const json& j, const char* key, double fallback) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

std::int64_t whole64(const json& j, const char* key, std::int64_t fallback) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return fallback;
    // An unsigned integer past 2^63 - 1 would wrap to a negative score.
    if (it->is_number_unsigned())
        return it->get<std::uint64_t>() <=
                       static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? static_cast<std::int64_t>(it->get<std::uint64_t>())
                   : fallback;
    // is_number_integer is also true for unsigned values, so those have to be handled before this.
    if (it->is_number_integer()) return it->get<std::int64_t>();
    // A fraction is cut off, not rounded: 12.9 gives 12. The limits below lie just inside 2^63,
    // about 9.22e18.
    const double d = it->get<double>();
    // Beyond the range (or not a number) the cast would be undefined.
    return d > -9.2e18 && d < 9.2e18 ? static_cast<std::int64_t>(d) : fallback;
}

// A log's number past int reads as absent, as whole64 does past 64 bits.
int whole(const json& j, const char* key, int fallback) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return fallback;
    // A double holds every int exactly, so one path serves all number types. The bounds are one
    // past int's range and exclusive: 2147483647.9 passes and is cut to 2147483647, while
    // 2147483648 gives the fallback.
    const double d = it->get<double>();
    return d > std::numeric_limits<int>::min() - 1.0 && d < std::numeric_limits<int>::max() + 1.0
               ? static_cast<int>(d)
               : fallback;
}

// A sum past T's range stops at its largest value: only the cast would be undefined.
template <typename T>
T saturated(double sum) {
    // For a 64-bit T this rounds up to 2^63, which no longer fits, so the test below must be
    // strictly less. A sum that is not a number fails that test too and gives the largest value.
    constexpr double top = static_cast<double>(std::numeric_limits<T>::max());
    if (!(sum < top)) return std::numeric_limits<T>::max();
    return sum > -top ? static_cast<T>(sum) : -std::numeric_limits<T>::max();
}

bool is_weapon(int no) {
    return no >= 0 && no < kReportWeapons;
}

// Rounds up so that a partial last bin is kept: 310 seconds in bins of 30 gives 11. The small
// subtraction keeps a quotient a hair above 10 from opening an eleventh bin. The result is at
// least 1, which bin_of relies on when it subtracts one.
std::size_t bin_count(double horizon, double width) {
    if (!(width > 0) || !(horizon > 0)) return 1;
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(horizon / width - 1e-9)));
}

// Times past the end fall into the last bin: with width 30 and 10 bins, 45 gives bin 1, and 300 or
// 900 gives bin 9. Zero, negative and not-a-number times go to bin 0.
std::size_t bin_of(double t, double width, std::size_t bins) {
    if (!(t > 0)) return 0;
    const double bin = t / width;
    if (!(bin >= 0)) return 0;
    // Compared before the cast, which past size_t would be undefined.
    return bin < static_cast<double>(bins - 1) ? static_cast<std::size_t>(bin) : bins - 1;
}

// Takes one list of per-run values for each time bin. Each list is copied because percentile needs
// it sorted.
Band make_band(const std::vector<std::vector<double>>& per_bin) {
    Band b;
    for (std::vector<double> v : per_bin) {
        std::sort(v.begin(), v.end());
        b.n.push_back(static_cast<int>(v.size()));
        if (v.empty()) {
            // Zeros keep the arrays the same length as the bins; n = 0 tells such a gap from a
            // real zero.
            for (auto* f : {&b.mean, &b.min, &b.max, &b.p10, &b.p90}) f->push_back(0);
            continue;
        }
        double sum = 0;
        for (double x : v) sum += x;
        b.mean.push_back(sum / static_cast<double>(v.size()));
        b.min.push_back(v.front());
        b.max.push_back(v.back());
        b.p10.push_back(percentile(v, 0.1));
        b.p90.push_back(percentile(v, 0.9));
    }
    return b;
}

Spread spread(const std::vector<double>& v) {
    Spread s;
    // An empty list has no smallest element to dereference, so the Spread is returned as
    // constructed.
    if (v.empty()) return s;
    s.min = *std::min_element(v.begin(), v.end());
    s.max = *std::max_element(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / static_cast<double>(v.size());
    return s;
}

template <typename T, std::size_t N>
ordered_json array_of(const std::array<T, N>& a) {
    ordered_json j = ordered_json::array();
    for (const T& x : a) j.push_back(x);
    return j;
}

ordered_json band_json(const Band& b, double width) {
    ordered_json j;
    j["bin_seconds"] = width;
    j["n"] = b.n;
    j["mean"] = b.mean;
    j["min"] = b.min;
    j["max"] = b.max;
    j["p10"] = b.p10;
    j["p90"] = b.p90;
    return j;
}

ordered_json spread_json(const Spread& s) {
    return ordered_json{{"mean", s.mean}, {"min", s.min}, {"max", s.max}};
}

// Fractions of the total: {30, 10} gives {0.75, 0.25}. With no damage all shares stay 0 instead of
// dividing by zero.
template <std::size_t N>
std::array<double, N> shares(const std::array<double, N>& damage) {
    double total = 0;
    for (double d : damage) total += d;
    std::array<double, N> out{};
    if (total > 0)
        for (std::size_t i = 0; i < N; ++i) out[i] = damage[i] / total;
    return out;
}

}  // namespace

// The last case leaves the switch for the final return, so any value yields a name. With no
// default, compilers can warn when a new enumerator is left out; the other name functions follow
// the same pattern.
const char* outcome_name(Outcome o) {
    switch (o) {
        case Outcome::Daybreak:
            return "daybreak";
        case Outcome::Died:
            return "died";
        case Outcome::TimeLimit:
            return "time limit";
        case Outcome::Failed:
            break;
    }
    return "failed";
}

// These words serve twice, as the --steer value child_args passes to a child and as text in
// report.json, so a change here affects both.
const char* steer_name(Steer s) {
    switch (s) {
        case Steer::Circle:
            return "circle";
        case Steer::Flee:
            return "flee";
        case Steer::Bot:
            return "bot";
        case Steer::Idle:
            break;
    }
    return "idle";
}

const char* pick_name(Pick p) {
    switch (p) {
        case Pick::Random:
            return "random";
        case Pick::Greedy:
            return "greedy";
        case Pick::First:
            break;
    }
    return "first";
}

// "never" appears only in report.json, since child_args leaves the flag out for that value.
const char* extra_name(Extra e) {
    switch (e) {
        case Extra::Free:
            return "free";
        case Extra::Ads:
            return "ads";
        case Extra::Never:
            break;
    }
    return "never";
}

// Makes one pass and adds to what `run` already holds, so it expects a digest with only night and
// seed filled in. Unknown events still move end_t forward. Whether the run died is judged after
// the loop from the last known hp.
void read_run_log(std::istream& in, RunDigest& run) {
    bool over = false;
    double over_t = 0;
    double last_hp = std::numeric_limits<double>::infinity();  // none told yet: alive
    double fatal_t = -1;
    double boss_hits = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r") continue;
        ++run.lines;
        // With these arguments a malformed line, such as one cut off midway, yields a discarded
        // value instead of throwing.
        const json j = json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            ++run.bad_lines;
            continue;
        }
        const auto ev_it = j.find("ev");
        if (ev_it == j.end() || !ev_it->is_string()) {
            ++run.bad_lines;
            continue;
        }
        const std::string& ev = ev_it->get_ref<const std::string&>();
        const double t = num(j, "t", 0);
        run.end_t = std::max(run.end_t, t);
        if (ev == "hit") {
            const int w = whole(j, "weapon", -1);
            if (is_weapon(w)) run.damage[static_cast<std::size_t>(w)] += num(j, "damage", 0);
            // Boss damage is summed even when the weapon number is out of range. It is used only
            // if the log has no gameover event.
            const auto target = j.find("target");
            if (target != j.end() && *target == "Boss") boss_hits += num(j, "damage", 0);
        } else if (ev == "sample") {
            RunSample s;
            s.t = t;
            s.hp = num(j, "hp", 0);
            s.hp_max = num(j, "hp_max", 0);
            s.enemies = whole(j, "enemies", 0);
            run.samples.push_back(s);
            last_hp = s.hp;
            run.level = std::max(run.level, whole(j, "level", 0));
            // Keeps the first moment: hp 0 at 41.2 and again in a sample at 42 gives a death at
            // 41.2.
            if (s.hp <= 0 && fatal_t < 0) fatal_t = t;
        } else if (ev == "hurt") {
            // A hurt event without a readable hp keeps the previous value, so a missing number is
            // not taken for a death.
            last_hp = num(j, "hp", last_hp);
            if (last_hp <= 0 && fatal_t < 0) fatal_t = t;
        } else if (ev == "kill") {
            ++run.kills;
        } else if (ev == "levelup") {
            run.level = std::max(run.level, whole(j, "level", 0));
        } else if (ev == "pick") {
            const int no = whole(j, "no", -1);
            if (is_weapon(no)) ++run.picks[static_cast<std::size_t>(no)];
        } else if (ev == "gameover") {
            // The event says that the run ended, not how; hp settles that below.
            over = true;
            over_t = t;
            run.mode = whole(j, "mode", 0);
            run.boss_damage = whole64(j, "boss_damage", 0);
            run.endless_minutes = whole(j, "endless_minutes", 0);
            run.score_final = true;
        }
    }
    // Without a gameover event the score is estimated from the log: an end at 150 seconds counts
    // as 2 full minutes. score_final stays false to mark it.
    if (!run.score_final) {
        run.boss_damage = saturated<std::int64_t>(boss_hits);
        run.endless_minutes = saturated<int>(run.end_t / 60.0);
    }
    // Health is tested first because a gameover event can follow a death as well as a win. Alive
    // with a gameover is Daybreak; alive without one is TimeLimit.
    if (last_hp <= 0) {
        run.outcome = Outcome::Died;
        // An event that brings hp to zero also sets fatal_t, so the fallbacks matter only when the
        // logged times are negative.
        run.death_t = fatal_t >= 0 ? fatal_t : (over ? over_t : run.end_t);
    } else {
        run.outcome = over ? Outcome::Daybreak : Outcome::TimeLimit;
        run.death_t = -1;
    }
}

double total_damage(const RunDigest& run) {
    double total = 0;
    for (double d : run.damage) total += d;
    return total;
}

// On a tie the lowest weapon number wins, as max_element returns the first maximum. With no damage
// the share is 0 and *weapon is -1; `weapon` may be null.
double top_share(const RunDigest& run, int* weapon) {
    const double total = total_damage(run);
    const auto it = std::max_element(run.damage.begin(), run.damage.end());
    if (weapon) *weapon = total > 0 ? static_cast<int>(it - run.damage.begin()) : -1;
    return total > 0 ? *it / total : 0;
}

// Needs a non-empty list in ascending order, since size() - 1 would wrap on an empty one.
// Interpolates between neighbours: for {10, 20, 30, 40} and q = 0.1, pos is 0.3 and the result is
// 10 + 10 * 0.3 = 13.
double percentile(const std::vector<double>& sorted, double q) {
    const double pos = q * static_cast<double>(sorted.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(pos));
    const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (pos - static_cast<double>(lo));
}

// Expects the runs of a single night and does not check their night field.
NightStats aggregate_night(int night, const std::vector<RunDigest>& runs, const Binning& bins) {
    NightStats n;
    n.night = night;
    n.runs = static_cast<int>(runs.size());
    n.deaths.assign(bin_count(bins.horizon, bins.death_bin), 0);
    const std::size_t time_bins = bin_count(bins.horizon, bins.time_bin);
    std::vector<std::vector<double>> enemies(time_bins), hp(time_bins);
    std::vector<double> levels, kills, boss_damage, minutes;
    for (const RunDigest& r : runs) {
        if (r.outcome == Outcome::Failed) {
            ++n.failed;
            continue;
        }
        ++n.finished;
        const bool win = r.outcome == Outcome::Daybreak;
        if (win) ++n.survived;
        if (r.outcome == Outcome::TimeLimit) ++n.time_limit;
        if (r.outcome == Outcome::Died) {
            ++n.died;
            // A death past the horizon is counted in the last bin, so the counts add up to `died`.
            ++n.deaths[bin_of(r.death_t, bins.death_bin, n.deaths.size())];
        }

        // Per run first, so a run with many samples in a bin still counts once.
        std::vector<double> e_sum(time_bins, 0), h_sum(time_bins, 0);
        // hp has its own counter because samples without a positive hp_max are left out of it but
        // still count for enemies.
        std::vector<int> e_n(time_bins, 0), h_n(time_bins, 0);
        for (const RunSample& s : r.samples) {
            // A sample exactly at the horizon belongs to the last bin. Later ones are dropped,
            // because bin_of would pile them into that bin.
            if (s.t >= bins.horizon + 1e-9) continue;
            const std::size_t b = bin_of(s.t, bins.time_bin, time_bins);
            e_sum[b] += s.enemies;
            ++e_n[b];
            if (s.hp_max > 0) {
                h_sum[b] += std::clamp(s.hp / s.hp_max, 0.0, 1.0);
                ++h_n[b];
            }
        }
        for (std::size_t b = 0; b < time_bins; ++b) {
            // Samples of 10 and 20 enemies in one bin become a single value of 15 for this run.
            if (e_n[b] > 0) enemies[b].push_back(e_sum[b] / e_n[b]);
            // A dead run counts as 0 hp in each bin that starts at or after its death, so the band
            // does not rise just because only survivors are left. With bins of 10 seconds and a
            // death at 25, the bin from 20 uses its samples and those from 30 on get 0. The
            // enemies band has no such filling.
            const double start = static_cast<double>(b) * bins.time_bin;
            if (r.outcome == Outcome::Died && start >= r.death_t)
                hp[b].push_back(0);
            else if (h_n[b] > 0)
                hp[b].push_back(h_sum[b] / h_n[b]);
        }

        // picks counts choices and runs_with counts runs: a weapon picked three times in one run
        // adds 3 and 1.
        for (int w = 0; w < kReportWeapons; ++w) {
            const auto i = static_cast<std::size_t>(w);
            n.damage_all[i] += r.damage[i];
            if (win) n.damage_wins[i] += r.damage[i];
            n.picks[i] += r.picks[i];
            if (r.picks[i] > 0) ++n.runs_with[i];
        }
        // A win without damage has no top weapon, so win_top_shares can be shorter than the number
        // of wins.
        if (win && total_damage(r) > 0) {
            const double share = top_share(r);
            n.win_top_shares.push_back(share);
            // The tolerance lets a share that equals the limit pass despite rounding.
            if (share <= kSpreadShare + 1e-12) ++n.wins_spread;
        }
        levels.push_back(r.level);
        kills.push_back(r.kills);
        boss_damage.push_back(static_cast<double>(r.boss_damage));
        minutes.push_back(r.endless_minutes);
    }
    // With 20 runs, 2 failed, 9 at daybreak and 3 at the time limit, survival_rate is 9 / 18 = 0.5
    // and alive_rate 12 / 18, about 0.67.
    if (n.finished > 0) {
        n.survival_rate = static_cast<double>(n.survived) / n.finished;
        n.alive_rate = static_cast<double>(n.survived + n.time_limit) / n.finished;
    }
    n.enemies = make_band(enemies);
    n.hp = make_band(hp);
    n.level = spread(levels);
    n.kills = spread(kills);
    n.boss_damage = spread(boss_damage);
    n.endless_minutes = spread(minutes);
    return n;
}

std::string weapon_label(const Report& report, int weapon) {
    const std::string no = "#" + std::to_string(weapon);
    if (!is_weapon(weapon)) return no;
    const std::string& name = report.weapon_names[static_cast<std::size_t>(weapon)];
    return name.empty() ? no : name + " (" + no + ")";
}

// Paths and stderr can hold any bytes, and the JSON writer by default throws on malformed UTF-8.
// Well-formed characters are copied byte for byte, and each malformed byte is replaced.
std::string valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const char32_t cp = engine::utf8::next(text, i);
        // A malformed byte decodes as U+FFFD one byte long; a real U+FFFD takes three.
        if (cp == engine::utf8::kReplacement && i - at == 1) {
            engine::utf8::append(out, cp);
        } else {
            out.append(text.substr(at, i - at));
        }
    }
    return out;
}

// ordered_json keeps keys in the order they are added, so the order of these statements is the
// order in the file.
ordered_json report_json(const Report& report) {
    const ReportOptions& o = report.options;
    ordered_json j;
    j["version"] = 1;
    ordered_json opt;
    opt["screen"] = valid_utf8(o.run.screen);
    opt["nights"] = o.nights;
    opt["seeds"] = o.seeds;
    opt["jobs"] = o.jobs;
    opt["seconds"] = o.run.seconds;
    opt["steer"] = steer_name(o.run.steer);
    opt["pick"] = pick_name(o.run.pick);
    opt["cultivation"] = o.run.cultivation;
    opt["reroll"] = extra_name(o.run.reroll);
    opt["pick_two"] = extra_name(o.run.pick_two);
    opt["suction"] = o.run.suction;
    opt["invulnerable"] = o.run.invulnerable;
    opt["content"] = valid_utf8(o.run.content_dir);
    opt["talents"] = valid_utf8(o.run.talents_path);
    j["options"] = opt;
    j["wall_seconds"] = report.wall_seconds;
    j["bins"] = {{"horizon", report.bins.horizon},
                 {"death_seconds", report.bins.death_bin},
                 {"time_seconds", report.bins.time_bin}};
    ordered_json weapons = ordered_json::array();
    for (int w = 0; w < kReportWeapons; ++w)
        weapons.push_back(
            {{"no", w}, {"name", valid_utf8(report.weapon_names[static_cast<std::size_t>(w)])}});
    j["weapons"] = weapons;

    ordered_json runs = ordered_json::array();
    for (const RunDigest& r : report.runs) {
        ordered_json run;
        run["night"] = r.night;
        run["seed"] = r.seed;
        run["outcome"] = outcome_name(r.outcome);
        // A failed run has only its failure text besides night, seed and outcome, so a reader must
        // check the outcome before using any figure.
        if (r.outcome == Outcome::Failed) {
            run["failure"] = valid_utf8(r.failure);
        } else {
            run["end_t"] = r.end_t;
            // A run that did not die gets null, so the internal -1 cannot be taken for a time.
            run["death_t"] = r.outcome == Outcome::Died ? ordered_json(r.death_t) : ordered_json();
            run["level"] = r.level;
            run["kills"] = r.kills;
            run["damage"] = array_of(r.damage);
            run["damage_total"] = total_damage(r);
            int top = -1;
            // Must come before `top` is stored, because the call fills it in.
            run["top_share"] = top_share(r, &top);
            run["top_weapon"] = top;
            run["picks"] = array_of(r.picks);
            run["lines"] = r.lines;
            run["bad_lines"] = r.bad_lines;
            run["mode"] = r.mode >= 0 ? ordered_json(r.mode) : ordered_json();
            run["boss_damage"] = r.boss_damage;
            run["endless_minutes"] = r.endless_minutes;
            run["score_final"] = r.score_final;
        }
        runs.push_back(run);
    }
    j["runs"] = runs;

    ordered_json nights = ordered_json::array();
    for (const NightStats& n : report.nights) {
        ordered_json x;
        x["night"] = n.night;
        x["runs"] = n.runs;
        x["finished"] = n.finished;
        x["failed"] = n.failed;
        x["survived"] = n.survived;
        x["died"] = n.died;
        x["time_limit"] = n.time_limit;
        x["survival_rate"] = n.survival_rate;
        x["alive_rate"] = n.alive_rate;
        x["deaths"] = {{"bin_seconds", report.bins.death_bin}, {"counts", n.deaths}};
        x["enemies"] = band_json(n.enemies, report.bins.time_bin);
        x["hp"] = band_json(n.hp, report.bins.time_bin);
        x["damage"] = {{"all", array_of(n.damage_all)}, {"wins", array_of(n.damage_wins)}};
        // Shares come from damage summed over the runs, so a run that dealt more weighs more; this
        // is not the mean of the runs' own shares.
        x["damage_share"] = {{"all", array_of(shares(n.damage_all))},
                             {"wins", array_of(shares(n.damage_wins))}};
        x["win_top_shares"] = n.win_top_shares;
        x["wins_spread"] = n.wins_spread;
        // The limit is written out so that wins_spread can be understood from the file alone.
        x["spread_share"] = kSpreadShare;
        x["level"] = spread_json(n.level);
        x["kills"] = spread_json(n.kills);
        x["boss_damage"] = spread_json(n.boss_damage);
        x["endless_minutes"] = spread_json(n.endless_minutes);
        x["picks"] = array_of(n.picks);
        x["runs_with"] = array_of(n.runs_with);
        nights.push_back(x);
    }
    j["nights"] = nights;
    return j;
}

}  // namespace sim
