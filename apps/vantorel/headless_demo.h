// apps/vantorel: the engine without a window (`vantorel --headless`, a quick check on a
// machine with no display): a steered player, enemies spawned by a timed routine that walk at
// it, and an orbiting blade that strikes them through begin-overlap events.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace demo {

struct DemoResult {
    double game_seconds = 0;
    double wall_seconds = 0;
    std::uint64_t frames = 0;
    int spawned = 0;
    int slain = 0;
    int hits_taken = 0;
    int live_enemies = 0;
};

DemoResult run_headless_demo(double seconds, std::uint64_t seed);
void print(const DemoResult& r, std::ostream& out);

}  // namespace demo
