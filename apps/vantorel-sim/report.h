// apps/vantorel-sim: the balance report. Runs every (night, seed) pair of a sweep as a
// child process of the simulator itself, several at once, reads back each run's event log
// and writes report.json and index.html (inline SVG charts, no scripts, no network) to a
// folder, printing a progress line while it runs.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "simulation.h"

namespace sim {

struct ReportOptions {
    std::string dir;                  // created if absent
    std::vector<int> nights{0, 3, 7, 14};
    int seeds = 20;                   // seeds 1..seeds for every night
    int jobs = 0;                     // child processes at once; 0 = one per core
    Options run;                      // screen, seconds, steer, pick, cultivation, content...
};

// `self` is the path of this executable, started once per run. Returns the process exit
// status: 0 when every run finished and both files were written, otherwise non-zero with
// the reason on `error`.
int run_report(const ReportOptions& options, const std::string& self, std::ostream& progress,
               std::string& error);

}  // namespace sim
