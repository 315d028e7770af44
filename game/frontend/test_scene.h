// game/frontend: the boot screen's controller. Types the intro story out, shows the start
// button when it is done, and on start shows "加载中." with cycling dots while it starts the
// ad SDK and the usage ping, loads the first video, and opens the main menu, 2 s apart each.
//
// Purpose: the first screen of a launch; the main menu opens 6 s after start, whatever the SDK
// and the ping do. The talent file is read once per process (GlobalToolBox::talentFileMark).
// Dependencies: the ad broker (ads), the talent file reader through LoadTalentData's caller.
// Limitations: the story comes from content/texts.json through the layout; typed by code
// points, one every 0.02 s of game time.
#pragma once

#include <functional>
#include <string>

#include "game/core/screen_names.h"
#include "engine/scene/behaviour.h"
#include "engine/time/routine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widgets.h"

namespace game {


class TestScene : public engine::Cloneable<TestScene> {
public:
    static constexpr float kTypeStep = 0.02f;  // seconds per character
    static constexpr float kLoadStep = 2.0f;   // seconds between the loading's steps

    std::string backGroundString;
    engine::Ref<engine::Text> backGroundText;
    engine::Ref<engine::Button> startButton;
    engine::Ref<engine::Text> startButtonText;
    // Reads the talent file into the process-wide list; the layout sets it (the reader lives
    // in a folder above this one).
    std::function<void()> loadTalents;

    void StartButtonDown();
    void LoadTalentData();
    void Init();

private:
    void on_create() override;
    void on_frame() override;
    engine::Routine Story();
    engine::Routine Loading();

    bool onLoad = false;
    float time = 0.0f;
};

}  // namespace game
