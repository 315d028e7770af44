// vantorel-sim: runs a battle screen headless as fast as it can and prints what happened.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "report.h"
#include "simulation.h"

namespace {

// The stream is a parameter because requested help goes to standard output, while the help after a
// bad argument goes to standard error.
void usage(std::ostream& out) {
    out << "usage: vantorel-sim [options]\n"
           "  --screen NAME          battle screen to run (default FirstScene)\n"
           "  --night N              play with NightLevel = N (default 0, or with --data-dir\n"
           "                         the saved one)\n"
           "  --seed K               random seed (default 1)\n"
           "  --seconds S            stop after S seconds of game time (default 480)\n"
           "  --steer idle|circle|flee|bot   how the joystick moves (default idle)\n"
           "  --pick first|random|greedy     which level-up card to take (default first)\n"
           "  --reroll never|free|ads        press the offer's re-roll when the pool holds a\n"
           "                         better card than any on show: never, with free uses\n"
           "                         only, or also for the refill video (default never)\n"
           "  --pick-two never|free|ads      press pick-two when two cards are worth taking\n"
           "                         (default never)\n"
           "  --suction              press the endless stage's global suction when it shows\n"
           "                         (always a video)\n"
           "  --cultivation L        saved cultivation level of the fresh store (default 0)\n"
           "  --invulnerable         the player's hit points never fall\n"
           "  --talents FILE         equip the talents of FILE, a talent file as the game\n"
           "                         saves it (myTalentData.txt)\n"
           "  --events FILE          write every event as JSON Lines to FILE\n"
           "  --content DIR          content folder (default: this build's)\n"
           "  --data-dir DIR         read and write the game's saved files in DIR, as the\n"
           "                         desktop game keeps them, instead of a fresh store\n"
           "  --record FILE          write a replay of the run to FILE (docs/replay.md)\n"
           "  --frame-rate HZ        frames a second (default 50: one fixed step a frame)\n"
           "  --replay FILE          play the replay FILE instead: its screen, seed, saved\n"
           "                         progress and inputs (run options are not allowed)\n"
           "balance report (runs the sweep in parallel child processes):\n"
           "  --report DIR           write report.json and index.html to DIR\n"
           "  --nights LIST          comma-separated nights (default 0,3,7,14; 0 for the boss\n"
           "                         and endless stages, which do not read the saved night)\n"
           "  --seeds N              seeds 1..N for every night (default 20)\n"
           "  --jobs N               runs at once (default: one per core)\n"
           "  (a report steers with bot and picks greedy unless --steer/--pick say otherwise)\n";
}

// True only when the entire text is one decimal number of at least `min`: for "12x" strtoll stops
// at the x, so `*end` is not the terminator and the text is refused. `out` is written even on
// failure, so callers must check the result before relying on it. Upper limits are left to the
// callers.
bool whole(const std::string& text, long long& out, long long min) {
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' && out >= min;
}

// An unknown word returns false and leaves `out` as it was.
bool extra_rule(const std::string& text, sim::Extra& out) {
    if (text == "never")
        out = sim::Extra::Never;
    else if (text == "free")
        out = sim::Extra::Free;
    else if (text == "ads")
        out = sim::Extra::Ads;
    else
        return false;
    return true;
}

// "0,3,7,14": whole nights, at least one.
bool night_list(const std::string& text, std::vector<int>& out) {
    out.clear();
    std::size_t from = 0;
    // The `<=` lets an empty last piece be seen. "0,3" has size 3: the pieces start at 0 and 2,
    // then `from` becomes 4 and the loop ends. "0," has size 2: `from` reaches 2, the piece there
    // is empty, and whole() refuses it. An empty text fails the same way on the first pass.
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        long long n = 0;
        // The upper limit keeps the number well inside int before the cast below. On a refusal
        // `out` may already hold the earlier nights of the list.
        if (!whole(text.substr(from, comma - from), n, 0) || n >= 1000000) return false;
        out.push_back(static_cast<int>(n));
        from = comma + 1;
    }
    return !out.empty();
}

}  // namespace

