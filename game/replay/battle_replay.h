// game/replay: what a battle's replay says about the run before its first frame, on top of
// the engine's frames and inputs (engine/replay): the screen, the seed, the saved progress the
// battle reads from the store (every key of saved_keys.h that is set, and the talent file),
// the run's own switches and the hash of the content files.
//
// Purpose: a replay played anywhere starts from the store the run started from.
// Dependencies: core (saved keys, run statics), meta (the talent file's name).
// Limitations: settings.json is not kept: a battle reads nothing of it. Ads the player watched
// on the desktop are not replayed (their stand-in takes its input outside the game's).
#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/files.h"
#include "engine/platform/preferences.h"
#include "engine/replay/replay.h"

namespace engine {
class World;
}

namespace game {

class GameContext;

// How the app started the battle, beside the store.
struct BattleStart {
    std::string screen;
    std::uint64_t seed = 1;
    int gameMode = 0;    // GlobalToolBox::gameMode
    int whichNight = 0;  // GlobalToolBox::whichNight
    bool invulnerable = false;
    bool cardsAtOnce = false;
    bool effectsOff = false;
};

// FNV-1a (64 bits) over the names and bytes of the content files a battle reads, in name
// order; 0 with `error` when one cannot be read.
std::uint64_t content_hash(const std::string& dir, std::string& error);

engine::replay::Header battle_header(const BattleStart& start, const engine::Preferences& store,
                                     engine::Files& files, std::uint64_t content_hash);

// The start a header tells, and its saved progress put into a fresh `store` and `files`.
BattleStart start_of(const engine::replay::Header& h);
void restore(const engine::replay::Header& h, engine::Preferences& store, engine::Files& files);

// Plays a battle from `s`: the run statics and the context's switches set, and the World's
// generator seeded with `s.seed` as each screen is built (the screen is the caller's to load).
void apply(const BattleStart& s, GameContext& context, engine::World& world);

// Empty when the replay fits this build's content, else why it does not.
std::string refusal(const engine::replay::Header& h, std::uint64_t content_hash);

}  // namespace game
