// vantorel: the game. It opens on the boot screen, then the main menu; --screen opens any
// screen directly.
#include <cstdlib>
#include <iostream>
#include <string>

#include "battle_window.h"
#include "desktop_demo.h"
#include "headless_demo.h"
#include "panels.h"

namespace {

// Takes the stream as a parameter because the text has two uses: --help prints it to stdout and
// exits 0, a bad argument prints it to stderr and exits 2. The list is written by hand, so an
// option added to the chain in main shows up here only if it is typed in as well.
void usage(std::ostream& out) {
    out << "usage: vantorel [--screen NAME] [--night N] [window options]\n"
           "           start the game (the boot screen, then the main menu), or open the\n"
           "           screen NAME directly (BootScene, MainScene, FirstScene, BossScene,\n"
           "           EndlessScene); --night N plays night N (FirstScene unless --screen)\n"
           "       vantorel --demo [window options]   open the engine demo\n"
           "       vantorel --headless [--seconds S] [--seed K]\n"
           "       vantorel --list-screens   each screen and its panels, tab-separated, one\n"
           "                                 line each (built headless, no window)\n"
           "window options:\n"
           "  --renderer auto|software|opengl   SDL renderer (default auto)\n"
           "  --screenshot FILE --frames N      render N frames, save a PNG, exit\n"
           "  --show PANEL                      keep only that panel of the screen open (none:\n"
           "                                    close them all), for screenshots\n"
           "  --frames N                        exit after N frames\n"
           "  --drifters N                      drifting triggers in the demo (default 2000)\n"
           "  --texts N                         labels changing every frame (default 0)\n"
           "  --no-pace                         do not wait for the display between frames\n"
           "  --frame-times                     print frame time p50 and p99 on exit, with the\n"
           "                                    world sprites drawn per frame (and heap\n"
           "                                    allocations per frame in vantorel-bench)\n"
           "battle bench options (bench/sdl/run --battle):\n"
           "  --invulnerable                    the player's hit points never fall\n"
           "  --auto-cards                      take the leftmost card of every offer\n"
           "  --no-effects                      no damage numbers, kill bursts, shake, level-up\n"
           "                                    flourish, death beat or hit flashes\n"
           "  --skip S                          with --auto-cards: play S game seconds headless\n"
           "                                    before the first frame (a late crowd at once)\n"
           "  --seed K                          the game's random seed (default: the clock)\n"
           "  --fixed-delta                     every frame is 1/60 s of game, however long it\n"
           "                                    took: the same game in every run\n"
           "replays (docs/replay.md): every battle is recorded in <data dir>/replays, the\n"
           "last 20 kept\n"
           "  --events FILE                     write the battles' event log to FILE (as\n"
           "                                    vantorel-sim --events)\n"
           "  --replay-dir DIR                  record the replays in DIR instead\n"
           "  --replay FILE                     play the replay FILE in the window\n";
}

// Accepts a number only if strtod consumes the whole text: "1e3" gives 1000, while "12x" stops at
// the x and fails. `out` is overwritten even when the result is false, so callers must not use it
// then.
bool parse_number(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // Empty text needs its own test, because strtod then leaves `end` on the terminating zero,
    // just as after a full parse. The comparison turns away negative values and also NaN, which
    // compares false with everything.
    return end && *end == '\0' && !text.empty() && out >= 0;
}

}  // namespace

