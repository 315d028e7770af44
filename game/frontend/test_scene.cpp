/*
 * Runs the boot screen on two routines. Story types the text out as a growing prefix and then
 * reveals the start button; pressing that starts Loading, which steps through the ad set-up on
 * fixed waits and opens the main screen. The onLoad flag links them: it turns away a second press
 * and lets on_frame animate the button's caption.
 */
#include "game/frontend/test_scene.h"

#include "engine/core/utf8.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/ads/reward_ad_script.h"
#include "game/core/global_tool_box.h"
#include "game/frontend/setting_pannel_controller.h"

namespace game {
namespace {

// Four characters with its dot. on_frame adds a dot each second and wraps at six, so changing this
// text's length means changing that number.
constexpr std::string_view kLoading = "加载中.";

}  // namespace

void TestScene::on_create() {
    // Before the first sound of the launch: a saved "sound off" holds from the start.
    apply_saved_sound(world());
    if (startButton) startButton->entity().set_active(false);
    start(Story());
    // An index of -1 means the talent file has not been read in this process.
    if (GlobalToolBox::talentFileMark.index == -1) LoadTalentData();
}

void TestScene::LoadTalentData() {
    if (loadTalents) loadTalents();
}

void TestScene::Init() {
    RewardAdScript::InitSDK(*this);
}

engine::Routine TestScene::Story() {
    const std::size_t length = engine::utf8::length(backGroundString);
    for (std::size_t n = 0;; ++n) {
        // n runs from 0 to length inclusive, so three characters take four steps, the first of
        // them blank, and the button appears 0.02 s after the full text.
        if (n > length) {
            if (startButton) startButton->entity().set_active(true);
            co_return;
        }
        if (backGroundText) backGroundText->set_text(engine::utf8::prefix(backGroundString, n));
        co_await engine::wait(engine::GameSeconds(kTypeStep));
    }
}

void TestScene::StartButtonDown() {
    if (onLoad) return;  // the button is off by now; a second press from a test or key too
    if (startButtonText) startButtonText->set_text(std::string(kLoading));
    onLoad = true;
    if (startButton) startButton->set_interactable(false);
    start(Loading());
}

engine::Routine TestScene::Loading() {
    co_await engine::wait(engine::GameSeconds(kLoadStep));
    RewardAdScript::InitSDK(*this);
    co_await engine::wait(engine::GameSeconds(kLoadStep));
    RewardAdScript::LoadRewardAD(world());
    co_await engine::wait(engine::GameSeconds(kLoadStep));
    world().load_screen(kMainScene);
}

void TestScene::on_frame() {
    if (!onLoad || !startButtonText) return;
    time += world().frame_delta().value;
    if (time < 1.0f) return;
    std::string caption = startButtonText->text();
    // "加载中..." is 6 characters: back to one dot.
    if (engine::utf8::length(caption) == 6)
        caption = std::string(kLoading);
    else
        caption += ".";
    startButtonText->set_text(caption);
    time = 0.0f;
}

}  // namespace game
