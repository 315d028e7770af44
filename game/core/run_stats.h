// game/core: what a run has done so far, for the end-of-run statistics panel: weapon damage
// per item number, enemies slain. Kept on the run's GlobalToolBox and reset with it.
#pragma once

#include <array>

namespace game {

struct RunStats {
    static constexpr int kWeapons = 12;

    // Hit points taken off enemies and the boss by each weapon (the full hit, also on the
    // blow that kills).
    std::array<double, kWeapons> damage{};
    int kills = 0;

    // Hits of an unknown weapon number are not counted.
    void add_damage(int weapon, float hit) {
        if (weapon >= 0 && weapon < kWeapons) damage[static_cast<std::size_t>(weapon)] += hit;
    }
    double total_damage() const {
        double sum = 0;
        for (double d : damage) sum += d;
        return sum;
    }
};

}  // namespace game
