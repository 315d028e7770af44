// vantorel: the game. Until the desktop backend lands it runs the engine's headless demo.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "headless_demo.h"

namespace {

void usage(std::ostream& out) {
    out << "usage: vantorel [--seconds S] [--seed K]\n"
           "  runs the headless engine demo for S seconds of game time (default 30)\n";
}

bool parse_number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && end != text;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 30.0;
    double seed = 1.0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        }
        double* target = arg == "--seconds" ? &seconds : arg == "--seed" ? &seed : nullptr;
        if (!target || i + 1 >= argc || !parse_number(argv[i + 1], *target) || *target < 0) {
            std::cerr << "vantorel: bad argument '" << arg << "'\n";
            usage(std::cerr);
            return 2;
        }
        ++i;
    }
    demo::print(demo::run_headless_demo(seconds, static_cast<std::uint64_t>(seed)), std::cout);
    return 0;
}
