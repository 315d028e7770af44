/*
 * Plays a weapon's volley through a child entity named after its number, for example
 * "WeaponSound3", reusing that child and its source while they last.
 */
#include "game/weapons/weapon_sound.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"

namespace game {

bool play_volley_sound(engine::Entity& player, int No, std::string_view clip) {
    if (clip.empty()) return false;
    const std::string name = "WeaponSound" + std::to_string(No);
    engine::Entity* voice = player.find_child(name);
    if (!voice || voice->destroyed()) voice = &player.world().create(name, &player);
    auto* source = voice->get<engine::AudioSource>();
    // `clip` is read only here; an existing source simply plays again.
    if (!source) source = &voice->add<engine::AudioSource>(std::string(clip));
    return source->play();
}

}  // namespace game
