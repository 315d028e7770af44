// The machine's own spread, as a reference for the step percentiles of the battle benches:
// the same amount of memory-bound work every "step" (scattered reads and writes over a
// buffer the size of a battle's entities), timed like a fixed step. Whatever p99 / p50 this
// shows is the machine's (scheduler, other guests, caches), not the game's.
// usage: bench_noise_floor [STEPS=1500] [PASSES=28]   (28 passes take about 2.4 ms here)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 1500;
    const int passes = argc > 2 ? std::atoi(argv[2]) : 28;
    if (steps < 2 || passes < 1) {
        std::fprintf(stderr, "usage: bench_noise_floor [STEPS] [PASSES]\n");
        return 2;
    }
    std::vector<unsigned> buffer(1u << 20, 1u);  // 4 MiB
    const std::size_t mask = buffer.size() - 1;
    unsigned sum = 0;
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(steps));
    for (int step = 0; step < steps; ++step) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int pass = 0; pass < passes; ++pass) {
            // A multiplicative hash scatters the touches as entity lookups are scattered.
            for (std::size_t i = 0; i < buffer.size(); i += 16)
                sum += buffer[(i * 2654435761u) & mask]++;
        }
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))];
    };
    std::printf(
        "constant work, %d steps: p50 %.3f ms, p99 %.3f ms, max %.3f ms (p99 / p50 %.2f)%s\n",
        steps, at(0.5), at(0.99), ms.back(), at(0.99) / at(0.5), sum == 1 ? " " : "");
    return 0;
}
