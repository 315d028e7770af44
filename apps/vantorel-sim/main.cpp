// vantorel-sim: runs a battle screen headless as fast as it can and prints what happened.
#include <cstdlib>
#include <iostream>
#include <string>

#include "simulation.h"

namespace {

void usage(std::ostream& out) {
    out << "usage: vantorel-sim [options]\n"
           "  --screen NAME          battle screen to run (default FirstScene)\n"
           "  --night N              play with NightLevel = N in a fresh store (default 0)\n"
           "  --seed K               random seed (default 1)\n"
           "  --seconds S            stop after S seconds of game time (default 480)\n"
           "  --steer idle|circle|flee   how the joystick moves (default idle)\n"
           "  --pick first|random    which level-up card to take (default first: leftmost)\n"
           "  --invulnerable         the player's hit points never fall\n"
           "  --events FILE          write every event as JSON Lines to FILE\n"
           "  --content DIR          content folder (default: this build's)\n";
}

bool whole(const std::string& text, long long& out, long long min) {
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' && out >= min;
}

}  // namespace

int main(int argc, char** argv) {
    sim::Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        } else if (arg == "--screen") {
            ok = value(o.screen);
        } else if (arg == "--night") {
            ok = value(v) && whole(v, n, 0) && n < 1000000;
            o.night = static_cast<int>(n);
        } else if (arg == "--seed") {
            ok = value(v) && whole(v, n, 0);
            o.seed = static_cast<std::uint64_t>(n);
        } else if (arg == "--seconds") {
            char* end = nullptr;
            ok = value(v);
            o.seconds = ok ? std::strtod(v.c_str(), &end) : 0;
            ok = ok && end && *end == '\0' && o.seconds > 0 && o.seconds < 1e7;
        } else if (arg == "--steer") {
            ok = value(v) && (v == "idle" || v == "circle" || v == "flee");
            o.steer = v == "circle" ? sim::Steer::Circle
                      : v == "flee" ? sim::Steer::Flee
                                    : sim::Steer::Idle;
        } else if (arg == "--pick") {
            ok = value(v) && (v == "first" || v == "random");
            o.pick = v == "random" ? sim::Pick::Random : sim::Pick::First;
        } else if (arg == "--invulnerable") {
            o.invulnerable = true;
        } else if (arg == "--events") {
            ok = value(o.events_path) && !o.events_path.empty();
        } else if (arg == "--content") {
            ok = value(o.content_dir);
        } else {
            ok = false;
        }
        if (!ok) {
            std::cerr << "vantorel-sim: bad argument '" << arg << "'\n";
            usage(std::cerr);
            return 2;
        }
    }
    sim::Summary summary;
    std::string error;
    if (!sim::run(o, summary, error)) {
        std::cerr << "vantorel-sim: " << error << "\n";
        return 2;
    }
    sim::print(summary, std::cout);
    return 0;
}
