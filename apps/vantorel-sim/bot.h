// apps/vantorel-sim: the autoplay steering of --steer bot. It reads the battle as a player
// sees it (enemies, bullets, gems, walls around the player) and answers one joystick
// deflection per frame: it moves a finger on the engine's touch joystick (VirtualJoystick:
// pressed once, then dragged by the deflection) and answers what that joystick reports, which
// the sim hands to the game's input as the desktop app does with its own.
//
// How it plays: every frame it tries a fan of directions (plus the middle of the widest gap
// when it is hemmed in) and scores each by the danger of running that way for a short
// look-ahead: enemies walk at the player at their own speed, bullets fly on as last seen,
// near and soon weigh far more than far and late. A gem pulls only when the way to it is
// clear. With nothing near it goes back toward the enemies and circles them a little way
// off, as a player kites, so the weapons have targets. It never stands still.
// Dependencies: the game's run state (GlobalToolBox, PlayerController), the enemy and bullet
// behaviours' public fields, engine scene/physics.
// Limitations: bullets and gems carry no tag in the game, so the first time the bot meets a
// battle it tags their templates (kBulletTag, kGemTag), found through the enemy templates of
// the game's kinds; copies made before that stay unseen. Only the nearest kMaxEnemies enemies
// are weighed, so a far crowd counts only once it comes near. Its own generator (seeded by the
// run's seed) only picks the opening heading; the same battle gives the same answers.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/entity.h"
#include "engine/scene/virtual_joystick.h"
#include "engine/scene/world.h"

namespace game {
class GlobalToolBox;
}

namespace sim {

class Bot {
public:
    static constexpr const char* kBulletTag = "EnemyBullet";
    static constexpr const char* kGemTag = "ExpGem";
    static constexpr std::size_t kMaxEnemies = 48;

    explicit Bot(std::uint64_t seed);
    // The joystick for this frame as the touch joystick reports it: a full deflection (length
    // 1); (0, 0), finger lifted, only when there is no player to steer.
    engine::Vec2 steer(engine::World& world);

    // What the bot saw in its last frame (world units).
    struct Mover {
        engine::Vec2 pos;
        engine::Vec2 vel;  // bullets: as measured (or aimed at the player when new)
        float speed = 0;   // enemies: walking speed toward the player
        float radius = 0;  // reach added to the player's own
    };
    struct Wall {
        engine::Vec2 a, b;
    };
    struct Sight {
        engine::Vec2 player;
        float speed = 0;
        std::vector<Mover> enemies;  // nearest first
        std::vector<Mover> bullets;
        std::vector<engine::Vec2> gems;
        std::vector<Wall> walls;  // only edges that stay put as the player moves
    };
    const Sight& sight() const { return sight_; }

private:
    void tag_templates(engine::World& world);
    void look(engine::World& world);
    engine::Vec2 decide();
    float danger(engine::Vec2 dir) const;
    bool gem_target(engine::Vec2& gem) const;

    engine::Vec2 drag(engine::Vec2 dir);

    std::uint64_t rng_;
    engine::VirtualJoystick finger_;
    const game::GlobalToolBox* tagged_for_ = nullptr;
    Sight sight_;
    engine::Vec2 heading_{};
    // Buffers kept from frame to frame, so that a frame's reading allocates nothing once they
    // have grown to the battle.
    std::vector<std::pair<float, engine::Entity*>> scratch_;
    std::vector<engine::Entity*> tagged_;
    std::vector<engine::Vec2> tries_;
    std::vector<float> angles_;
    // Bullets by entity id, ascending: their last sight, and this frame's.
    std::vector<std::pair<std::uint64_t, Mover>> bullet_seen_;
    std::vector<std::pair<std::uint64_t, Mover>> bullet_next_;
    double seen_at_ = -1;
};

}  // namespace sim
