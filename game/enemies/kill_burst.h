// game/enemies: a burst of sparks where an enemy falls.
//
// Purpose: a kill should be felt, not only counted. KillBurst lives on one entity of the
// battle screen (tag kTag) and makes its sparks once, on creation: a fixed pool of hidden
// entities, each a small sprite. A burst shows a handful of them and they fly apart, slow and
// fade in game time, then hide again.
// Dependencies: the engine's sprite renderer and the "fx_spark" sprite of content/sprites.json.
// Limitations: at most kBurstsPerStep bursts start in one fixed step, and a burst takes the
// oldest sparks when none are free, so a mass kill costs no more than one full pool. The
// sparks' directions come from a counter, never from the shared random generator, whose
// draws the run's replay depends on.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"

namespace engine {
class SpriteRenderer;
class World;
}  // namespace engine

namespace game {

class KillBurst : public engine::Cloneable<KillBurst> {
public:
    static constexpr const char* kTag = "KillBurst";
    static constexpr std::size_t kSparksPerBurst = 8;
    static constexpr std::size_t kPoolSize = 192;
    static constexpr std::size_t kBurstsPerStep = kPoolSize / kSparksPerBurst;
    static constexpr float kLife = 0.35f;  // game seconds

    // The screen's burst, or null on a screen without one.
    static KillBurst* of(const engine::World& w);

    void Burst(engine::Vec2 at);

    std::size_t live() const;
    std::size_t pool_size() const { return sparks.size(); }

private:
    struct Spark {
        engine::EntityRef e;
        engine::Vec2 velocity{};
        float left = 0.0f;  // game seconds to live; 0 = parked
    };

    void on_create() override;
    void on_step() override;

    std::vector<Spark> sparks;
    std::size_t next = 0;
    std::size_t burstsThisStep = 0;
    unsigned burstCount = 0;
};

}  // namespace game
