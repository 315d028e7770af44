// A run-event sink for the battle tests: keeps every event with the game time it came at.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/world.h"
#include "game/core/run_events.h"

namespace test {

struct RunRecord {
    std::string ev;
    std::string kind;  // spawn, kill, despawn: the kind; clock: the text
    double t = 0;
    float a = 0;  // spawn: hp; hurt: h; levelup: level; gameover: mode
    float b = 0;  // spawn: speed; hurt: hp after; gameover: reward
    engine::Vec2 at{};
};

class RunRecorder final : public game::RunEvents {
public:
    explicit RunRecorder(const engine::World& w) : world_(w) {}

    void spawn(std::string_view kind, engine::Vec2 at, float hp, float speed) override {
        add("spawn", kind, hp, speed).at = at;
    }
    void kill(std::string_view kind) override { add("kill", kind); }
    void despawn(std::string_view kind) override { add("despawn", kind); }
    void gem() override { add("gem", ""); }
    void levelup(int level) override { add("levelup", "", static_cast<float>(level)); }
    void hurt(float h, float hp) override { add("hurt", "", h, hp); }
    void clock(std::string_view text) override { add("clock", text); }
    void gameover(const game::GameOverReport& r) override {
        add("gameover", "", static_cast<float>(r.mode), static_cast<float>(r.reward));
    }

    std::vector<RunRecord> of(std::string_view ev, std::string_view kind = {}) const {
        std::vector<RunRecord> out;
        for (const auto& r : records) {
            if (r.ev == ev && (kind.empty() || r.kind == kind)) out.push_back(r);
        }
        return out;
    }
    std::size_t count(std::string_view ev, std::string_view kind = {}) const {
        return of(ev, kind).size();
    }

    std::vector<RunRecord> records;

private:
    RunRecord& add(const char* ev, std::string_view kind, float a = 0, float b = 0) {
        records.push_back(RunRecord{ev, std::string(kind), world_.game_time(), a, b, {}});
        return records.back();
    }
    const engine::World& world_;
};

}  // namespace test
