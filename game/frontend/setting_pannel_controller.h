// game/frontend: the settings panel's five switches and the readability panel's choices, kept
// in saved progress, and the popup that closes on a touch outside it.
//
// Purpose: damage numbers, sound, the white hit flash, five-gem mode and the screen shake. Each
// switch writes its key at once; the run reads four of them when a battle starts, the sound
// applies at once.
// The saved switches are restored on creation without notifying anyone.
// Dependencies: saved progress keys; the engine's audio system (its mute).
// Limitations: the sound is muted, not paused: a pause would queue every sound asked for
// meanwhile and release them in one burst when the sound comes back on.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/ui/selectable.h"

namespace engine {
class Preferences;
class World;
}  // namespace engine

namespace game {

class SettingPannelController : public engine::Cloneable<SettingPannelController> {
public:
    engine::Ref<engine::Toggle> hitTextDisplayToggle;
    engine::Ref<engine::Toggle> soundEffectToggle;
    engine::Ref<engine::Toggle> sparklingWhiteToggle;
    engine::Ref<engine::Toggle> fiveExpToggle;
    engine::Ref<engine::Toggle> screenShakeToggle;

    void hitTextControl();
    void SoundEffectControl();
    void SparklingWhiteControl();
    void FiveExpControl();
    void ScreenShakeControl();

private:
    void on_create() override;
};

// The readability panel, opened from the settings panel: the text size (one of kTextSizes,
// applied at once to every text drawn), the colour-blind-safe palette and the flash limiter
// (both read when a battle starts). Restored on creation without notifying anyone.
class ReadabilityPanelController : public engine::Cloneable<ReadabilityPanelController> {
public:
    engine::Ref<engine::Toggle> textSizeToggles[3];  // 100 %, 125 %, 150 %
    engine::Ref<engine::Toggle> colourSafeToggle;
    engine::Ref<engine::Toggle> flashLimitToggle;

    void TextSizeControl(int which);
    void ColourSafeControl();
    void FlashLimitControl();

private:
    void on_create() override;
    void show_text_size(int percent);
};

inline constexpr int kTextSizes[3] = {100, 125, 150};

// The saved text size in percent: one of kTextSizes, 100 for anything else.
int saved_text_size(const engine::Preferences& prefs);
// Sets the World's text scale from the saved size; the game stack applies it at launch.
void apply_saved_text_size(engine::World& world);

// Mutes or unmutes the World's audio as saved "IsSoundEffect" says (1 = off). The boot screen
// applies it, so a saved "sound off" holds from the first sound of a launch.
void apply_saved_sound(engine::World& world);

// A popup: a press outside `panel` (the popup's body) hides the entity holding this.
class PopupCon : public engine::Cloneable<PopupCon> {
public:
    engine::EntityRef panel;

private:
    void on_frame() override;
};

}  // namespace game
