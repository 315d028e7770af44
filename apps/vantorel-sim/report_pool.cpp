/*
 * Runs child programs from a fixed set of threads and turns the way each one ended into a result.
 * run_children starts the threads, which share one counter of job indexes; each takes the next
 * index, has run_one start that child and wait for it, stores the result in the slot of the same
 * index and calls the callback. A failure to start or wait is kept as text in the result, and
 * describe later turns the result into one line.
 */
#include "report_pool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace sim {

namespace {

ChildResult run_one(const ChildJob& job) {
    ChildResult r;
    if (job.argv.empty()) {
        r.error = "no program given";
        return r;
    }
    // These pointers borrow the strings in job.argv, so the job must stay unchanged until the
    // spawn returns. The null entry ends the array, as the exec family requires.
    std::vector<char*> argv;
    argv.reserve(job.argv.size() + 1);
    for (const std::string& a : job.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto out = job.stdout_path.empty() ? std::string("/dev/null") : job.stdout_path;
    const auto err = job.stderr_path.empty() ? std::string("/dev/null") : job.stderr_path;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number and need not set errno, so the text is made from rc.
    if (rc != 0) {
        r.error = job.argv[0] + ": " + std::strerror(rc);
        return r;
    }
    r.started = true;
    int status = 0;
    pid_t got = 0;
    // A signal handled by this process can interrupt the wait while the child still runs; waiting
    // again keeps the child from being left unreaped.
    do {
        got = waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        r.error = std::string("waitpid: ") + std::strerror(errno);
        r.exit_code = -1;
        return r;
    }
    if (WIFEXITED(status)) {
        r.exit_code = WEXITSTATUS(status);
        // glibc's posix_spawnp reports a failed exec as exit status 127 of the child.
        if (r.exit_code == 127) r.error = job.argv[0] + ": could not be run (exit status 127)";
    } else if (WIFSIGNALED(status)) {
        r.signal = WTERMSIG(status);
    }
    return r;
}

}  // namespace

std::string ChildResult::describe() const {
    if (!started) return "could not start: " + error;
    // The signal is tested first because a killed child keeps exit_code at -1, which is no real
    // status. A child that did start can still carry error text: status 127 or a failed wait.
    if (signal != 0) {
        const char* name = strsignal(signal);
        return "killed by signal " + std::to_string(signal) + " (" + (name ? name : "?") + ")";
    }
    if (!error.empty()) return error;
    return "exit status " + std::to_string(exit_code);
}

std::vector<ChildResult> run_children(
    const std::vector<ChildJob>& jobs, int at_once,
    const std::function<void(std::size_t, const ChildResult&)>& done) {
    // All slots exist before any thread starts, so each thread writes to its own element without a
    // lock and the vector never moves.
    std::vector<ChildResult> results(jobs.size());
    if (jobs.empty()) return results;
    std::size_t workers = at_once > 0 ? static_cast<std::size_t>(at_once)
                                      : std::max(1u, std::thread::hardware_concurrency());
    // More threads than jobs would find nothing to do: 8 at once for 3 jobs gives 3 threads.
    workers = std::min(workers, jobs.size());
    // Each worker waits on its own child, so no other child of this process is ever reaped.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // next++ hands each index to one thread only. With 2 threads and 3 jobs, they take 0 and
        // 1, the first to finish takes 2, and later takes of 3 and 4 end the loops.
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            results[i] = run_one(jobs[i]);
            if (done) done(i, results[i]);
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (std::size_t w = 0; w < workers; ++w) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    return results;
}

}  // namespace sim
