// game/enemies: the experience gem a slain enemy drops. It lies still until the player comes
// within reach, then follows the player (for good) until it touches the player's body box.
// Template facts: layer layers::kGem, a trigger shape, a SpriteRenderer, an AudioSource.
// Drawn darker as more gems lie about (full brightness up to kCrowdFrom, kCrowdDim of it from
// kCrowdFull on), so a field of hundreds stays a texture and not a glare over the enemies;
// only the drawn colour changes, never the shape.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/world.h"

namespace engine {
class AudioSource;
class SpriteRenderer;
}  // namespace engine

namespace game {

class ExpController : public engine::Cloneable<ExpController> {
public:
    float speed = 5.0f;     // flying speed toward the player, world units per second
    float distance = 1.5f;  // attraction radius before the pickup-range multiplier

    static constexpr int kCrowdFrom = 150;
    static constexpr int kCrowdFull = 600;
    static constexpr float kCrowdDim = 0.55f;
    // The brightness a gem is drawn at when `shown` gems lie in the battle.
    static float crowd_brightness(int shown);

    // Dropped from `t` by drop_gem: parked in the battle's gem pool once collected.
    void set_pooled_from(engine::TemplateRef t) { from_ = t; }

protected:
    engine::AudioSource* audioSource = nullptr;

private:
    void on_create() override;
    void on_show() override;
    void on_hide() override;
    void on_frame() override;
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;
    // Out of play at once, so a gem is collected once; gone 0.2 s later, after its sound.
    // In a battle the wait is shared with the gems collected beside it (CollectedGems).
    engine::Routine DelayDestory();
    void LeavePlay();
    void Park();
    friend class CollectedGems;

    bool inRange = false;
    bool waiting_ = false;  // collected, not yet parked; a hide meanwhile calls it off
    engine::TemplateRef from_;
    engine::SpriteRenderer* sr_ = nullptr;
    engine::EntityRef counted_on_;  // the battle entity whose count this gem is in
    float brightness_ = 1.0f;
};

// A gem of template `gem` lying at `at`, as a fresh copy would: a collected one of the
// battle's pool shown again when there is one, else a new copy. The battle's gems are
// pooled on its GlobalToolBox entity; without one, collected gems are destroyed.
engine::Entity& drop_gem(engine::World& world, engine::TemplateRef gem, engine::Vec3 at);

}  // namespace game