// Parses every argument first and picks the mode afterwards, so the order of options rarely
// matters and a repeated option keeps its last value. --help and --list-screens are the
// exceptions: they act as soon as they are reached. Exit status is 2 for bad usage, otherwise that
// of the mode that ran.
int main(int argc, char** argv) {
    bool headless = false;
    // These defaults serve the headless demo: 30 seconds with seed 1.
    double seconds = 30.0, seed = 1.0;
    demo::DesktopDemoOptions window;
    battle::BattleWindowOptions battle;
    bool open_demo = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves `i` onto the option's value, so the loop's own increment then steps past it. The
        // next word is taken whatever it looks like: "--screen --demo" sets the screen to "--demo"
        // and opens no demo. At the end of the line it returns false and leaves `i` and `out`
        // alone.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        auto number = [&](double& out) {
            std::string v;
            return value(v) && parse_number(v, out);
        };
        double n = 0;
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--list-screens") {
            // Returns at once, so arguments after this one are never looked at.
            return app::list_screens(std::cout, std::cerr) ? 0 : 2;
        } else if (arg == "--show") {
            ok = value(battle.show) && !battle.show.empty();
        } else if (arg == "--screen") {
            ok = value(battle.screen);
        } else if (arg == "--night") {
            // The round trip through int refuses fractions: 2.5 becomes 2, which differs from 2.5.
            // The assignment below runs even for a refused value, but the check after the chain
            // exits before the night is used.
            ok = number(n) && n == static_cast<int>(n);
            battle.night = static_cast<int>(n);
        } else if (arg == "--demo") {
            open_demo = true;
        } else if (arg == "--seconds") {
            ok = number(seconds);
        } else if (arg == "--seed") {
            ok = number(seed);
            // One option feeds two modes. Without --seed, battle.seed keeps the default from its
            // own options, not the 1 used by the headless demo.
            battle.seed = seed;
        } else if (arg == "--renderer") {
            // value() has to come first, since it fills the string that the comparisons then test.
            ok = value(window.renderer) &&
                 (window.renderer == "auto" || window.renderer == "software" ||
                  window.renderer == "opengl");
        } else if (arg == "--screenshot") {
            ok = value(window.screenshot);
        } else if (arg == "--frames") {
            // Fractions are cut off, so 2.9 means 2 frames, and 0.5 is refused rather than
            // becoming 0.
            ok = number(n) && n >= 1;
            window.frames = static_cast<long>(n);
        } else if (arg == "--drifters") {
            ok = number(n);
            window.drifters = static_cast<int>(n);
        } else if (arg == "--texts") {
            ok = number(n);
            window.changing_texts = static_cast<int>(n);
        } else if (arg == "--no-pace") {
            window.pace = false;
        } else if (arg == "--frame-times") {
            window.report_frame_times = true;
        } else if (arg == "--invulnerable") {
            battle.invulnerable = true;
        } else if (arg == "--auto-cards") {
            battle.auto_cards = true;
        } else if (arg == "--no-effects") {
            battle.effects_off = true;
        } else if (arg == "--fixed-delta") {
            battle.fixed_delta = true;
        } else if (arg == "--skip") {
            ok = number(battle.skip_seconds);
        } else if (arg == "--events") {
            ok = value(battle.events_path) && !battle.events_path.empty();
        } else if (arg == "--replay-dir") {
            ok = value(battle.replay_dir) && !battle.replay_dir.empty();
        } else if (arg == "--replay") {
            ok = value(battle.replay_path) && !battle.replay_path.empty();
        } else {
            ok = false;
        }
        if (!ok) {
            std::cerr << "vantorel: bad argument '" << arg << "'\n";
            usage(std::cerr);
            return 2;
        }
    }
    // --frames refuses anything below 1, so 0 here means the option was not given. The test waits
    // until the loop is over so that the two options may come in either order.
    if (!window.screenshot.empty() && window.frames == 0) {
        std::cerr << "vantorel: --screenshot needs --frames N\n";
        return 2;
    }
    // Headless wins over --demo and over the game, and reads nothing but the seconds and the seed,
    // whose fraction is dropped.
    if (headless) {
        demo::print(demo::run_headless_demo(seconds, static_cast<std::uint64_t>(seed)), std::cout);
        return 0;
    }
    if (!open_demo) {
        // The parser stores the options both windows share in `window`, as --demo may still follow
        // them. They are copied across once the mode is known, so a new shared option needs a line
        // here too, or the game will ignore it. Drifters and texts stay behind because they belong
        // to the demo.
        battle.renderer = window.renderer;
        battle.screenshot = window.screenshot;
        battle.frames = window.frames;
        battle.pace = window.pace;
        battle.report_frame_times = window.report_frame_times;
        return battle::run_battle_window(battle);
    }
    return demo::run_desktop_demo(window);
}
