// game/core: what the run state asks of behaviours that live in the folders above it. The
// run clock (and the player) find them the way the game's design says, by name or tag at the
// moment of the call, and reach them through these roles, so core names no class above it.
// A screen without the behaviour (a bare test screen) simply gets no answer.
#pragma once

namespace engine {
class Entity;
}

namespace game {

// The in-run menus on the canvas named "Canvas" (tag "GlobleCanvas"): the end of a run.
class GameOverPanel {
public:
    // Pays the run's reward and shows the end panel; the caller has paused the game.
    virtual void GameOver() = 0;

protected:
    ~GameOverPanel() = default;
};

// The in-run menus again, on the same canvas: told of the boss when the boss spawner brings
// it in, so that game over can read its damage total.
class BossWatcher {
public:
    virtual void SetBossEnemy(engine::Entity& boss) = 0;

protected:
    ~BossWatcher() = default;
};

// The player of the battle (tag "Player"), as the clock's labels show it.
class PlayerStatus {
public:
    virtual int PlayerLevel() const = 0;
    virtual float PlayerHp() const = 0;

protected:
    ~PlayerStatus() = default;
};

}  // namespace game
