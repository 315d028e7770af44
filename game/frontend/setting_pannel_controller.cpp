/*
 * Keeps the switches of two panels in step with the saved preferences. On creation a panel reads
 * its keys and sets its toggles silently; after that, each control method writes the toggle's
 * present state, so the toggle must have changed before the method is called. Sound and text size
 * also reach the running audio and UI systems through apply functions that read the value back
 * from the store, so the write has to come first. The popup shares none of this and only watches
 * for presses.
 */
#include "game/frontend/setting_pannel_controller.h"

#include <string_view>

#include "engine/audio/audio_system.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_context.h"
#include "game/core/saved_keys.h"

namespace game {
namespace {

// Off is stored as 1 - stored_on, so stored_on has to be 0 or 1.
struct Switch {
    std::string_view key;
    int stored_on;  // what the key holds when the switch is on
};

// The keys differ in polarity: for some 0 means on, for others 1 does. Changing a number here
// would turn every choice already saved under that key into its opposite. The first-run default of
// 0 for kIsHitDisplay therefore means damage numbers are shown.
constexpr Switch kHitText{keys::kIsHitDisplay, 0};
constexpr Switch kSound{keys::kIsSoundEffect, 0};
constexpr Switch kSparkling{keys::kIsSparklingWhite, 0};
constexpr Switch kFiveExp{keys::kIsFiveExp, 1};
constexpr Switch kScreenShake{keys::kIsScreenShake, 0};
constexpr Switch kColourSafe{keys::kIsColourSafe, 1};
constexpr Switch kFlashLimit{keys::kIsFlashLimit, 1};

void restore(const engine::Preferences& prefs, const Switch& s, engine::Toggle* t) {
    if (!t) return;
    // With kFiveExp a stored 1 sets the toggle on and 0 sets it off, while a 2 matches neither
    // test. The silent setter matters, as loading a choice is not a press by the player.
    const int v = prefs.get_int(s.key);
    if (v == s.stored_on) t->set_is_on_without_notify(true);
    if (v == 1 - s.stored_on) t->set_is_on_without_notify(false);
    // Any other value leaves the switch as laid out.
}

void store(engine::Preferences& prefs, const Switch& s, const engine::Toggle* t) {
    // Without a toggle the key keeps its old value, so a panel laid out without one cannot
    // overwrite the choice.
    if (t) prefs.set_int(s.key, t->is_on() ? s.stored_on : 1 - s.stored_on);
}

}  // namespace

void apply_saved_sound(engine::World& world) {
    auto* audio = world.system<engine::AudioSystem>();
    if (!audio) return;
    const int v = GameContext::of(world).preferences().get_int(keys::kIsSoundEffect);
    // Here 1 means muted. Any other value than 0 or 1 leaves the mute as it stands.
    if (v == 0 || v == 1) audio->set_muted(v == 1);
}

void SettingPannelController::on_create() {
    const engine::Preferences& prefs = GameContext::of(world()).preferences();
    restore(prefs, kHitText, hitTextDisplayToggle.get());
    restore(prefs, kSound, soundEffectToggle.get());
    restore(prefs, kSparkling, sparklingWhiteToggle.get());
    restore(prefs, kFiveExp, fiveExpToggle.get());
    restore(prefs, kScreenShake, screenShakeToggle.get());
    // Works from the store, not from the toggle, so the saved sound setting takes hold even when
    // the layout has no sound toggle.
    apply_saved_sound(world());
}

void SettingPannelController::hitTextControl() {
    store(GameContext::of(world()).preferences(), kHitText, hitTextDisplayToggle.get());
}

void SettingPannelController::SoundEffectControl() {
    store(GameContext::of(world()).preferences(), kSound, soundEffectToggle.get());
    // Reads the key written on the line above; in the reverse order the sound would lag one press
    // behind the switch.
    apply_saved_sound(world());
}

void SettingPannelController::SparklingWhiteControl() {
    store(GameContext::of(world()).preferences(), kSparkling, sparklingWhiteToggle.get());
}

void SettingPannelController::FiveExpControl() {
    store(GameContext::of(world()).preferences(), kFiveExp, fiveExpToggle.get());
}

void SettingPannelController::ScreenShakeControl() {
    store(GameContext::of(world()).preferences(), kScreenShake, screenShakeToggle.get());
}

int saved_text_size(const engine::Preferences& prefs) {
    const int v = prefs.get_int(keys::kTextSize);
    // Only an exact match counts: a stored 110 gives 100, not the nearest size, and a stray 0 can
    // never become a text scale of zero.
    for (int size : kTextSizes) {
        if (v == size) return v;
    }
    return kTextSizes[0];
}

void apply_saved_text_size(engine::World& world) {
    auto* ui = world.system<engine::UiSystem>();
    if (!ui) return;
    // The cast comes before the division, since whole-number division would turn both 125 and 150
    // into 1.
    ui->set_text_scale(static_cast<float>(saved_text_size(GameContext::of(world).preferences())) /
                       100.0f);
}

void ReadabilityPanelController::on_create() {
    const engine::Preferences& prefs = GameContext::of(world()).preferences();
    show_text_size(saved_text_size(prefs));
    restore(prefs, kColourSafe, colourSafeToggle.get());
    restore(prefs, kFlashLimit, flashLimitToggle.get());
}

void ReadabilityPanelController::show_text_size(int percent) {
    // Makes the three toggles act as one choice: 125 sets the middle one on and the other two off,
    // without notifying.
    for (int i = 0; i < 3; ++i) {
        if (textSizeToggles[i])
            textSizeToggles[i]->set_is_on_without_notify(kTextSizes[i] == percent);
    }
}

void ReadabilityPanelController::TextSizeControl(int which) {
    // The index is used on both kTextSizes and the toggles, each of which holds three.
    if (which < 0 || which >= 3) return;
    // One size is always chosen: pressing the chosen one again keeps it.
    GameContext::of(world()).preferences().set_int(keys::kTextSize, kTextSizes[which]);
    show_text_size(kTextSizes[which]);
    apply_saved_text_size(world());
}

void ReadabilityPanelController::ColourSafeControl() {
    store(GameContext::of(world()).preferences(), kColourSafe, colourSafeToggle.get());
}

void ReadabilityPanelController::FlashLimitControl() {
    store(GameContext::of(world()).preferences(), kFlashLimit, flashLimitToggle.get());
}

// Goes through this frame's pointer events up to the first press, skipping other kinds. A press
// inside the body ends the search too, so a second press outside it in the same frame does not
// close the popup. Without a body or its rect nothing closes.
void PopupCon::on_frame() {
    const engine::Entity* body = panel.get();
    const auto* rect = body ? body->get<engine::UiRect>() : nullptr;
    if (!rect) return;
    for (const engine::PointerEvent& e : world().input().pointer_events()) {
        if (e.kind != engine::PointerEvent::Kind::Down) continue;
        // The first press decides, as one finger does.
        if (!rect->canvas_rect().contains(e.canvas)) entity().set_active(false);
        return;
    }
}

}  // namespace game
