#include "game/enemies/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/saved_keys.h"
#include "game/player/player_controller.h"

namespace game {

void CameraController::on_create() {
    temp = entity().position();
    const engine::Preferences& prefs = GameContext::of(world()).preferences();
    // A shake twice a second moves every edge on the screen back and forth: a flash of its
    // own wherever a bright edge sits, so the flash limiter stills it too.
    shakeOn = prefs.get_int(keys::kIsScreenShake) != 1 && prefs.get_int(keys::kIsFlashLimit) != 1;
}

void CameraController::Shake() {
    if (shakeOn && !GameContext::of(world()).effectsOff) shakeLeft = kShakeSeconds;
}

void CameraController::on_frame() {
    const engine::Vec2 p = GlobalToolBox::playerPosition;
    // max before min, so a reversed authored range still yields a position, not UB.
    temp.x = std::min(std::max(p.x, minPosition.x), maxPosition.x);
    temp.y = std::min(std::max(p.y, minPosition.y), maxPosition.y);
    temp.z = entity().position().z;
    entity().set_position(temp);

    if (const PlayerController* player = PlayerController::palyer) {
        if (player->hurtCount != seenHurts) Shake();
        seenHurts = player->hurtCount;
    }
    auto* camera = entity().get<engine::Camera>();
    if (!camera) return;
    shakeLeft = std::max(0.0f, shakeLeft - world().real_delta().value);
    if (shakeLeft <= 0.0f) {
        camera->set_view_offset(engine::Vec2{});
        return;
    }
    // A direction that jumps about on two unrelated frequencies, not the shared random
    // generator, whose draws the run's replay depends on; the reach falls off linearly.
    const float t = kShakeSeconds - shakeLeft;
    const float reach = kShakeReach * shakeLeft / kShakeSeconds;
    const float a = t * 97.0f + 3.0f * std::sin(t * 71.0f);
    camera->set_view_offset(engine::Vec2{std::cos(a), std::sin(a)} * reach);
}

}  // namespace game
