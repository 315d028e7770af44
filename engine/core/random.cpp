#include "engine/core/random.h"

namespace engine {
namespace {

std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::reseed(std::uint64_t seed) {
    seed_ = seed;
    std::uint64_t x = seed;
    for (auto& s : s_) s = splitmix64(x);
}

// xoshiro256**: fast, small state, good statistics.
std::uint32_t Random::next_u32() {
    std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return static_cast<std::uint32_t>(result >> 32);
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Multiply-shift maps 32 random bits onto the span without modulo bias worth noticing.
    auto r = (static_cast<std::uint64_t>(next_u32()) * span) >> 32;
    return static_cast<int>(min + static_cast<std::int64_t>(r));
}

float Random::value() {
    // 24 bits over [0, 2^24] inclusive, so both ends are reachable.
    std::uint32_t r = next_u32() % ((1u << 24) + 1u);
    return static_cast<float>(r) / static_cast<float>(1u << 24);
}

float Random::range(float min, float max) {
    float v = min + (max - min) * value();
    return v > max ? max : v;
}

}  // namespace engine