// Works in three stages: read every argument, refuse combinations that cannot go together, then do
// either a report or a single run. The exit code is 0 for help or a finished run and 2 for bad
// arguments or a failed run; a report returns its own status.
int main(int argc, char** argv) {
    sim::Options o;
    sim::ReportOptions report;
    bool steer_given = false;
    bool pick_given = false;
    bool nights_given = false;
    bool run_options = false;  // any option a replay brings itself
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves the loop's `i` past it, so that a value is
        // not read as an option in its turn. With nothing left it returns false and leaves `out`
        // unchanged.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        bool ok = true;
        // Written as the list of options a replay tolerates, so a newly added option conflicts
        // with --replay unless it is named here. --report is not on the list and therefore counts
        // as a run option too.
        run_options = run_options || !(arg == "--events" || arg == "--content" ||
                                       arg == "--replay" || arg == "--help" || arg == "-h");
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        } else if (arg == "--screen") {
            ok = value(o.screen);
        } else if (arg == "--night") {
            // The checks run left to right, so `n` is still 0 when the value is missing. The cast
            // below happens even for a refused number, but the `!ok` exit after the chain keeps it
            // from being used.
            ok = value(v) && whole(v, n, 0) && n < 1000000;
            o.night = static_cast<int>(n);
        } else if (arg == "--seed") {
            ok = value(v) && whole(v, n, 0);
            o.seed = static_cast<std::uint64_t>(n);
        } else if (arg == "--seconds") {
            char* end = nullptr;
            ok = value(v);
            o.seconds = ok ? std::strtod(v.c_str(), &end) : 0;
            // An empty value converts to 0 with `end` on the terminator, so it is the `> 0` test
            // that refuses it. strtod also reads "nan" and "inf": comparisons with nan are false,
            // and inf fails the upper limit.
            ok = ok && end && *end == '\0' && o.seconds > 0 && o.seconds < 1e7;
        } else if (arg == "--steer") {
            ok = value(v) && (v == "idle" || v == "circle" || v == "flee" || v == "bot");
            // Idle is also where an unknown word lands, which is harmless because `ok` is already
            // false for it.
            o.steer = v == "circle" ? sim::Steer::Circle
                      : v == "flee" ? sim::Steer::Flee
                      : v == "bot"  ? sim::Steer::Bot
                                    : sim::Steer::Idle;
            // Remembered apart from the value, since an explicit "idle" looks the same as the
            // default and a report must tell them apart.
            steer_given = true;
        } else if (arg == "--pick") {
            ok = value(v) && (v == "first" || v == "random" || v == "greedy");
            o.pick = v == "random"   ? sim::Pick::Random
                     : v == "greedy" ? sim::Pick::Greedy
                                     : sim::Pick::First;
            pick_given = true;
        } else if (arg == "--reroll" || arg == "--pick-two") {
            // Both options take the same three words, so the reference picks the field and one
            // parse serves both.
            sim::Extra& rule = arg == "--reroll" ? o.reroll : o.pick_two;
            ok = value(v) && extra_rule(v, rule);
        } else if (arg == "--suction") {
            o.suction = true;
        } else if (arg == "--cultivation") {
            ok = value(v) && whole(v, n, 0) && n <= 1000;
            o.cultivation = static_cast<int>(n);
        } else if (arg == "--report") {
            // A non-empty folder name is what later switches the program from a single run to a
            // report, so an empty one is refused here.
            ok = value(report.dir) && !report.dir.empty();
        } else if (arg == "--nights") {
            ok = value(v) && night_list(v, report.nights);
            nights_given = true;
        } else if (arg == "--seeds") {
            ok = value(v) && whole(v, n, 1) && n <= 100000;
            report.seeds = static_cast<int>(n);
        } else if (arg == "--jobs") {
            ok = value(v) && whole(v, n, 1) && n <= 1024;
            report.jobs = static_cast<int>(n);
        } else if (arg == "--invulnerable") {
            o.invulnerable = true;
        } else if (arg == "--talents") {
            // Empty text means "none" in Options, so an empty value would silently drop the option
            // instead of using a file.
            ok = value(o.talents_path) && !o.talents_path.empty();
        } else if (arg == "--events") {
            ok = value(o.events_path) && !o.events_path.empty();
        } else if (arg == "--content") {
            // Empty is accepted here, unlike for the other paths: it selects the build's own
            // content folder, as leaving the option out does.
            ok = value(o.content_dir);
        } else if (arg == "--data-dir") {
            ok = value(o.data_dir) && !o.data_dir.empty();
        } else if (arg == "--frame-rate") {
            char* end = nullptr;
            ok = value(v);
            o.frame_rate = ok ? std::strtod(v.c_str(), &end) : 0;
            // Both ends are included, so a frame lasts between 1 ms (at 1000) and 1 s (at 1).
            ok = ok && end && *end == '\0' && o.frame_rate >= 1 && o.frame_rate <= 1000;
        } else if (arg == "--record") {
            ok = value(o.record_path) && !o.record_path.empty();
        } else if (arg == "--replay") {
            ok = value(o.replay_path) && !o.replay_path.empty();
        } else {
            ok = false;
        }
        // Shared exit for a missing value, a refused value and an unknown option. It stops at the
        // first one and names the option, not its value.
        if (!ok) {
            std::cerr << "vantorel-sim: bad argument '" << arg << "'\n";
            usage(std::cerr);
            return 2;
        }
    }
    std::string error;
    // Combinations are checked only after the loop, because the options may come in any order.
    if (!report.dir.empty() && !o.data_dir.empty()) {
        // The sweep's runs go in parallel: they cannot share one store.
        std::cerr << "vantorel-sim: --data-dir cannot be used with --report\n";
        return 2;
    }
    if (!o.replay_path.empty() && run_options) {
        std::cerr << "vantorel-sim: --replay takes only --events and --content: the replay "
                     "brings its own run\n";
        return 2;
    }
    if (!report.dir.empty()) {
        // These defaults replace only what was not given, so `--report DIR --steer idle` keeps
        // idle.
        if (!steer_given) o.steer = sim::Steer::Bot;
        if (!pick_given) o.pick = sim::Pick::Greedy;
        // The boss and endless stages do not read the saved night: one is enough.
        if (!nights_given && sim::mode_of(o.screen) != 0) report.nights = {0};
        // Copied only now, so that the sweep receives the defaults filled in above; a change to
        // `o` after this line would not reach it.
        report.run = o;
        const int status = sim::run_report(report, argv[0], std::cerr, error);
        if (status != 0) std::cerr << "vantorel-sim: " << error << "\n";
        return status;
    }
    sim::Summary summary;
    // The summary is printed only after a successful run. Errors go to standard error, so standard
    // output holds nothing but the summary.
    if (!sim::run(o, summary, error)) {
        std::cerr << "vantorel-sim: " << error << "\n";
        return 2;
    }
    sim::print(summary, std::cout);
    return 0;
}
