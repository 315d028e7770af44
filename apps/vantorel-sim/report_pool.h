// apps/vantorel-sim: a small pool of child processes for the balance report.
//
// Purpose: start many runs of a program, a few at once, each with its own argument array (no
// shell ever sees them) and its output sent to files, and tell how each one ended.
// Dependencies: POSIX (posix_spawnp, waitpid), std::thread.
// Limitations: no time limit per child; a child that never ends holds its slot for good.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sim {

struct ChildJob {
    std::vector<std::string> argv;  // argv[0] is the program: a path, or a name found in PATH
    std::string stdout_path;        // "" = /dev/null; otherwise created or truncated
    std::string stderr_path;        // "" = /dev/null; otherwise created or truncated
};

struct ChildResult {
    bool started = false;
    int exit_code = -1;  // the exit status when the child ended by itself
    int signal = 0;      // the signal that ended it; 0 = none
    std::string error;   // why it could not be started
    bool ok() const { return started && signal == 0 && exit_code == 0; }
    // "exit status 3", "killed by signal 9 (Killed)", "could not start: ..."
    std::string describe() const;
};

// Runs every job, at most `at_once` at a time (0 = one per core). Stdin is /dev/null. `done`
// (may be empty) is called once per job as it ends, with its index; calls come from the
// pool's threads and may overlap, so it guards what it shares. Returns the results in job
// order once every child has ended.
std::vector<ChildResult> run_children(
    const std::vector<ChildJob>& jobs, int at_once,
    const std::function<void(std::size_t, const ChildResult&)>& done);

}  // namespace sim
