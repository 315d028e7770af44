/*
 * Runs a sweep and writes its report. run_report lays out one digest and one job per night and
 * seed in the same order, hands the jobs to run_children, and fills digest i when child i ends,
 * from its event log or, if it failed, from the end of its stderr. When all children are back, the
 * digests are aggregated night by night and written as report.json, then index.html. A run's log,
 * output and error files share a base path from run_name, built once for the job and again when
 * the result is read, so both places must agree.
 */
#include "report.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "game/content/battle_content.h"
#include "game/content/weapon_content.h"
#include "report_data.h"
#include "report_html.h"
#include "report_pool.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

// Rounds before splitting, so 59.6 seconds gives "1:00" and not "0:60". Minutes are not folded
// into hours: 3725 gives "62:05". Negative times show as "0:00".
std::string clock_text(double seconds) {
    const long s = std::lround(std::max(0.0, seconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

// Shortest text that reads back as the same value, so the child runs exactly as long.
std::string number_text(double v) {
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
    // r.ec is not looked at. to_chars writes no terminator; r.ptr marks the end.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The end of a child's stderr: enough to see why it failed. Only the end is read, and it is
// cut where a character begins, not inside one.
std::string tail_of(const std::string& path, std::size_t keep) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return "";
    // tellg gives -1 on failure, which would become a huge size once unsigned.
    const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
    const std::size_t from = size > keep ? size - keep : 0;
    in.seekg(static_cast<std::streamoff>(from));
    std::string text(keep, '\0');
    in.read(text.data(), static_cast<std::streamsize>(keep));
    // A file shorter than `keep` ends the read early, and gcount tells how much arrived: with keep
    // 4000, a 300-byte file gives 300 bytes, and a 10000-byte one is read from byte 6000.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (from > 0) {
        // UTF-8 continuation bytes are 10xxxxxx; a character has at most three of them.
        std::size_t start = 0;
        while (start < 3 && start < text.size() &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            ++start;
        text = "..." + text.substr(start);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Unique within a sweep only while no night is listed twice; run_report removes repeats before
// using it.
std::string run_name(int night, int seed) {
    return "night-" + std::to_string(night) + "-seed-" + std::to_string(seed);
}

bool write_file(const fs::path& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so an error such as a full disk may show only here. The stream
    // is tested after it for that reason.
    out.close();
    if (!out) {
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace

// Each flag and its value are separate elements. This list carries the sweep's options to the
// children, so a new field of Options has to be added here to reach them.
std::vector<std::string> child_args(const Options& run, const std::string& self, int night,
                                    int seed, const std::string& events) {
    std::vector<std::string> a{self,
                               "--screen",
                               run.screen,
                               "--night",
                               std::to_string(night),
                               "--seed",
                               std::to_string(seed),
                               "--seconds",
                               number_text(run.seconds),
                               "--steer",
                               steer_name(run.steer),
                               "--pick",
                               pick_name(run.pick),
                               "--cultivation",
                               std::to_string(run.cultivation)};
    // The extras only when pressed, so a plain sweep's children run as they always have.
    if (run.reroll != Extra::Never) {
        a.push_back("--reroll");
        a.push_back(extra_name(run.reroll));
    }
    if (run.pick_two != Extra::Never) {
        a.push_back("--pick-two");
        a.push_back(extra_name(run.pick_two));
    }
    if (run.suction) a.push_back("--suction");
    if (!run.content_dir.empty()) {
        a.push_back("--content");
        a.push_back(run.content_dir);
    }
    if (run.invulnerable) a.push_back("--invulnerable");
    if (!run.talents_path.empty()) {
        a.push_back("--talents");
        a.push_back(run.talents_path);
    }
    a.push_back("--events");
    a.push_back(events);
    return a;
}

std::string progress_text(int done, int total, double elapsed_seconds) {
    std::string s = "runs " + std::to_string(done) + "/" + std::to_string(total) + ", elapsed " +
                    clock_text(elapsed_seconds);
    // Assumes the remaining runs finish at the average pace so far: 2 of 10 done after 30 seconds
    // gives 30 / 2 * 8 = 120, shown as "2:00". The test on `done` also keeps the division from
    // zero.
    if (done > 0 && done < total)
        s += ", left ~" + clock_text(elapsed_seconds / done * (total - done));
    return s;
}

int run_report(const ReportOptions& options, const std::string& self, std::ostream& progress,
               std::string& error) {
    if (options.dir.empty() || options.nights.empty() || options.seeds < 1 || self.empty()) {
        error = "a report needs a folder, at least one night, at least one seed and the sim";
        return 2;
    }
    const fs::path dir(options.dir);
    const fs::path runs_dir = dir / "runs";
    std::error_code ec;
    // Creates the report folder too, as the parent of runs; folders that already exist are no
    // error.
    fs::create_directories(runs_dir, ec);
    if (ec) {
        error = runs_dir.string() + ": " + ec.message();
        return 2;
    }

    Report report;
    report.options = options;
    // A night named twice would have two children write the same files.
    std::vector<int>& nights = report.options.nights;
    // Keeps the first of each night and the order: {0, 3, 0, 7} becomes {0, 3, 7}. Only the
    // report's copy changes, so the code below must loop over `nights` and not options.nights.
    for (std::size_t i = 0; i < nights.size(); ++i)
        nights.erase(
            std::remove(nights.begin() + static_cast<long>(i) + 1, nights.end(), nights[i]),
            nights.end());
    report.bins.horizon = options.run.seconds;
    {
        const std::string content =
            options.run.content_dir.empty() ? game::default_content_dir() : options.run.content_dir;
        std::string why;
        // Names are a nicety: without them the sweep still runs, and weapon_label falls back to
        // the number.
        if (const auto weapons = game::load_weapon_content(content, why)) {
            for (int w = 0; w < kReportWeapons; ++w)
                if (const game::SwordDate* d = weapons->SwordIntro.at(w))
                    report.weapon_names[static_cast<std::size_t>(w)] = d->swordName;
        } else {
            progress << "weapon names unavailable (" << why << "); showing numbers\n";
        }
    }

    // jobs[i] and report.runs[i] describe the same run, which is how the callback finds its
    // digest. Both lists are complete before the first child starts, so no reference into them is
    // moved by growth.
    std::vector<ChildJob> jobs;
    for (int night : nights) {
        for (int seed = 1; seed <= options.seeds; ++seed) {
            RunDigest d;
            d.night = night;
            d.seed = seed;
            report.runs.push_back(d);
            const std::string base = (runs_dir / run_name(night, seed)).string();
            jobs.push_back({child_args(options.run, self, night, seed, base + ".jsonl"),
                            base + ".txt", base + ".err"});
        }
    }

    const bool rewrite = options.progress == ProgressStyle::Rewrite ||
                         (options.progress == ProgressStyle::Auto && isatty(STDERR_FILENO));
    const auto t0 = std::chrono::steady_clock::now();
    const int total = static_cast<int>(jobs.size());
    int done = 0;
    std::mutex progress_lock;
    run_children(jobs, options.jobs, [&](std::size_t i, const ChildResult& result) {
        RunDigest& d = report.runs[i];  // this slot is only ever touched by this call
        const std::string base = (runs_dir / run_name(d.night, d.seed)).string();
        // A child that did not end well is marked failed even if it left a log, so a partial log
        // never enters the figures.
        if (!result.ok()) {
            d.outcome = Outcome::Failed;
            d.failure = result.describe();
            const std::string err = tail_of(base + ".err", 4000);
            if (!err.empty()) d.failure += "\n" + err;
        } else if (std::ifstream log(base + ".jsonl", std::ios::binary); !log) {
            d.outcome = Outcome::Failed;
            d.failure = base + ".jsonl: no event log";
        } else {
            read_run_log(log, d);
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Counting and printing share one lock, so the counts appear in order and lines do not
        // mix. Reading the log stays outside it, as that is the slow part.
        std::lock_guard<std::mutex> hold(progress_lock);
        ++done;
        // The escape sequence clears the rest of the line, since the new text can be shorter than
        // the old: the last one has no estimate.
        progress << (rewrite ? "\r" : "") << progress_text(done, total, elapsed)
                 << (rewrite ? "\x1b[K" : "\n") << std::flush;
    });
    if (rewrite) progress << "\n";
    report.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    // Nights are distinct here, so each run is counted in exactly one NightStats.
    for (int night : nights) {
        std::vector<RunDigest> of_night;
        for (const RunDigest& d : report.runs)
            if (d.night == night) of_night.push_back(d);
        report.nights.push_back(aggregate_night(night, of_night, report.bins));
    }

    // report_json's strings are valid already; should one slip through, it is replaced rather
    // than throwing away a finished sweep.
    const std::string json_text =
        report_json(report).dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // A failed write returns 2 at once, ahead of the summary of failed runs. If only the page
    // fails, report.json is already in place.
    if (!write_file(dir / "report.json", json_text + "\n", error)) return 2;
    std::ostringstream page;
    write_report_html(report, page);
    if (!write_file(dir / "index.html", page.str(), error)) return 2;

    // Both files exist by now, so status 1 still leaves a full report. Line breaks inside a
    // failure are indented to keep its stderr under its own run.
    std::string failed;
    int failures = 0;
    for (const RunDigest& d : report.runs) {
        if (d.outcome != Outcome::Failed) continue;
        ++failures;
        failed += "\n  night " + std::to_string(d.night) + " seed " + std::to_string(d.seed) + ": ";
        for (char c : d.failure) failed += c == '\n' ? std::string("\n    ") : std::string(1, c);
    }
    if (failures > 0) {
        error = std::to_string(failures) + " of " + std::to_string(total) +
                " runs failed (the report holds the others):" + failed;
        return 1;
    }
    return 0;
}

}  // namespace sim
