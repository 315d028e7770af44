// game/frontend: the settings panel's five switches, kept in saved progress, and the popup
// that closes on a touch outside it.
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
