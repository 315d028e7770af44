/*
 * Moves a battle's start between the running game and a replay header, in both directions.
 * battle_header copies the set keys of two fixed lists, the BattleStart fields and the talent file
 * into the header's int and string entries. For playback, refusal compares the content hashes,
 * start_of reads the fields back, restore refills the store and the talent file, and apply sets up
 * the run. Both directions share the '@' names, so a run switch never lands in the saved progress.
 */
#include "game/replay/battle_replay.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "engine/scene/world.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/saved_keys.h"
#include "game/meta/talent_file.h"

namespace game {
namespace {

using namespace std::string_view_literals;

// A key is recorded only if it is listed here, and is read with get_int; a text key belongs in
// kStringKeys.
constexpr std::array kIntKeys = {keys::kNightLevel,
                                 keys::kLQ,
                                 keys::kPlayerLevel,
                                 keys::kGlobalExpSpeedLevel,
                                 keys::kQDNums,
                                 keys::kIsHitDisplay,
                                 keys::kEndlessSurviveTime,
                                 keys::kTalentQDNums,
                                 keys::kIsSoundEffect,
                                 keys::kIsSparklingWhite,
                                 keys::kIsFiveExp,
                                 keys::kIsScreenShake,
                                 keys::kTextSize,
                                 keys::kIsColourSafe,
                                 keys::kIsFlashLimit};
constexpr std::array kStringKeys = {keys::kNetWorkDate, keys::kNetWorkDateTalent, keys::kLocalTime,
                                    keys::kBossReduceHp, keys::kPlayerName};
// What battle_content.cpp loads.
constexpr std::array kContentFiles = {"enemies.json"sv, "sounds.json"sv, "sprites.json"sv,
                                      "texts.json"sv, "weapons.json"sv};

// The run's own switches and the talent file carry a '@', which no saved key has.
constexpr std::string_view kGameMode = "@gameMode", kWhichNight = "@whichNight",
                           kInvulnerable = "@invulnerable", kCardsAtOnce = "@cardsAtOnce",
                           kEffectsOff = "@effectsOff", kTalents = "@talentFile";

std::int64_t int_or(const engine::replay::Header& h, std::string_view key, std::int64_t dflt) {
    const std::int64_t* v = h.find_int(key);
    return v ? *v : dflt;
}

}  // namespace

std::uint64_t content_hash(const std::string& dir, std::string& error) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](std::string_view bytes) {
        // Xor before multiply is what makes this FNV-1a. The unsigned char keeps a byte such as
        // 0x80 from being sign-extended into the upper bits of h.
        for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    };
    for (std::string_view name : kContentFiles) {
        const std::string path = dir + "/" + std::string(name);
        std::string bytes;
        if (!engine::replay::read_file(path, bytes)) {
            error = path + ": cannot be read";
            return 0;
        }
        mix(name);
        // The zero byte marks where the name ends, so characters moved between name and content
        // change the hashed bytes. The length 1 is needed: a view made from the bare literal would
        // be empty.
        mix(std::string_view("\0", 1));
        mix(bytes);
    }
    return h;
}

engine::replay::Header battle_header(const BattleStart& s, const engine::Preferences& store,
                                     engine::Files& files, std::uint64_t hash) {
    engine::replay::Header h;
    h.content_hash = hash;
    h.screen = s.screen;
    h.seed = s.seed;
    // Unset keys are left out rather than stored as a default, so restore does not set them
    // either.
    for (std::string_view k : kIntKeys)
        if (store.has(k)) h.ints.emplace_back(std::string(k), store.get_int(k));
    for (std::string_view k : kStringKeys)
        if (store.has(k)) h.strings.emplace_back(std::string(k), store.get_string(k));
    h.ints.emplace_back(std::string(kGameMode), s.gameMode);
    h.ints.emplace_back(std::string(kWhichNight), s.whichNight);
    h.ints.emplace_back(std::string(kInvulnerable), s.invulnerable);
    h.ints.emplace_back(std::string(kCardsAtOnce), s.cardsAtOnce);
    h.ints.emplace_back(std::string(kEffectsOff), s.effectsOff);
    if (auto text = files.read_text(std::string(kTalentFileName))) {
        h.strings.emplace_back(std::string(kTalents), std::move(*text));
    }
    return h;
}

BattleStart start_of(const engine::replay::Header& h) {
    BattleStart s;
    s.screen = h.screen;
    s.seed = h.seed;
    s.gameMode = static_cast<int>(int_or(h, kGameMode, 0));
    s.whichNight = static_cast<int>(int_or(h, kWhichNight, 0));
    s.invulnerable = int_or(h, kInvulnerable, 0) != 0;
    s.cardsAtOnce = int_or(h, kCardsAtOnce, 0) != 0;
    s.effectsOff = int_or(h, kEffectsOff, 0) != 0;
    return s;
}

// Only adds or overwrites: a key missing from the header keeps whatever the store held, hence the
// need for a fresh one.
void restore(const engine::replay::Header& h, engine::Preferences& store, engine::Files& files) {
    for (const auto& [k, v] : h.ints)
        if (k.find('@') == std::string::npos) store.set_int(k, static_cast<std::int32_t>(v));
    for (const auto& [k, v] : h.strings) {
        // Tested first because this key also has an '@', and the branch below would drop it.
        if (k == kTalents)
            (void)files.write_text(std::string(kTalentFileName), v);
        else if (k.find('@') == std::string::npos)
            store.set_string(k, v);
    }
}

void apply(const BattleStart& s, GameContext& context, engine::World& world) {
    GlobalToolBox::gameMode = s.gameMode;
    GlobalToolBox::whichNight = s.whichNight;
    context.invulnerable = s.invulnerable;
    context.cardsAtOnce = s.cardsAtOnce;
    context.effectsOff = s.effectsOff;
    // The seed is captured by value, since s may be gone when the hook runs. Reseeding there
    // discards the effect of earlier draws from the generator.
    world.before_screen_build(
        [&world, seed = s.seed](const std::string&) { world.random().reseed(seed); });
}

std::string refusal(const engine::replay::Header& h, std::uint64_t hash) {
    if (h.content_hash == hash) return {};
    char text[120];
    // With both 16-digit hashes the text takes 93 characters, so it fits the buffer.
    std::snprintf(text, sizeof text,
                  "replay made with other content (content hash %016llx, this build's %016llx)",
                  static_cast<unsigned long long>(h.content_hash),
                  static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace game
