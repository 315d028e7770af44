// engine/sdl/audio: the game's clips by name, read from a content file (content/sounds.json).
// The format, every field with its unit and default, is in docs/sounds.md. Parsing checks
// everything the synthesiser relies on, so a typo fails loudly at start-up with the clip and
// the field named instead of playing something odd.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/sdl/audio/synth.h"

namespace engine {

struct SoundBank {
    std::map<std::string, SynthClip, std::less<>> clips;

    // nullptr for an unknown name.
    const SynthClip* find(std::string_view name) const;
};

// On bad content returns nullopt; error reads "clip 'name': field 'layers[1].wave': why".
std::optional<SoundBank> parse_sound_bank(std::string_view json_text, std::string& error);
// Reads and parses a file; error also names the path.
std::optional<SoundBank> load_sound_bank(const std::string& path, std::string& error);

}  // namespace engine
