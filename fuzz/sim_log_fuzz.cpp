// The balance report's reading of a run's event log (apps/vantorel-sim/report_data.h): the
// bytes as one run's log, summed into a night beside a copy of itself and a failed run, then
// written as report.json, as `vantorel-sim --report` does with every log. The page
// (report_html.cpp) is left out: it needs the simulator, and so all of the game, in the
// Clang build, and it shows only the figures report.json holds.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "apps/vantorel-sim/report_data.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream log(fuzz::text_of(data, size));
    sim::RunDigest run;
    sim::read_run_log(log, run);
    fuzz::require(run.outcome != sim::Outcome::Failed, "a read log is never a failed run");
    fuzz::require(run.bad_lines >= 0 && run.bad_lines <= run.lines, "bad lines are lines");
    if (run.outcome != sim::Outcome::Died)
        fuzz::require(run.death_t == -1, "only a death has a time of death");

    sim::Report report;
    sim::RunDigest failed;
    failed.failure = "killed by signal 9";
    report.runs = {run, run, failed};
    report.nights.push_back(sim::aggregate_night(0, report.runs, report.bins));
    const sim::NightStats& night = report.nights.back();
    fuzz::require(night.finished == 2 && night.failed == 1, "the failed run is left out");
    fuzz::require(night.enemies.n.size() == night.hp.n.size(), "both bands share the bins");

    // dump() throws on text that is not UTF-8: the report must have mended it already.
    const std::string json = sim::report_json(report).dump();
    fuzz::require(!json.empty(), "report.json is written");
    return 0;
}
