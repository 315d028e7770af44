// engine/core: the game's one shared random generator.
// Distributions are our own (not <random>'s), so a seed gives the same sequence on every
// compiler and platform: replays and bug reports depend on it.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x9E3779B97F4A7C15ull) { reseed(seed); }

    void reseed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }

    std::uint32_t next_u32();
    // Uniform integer in the half-open range [min, max); min when the range is empty.
    int range(int min, int max);
    // Uniform float in the closed range [min, max].
    float range(float min, float max);
    // Uniform float in [0, 1].
    float value();

private:
    std::uint64_t seed_ = 0;
    std::uint64_t s_[4] = {};
};

}  // namespace engine
