// apps/vantorel-sim: the balance report. Runs every (night, seed) pair of a sweep as a
// child process of the simulator itself, several at once, reads back each run's event log
// and writes report.json and index.html (inline SVG charts, no scripts, no network) to a
// folder, printing a progress line while it runs.
//
// Dependencies: report_pool.h (the children), report_data.h (logs to figures, report.json),
// report_html.h (the page), the weapon content for names. Layout of the folder and of
// report.json: docs/report.md.
// Limitations: a child that never ends stalls the report (no per-run time limit).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "simulation.h"

namespace sim {

// How the progress line is written: rewritten in place with '\r', or one line per finished
// run. Auto rewrites when stderr is a terminal (the progress stream is taken to be stderr).
enum class ProgressStyle { Auto, Rewrite, Lines };

struct ReportOptions {
    std::string dir;  // created if absent
    std::vector<int> nights{0, 3, 7, 14};
    int seeds = 20;  // seeds 1..seeds for every night
    int jobs = 0;    // child processes at once; 0 = one per core
    Options run;     // screen, seconds, steer, pick, cultivation, content...
    ProgressStyle progress = ProgressStyle::Auto;
};

// `self` is the path of this executable, started once per run. Returns the process exit
// status: 0 when every run finished and both files were written; 1 when some runs failed
// (the report still holds the others); 2 when the options are bad or the files cannot be
// written. The reason is on `error`.
int run_report(const ReportOptions& options, const std::string& self, std::ostream& progress,
               std::string& error);

// The argument array of one child: `self`, the run options as flags, --night, --seed and
// --events `events`.
std::vector<std::string> child_args(const Options& run, const std::string& self, int night,
                                    int seed, const std::string& events);

// "runs 3/8, elapsed 0:12, left ~0:20"; no estimate before the first run is done.
std::string progress_text(int done, int total, double elapsed_seconds);

}  // namespace sim
