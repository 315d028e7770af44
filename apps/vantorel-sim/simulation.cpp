/*
 * Plays one battle without a window, from options or from a recorded replay, and fills a summary
 * that print writes as text. run chooses where progress is stored, registers the screens, sets the
 * saved values and hooks up the log and the hand before it enters the screen, since the battle
 * starts from that state. Before each frame one shared step supplies the input, either from the
 * replay or from the steering rule and the hand, then samples the log and records the frame. After
 * the last frame the summary is read from the log, the hand and the game's global objects, and
 * only then is the battle unhooked and the files closed.
 */
#include "simulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include "ad_watch.h"
#include "battle_run.h"
#include "bot.h"
#include "engine/audio/recording_audio.h"
#include "engine/headless/headless_runner.h"
#include "engine/headless/headless_services.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/file_preferences.h"
#include "engine/platform/files.h"
#include "engine/replay/replay.h"
#include "engine/scene/entity.h"
#include "engine/ui/selectable.h"
#include "event_log.h"
#include "game/content/battle_content.h"
#include "game/core/global_tool_box.h"
#include "game/levelup/level_up_controller.h"
#include "game/meta/talent_file.h"
#include "game/player/player_controller.h"
#include "game/replay/battle_replay.h"
#include "game/screens/battle_screens.h"
#include "offer_hand.h"
#include "replay_input.h"

namespace sim {
namespace {

using engine::Vec2;

// A full turn every 12 s: at the player's 3 units a second, a circle about 6 units across.
constexpr float kCircleTurnSeconds = 12.0f;

// Scans the children of the first enemy group for the nearest one and returns the unit vector from
// it to the player. Squared lengths are enough to compare. With the player at (3, 0) and enemies
// at (0, 0) and (3, -1), the squares are 9 and 1, so the result is (0, 1). It is zero, meaning no
// movement, when there is no group or no enemy, or when the nearest enemy stands exactly on the
// player.
Vec2 flee_direction(Vec2 player) {
    game::GlobalToolBox* box = game::GlobalToolBox::globalToolBox;
    if (!box || box->enemysTransform.empty() || !box->enemysTransform[0]) return {};
    float best = std::numeric_limits<float>::max();
    Vec2 away{};
    for (const engine::Entity* e : box->enemysTransform[0]->children()) {
        const Vec2 d = player - e->position().xy();
        const float l = d.length_squared();
        if (l < best) {
            best = l;
            away = d;
        }
    }
    return away.length_squared() > 0 ? away.normalized() : Vec2{};
}

Vec2 steering(Steer steer, engine::World& world, Bot& bot) {
    switch (steer) {
        case Steer::Bot:
            return bot.steer(world);
        case Steer::Idle:
            return {};
        case Steer::Circle: {
            // The angle depends only on game time, so the path repeats from run to run. At 3 s it
            // is 3 / 12 of a turn, a quarter, and the stick points to (0, 1).
            const float a =
                static_cast<float>(world.game_time()) / kCircleTurnSeconds * 2.0f * 3.14159265f;
            return Vec2{std::cos(a), std::sin(a)};
        }
        case Steer::Flee:
            return flee_direction(game::GlobalToolBox::playerPosition);
    }
    return {};
}

// The talent file at `path`, whole, as the files service would read it (no larger).
bool read_talent_file(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set the bad bit; a read error does. Without this test
    // a file read only in part would pass as whole.
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    if (text.size() > engine::kMaxFileBytes) {
        error = path + ": larger than a talent file can be";
        return false;
    }
    return true;
}

// The data directory as the desktop game keeps it (docs/desktop.md).
struct DiskStore {
    DiskStore(const std::filesystem::path& root, engine::Log& log, engine::Clock& clock)
        : preferences(root / "preferences.json", log, clock), files(root / "data", log) {}

    engine::FilePreferences preferences;
    engine::DirectoryFiles files;
};

// Makes the data directory when missing and, as the game's start does, sweeps the temporary
// files a killed save left. False with `error` when it cannot be made.
bool open_data_dir(const std::filesystem::path& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories returns false for a directory that already exists, so its return value is
    // ignored; the error code and is_directory decide.
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        error = dir.string() + ": cannot be used as a data directory" +
                (ec ? " (" + ec.message() + ")" : "");
        return false;
    }
    // Both levels are swept because DiskStore keeps the preferences in the root and the game's
    // other files under data.
    engine::remove_stray_temporaries(dir);
    engine::remove_stray_temporaries(dir / "data");
    return true;
}

}  // namespace

int mode_of(const std::string& screen) {
    return game::game_mode_of(game::stage_of(screen));
}

// Early returns leave the summary partly filled. A replay that does not fit also returns false,
// but only after the summary has been filled and the files closed.
bool run(const Options& options, Summary& s, std::string& error) {
    const std::string dir =
        options.content_dir.empty() ? game::default_content_dir() : options.content_dir;
    engine::replay::Replay replay;
    const bool replaying = !options.replay_path.empty();
    if (replaying && !load_replay(options.replay_path, dir, replay, error)) return false;
    // A replay's own start stands in for the options that make one.
    Options o = options;
    // For a replay this is filled from its header here; otherwise it is set further down, once the
    // saved values are in place.
    game::BattleStart start;
    if (replaying) {
        start = game::start_of(replay.header);
        o.screen = start.screen;
        o.seed = start.seed;
        o.invulnerable = start.invulnerable;
        s.replay_frames = replay.frames.size();
        s.replay_cut_short = replay.cut_short;
    }
    EventFile file;
    if (!o.events_path.empty() && !file.open(o.events_path, error)) return false;

    // The services, the ad watch, the disk store and the audio are declared before the battle that
    // is given them, so they are destroyed after it.
    engine::HeadlessServices services;
    // The game's ad broker talks to the headless SDK through this, which tells the sim when
    // a video plays and logs each one; videos are watched to the end.
    AdWatch ads(services.ads);
    std::optional<DiskStore> disk;
    if (!o.data_dir.empty()) {
        if (!open_data_dir(o.data_dir, error)) return false;
        disk.emplace(o.data_dir, services.log, services.clock);
    }
    engine::Preferences& prefs =
        disk ? static_cast<engine::Preferences&>(disk->preferences) : services.preferences;
    engine::Files& files = disk ? static_cast<engine::Files&>(disk->files) : services.files;
    const engine::Services fakes = services_with(services, ads);
    // Only the preferences and files can come from the data directory. The clock, network, ads and
    // the rest stay headless in either case.
    const engine::Services game_services{
        fakes.settings, prefs,        files,     fakes.http, fakes.device,
        fakes.clock,    fakes.toasts, fakes.ads, fakes.log,  fakes.main_thread};
    engine::RecordingAudio audio;
    BattleRun battle(game_services, &audio, o.seed, replaying ? &replay.header : nullptr);
    engine::World& world = battle.world();
    // The talent file goes where the game keeps it, and the game reads it as it always does;
    // a piece it would refuse fails the run, since the run would not be the one asked for.
    if (!replaying && !o.talents_path.empty()) {
        std::string text;
        if (!read_talent_file(o.talents_path, text, error)) return false;
        // write_text returns a value that tests true when the write failed.
        if (files.write_text(game::kTalentFileName, text)) {
            error = o.talents_path + ": cannot be stored";
            return false;
        }
    }
    const std::size_t errors_before = services.log.error_count();
    if (!battle.register_screens(dir, o.screen, error)) return false;
    if (services.log.error_count() > errors_before) {
        const std::vector<std::string> lines = services.log.errors();
        for (std::size_t i = errors_before; i < lines.size(); ++i) {
            if (lines[i].find(game::kTalentFileName) == std::string::npos) continue;
            error = (replaying ? o.replay_path : o.talents_path) + ": " + lines[i];
            return false;
        }
    }

    if (!replaying) {
        // A fresh store gets a night in any case, 0 when none is asked for. A data directory keeps
        // its saved night unless the options name one. The level is written only when above 0, so
        // 0 leaves the stored one alone.
        if (!disk || o.night) prefs.set_int("NightLevel", o.night.value_or(0));
        if (o.cultivation > 0) prefs.set_int("PlayerLevel", o.cultivation);
        start = {o.screen, o.seed, mode_of(o.screen), 0, o.invulnerable, true, false};
    }
    battle.hook(start, file.is_open() ? &file.stream() : nullptr, o, ads);
    EventLog& log = battle.log();
    OfferHand& hand = battle.hand();
    FrameRecorder recording(hand);
    if (!o.record_path.empty()) {
        // A hash of 0 means the content could not be hashed, and error already says why. The
        // header is built from the preferences and files before the battle is entered, so it
        // describes the progress the run starts with, not what the battle saves later.
        const std::uint64_t hash = game::content_hash(dir, error);
        if (hash == 0) return false;
        const engine::replay::Header header =
            game::battle_header(start, prefs, files, hash);
        if (!recording.open(o.record_path, header, error)) return false;
    }
    // At 50 frames a second the engine's own step constant is used, so a frame is exactly one
    // fixed step. Other rates are divided out: 60 gives about 0.01667 s.
    const engine::RealSeconds frame{o.frame_rate == 50 ? engine::kFixedStep
                                                       : static_cast<float>(1.0 / o.frame_rate)};
    // Seeded with the run's seed, so the bot adds no randomness that would differ between two runs
    // of the same options.
    Bot bot(o.seed);
    SampleClock samples;
    const engine::replay::Frame* playing = nullptr;  // the replay's frame about to run
    bool misfit = false;
    // The order matters: work posted to the main thread runs first, then the input for this frame
    // is set, then the log is sampled, and recording comes last so that it sees the input just
    // given.
    auto before_frame = [&] {
        services.main_thread.drain();
        if (playing) {
            if (!play_frame(*playing, world, hand, error)) misfit = true;
        } else {
            world.input().set_joystick(steering(o.steer, world, bot));
            // Without a panel, or when it has no such controller, offer is null and the hand does
            // nothing this frame.
            engine::Entity* panel = world.find_with_tag("LevelUpPanel");
            auto* offer = panel ? panel->get<game::LevelUpController>() : nullptr;
            if (offer) hand.play(*offer);
        }
        samples.tick(log);
        recording.frame(world, frame);
    };

    const auto wall0 = std::chrono::steady_clock::now();
    s.talents = battle.enter(o.screen);
    // Game time is counted from after the screen is entered, while the wall clock above also
    // covers entering it.
    const double t0 = world.game_time();
    if (replaying) {
        // Every frame the file holds, as it came, and nothing after.
        for (const engine::replay::Frame& f : replay.frames) {
            playing = &f;
            before_frame();
            // Checked before the world moves, so a frame whose recorded press could not be played
            // is not run. Each frame that does run uses its own recorded length instead of the
            // fixed one.
            if (misfit || file.error()) break;
            world.frame(f.delta);
        }
    } else {
        // The 1e-9 in the stop test absorbs rounding, so a sum of steps a hair short of the limit
        // costs no extra frame. For 300 seconds asked, the cap is 300 * 2 + 10 = 610. A run
        // stopped by the cap reads as "time limit", because the log never saw a game over.
        engine::HeadlessRunner runner(world, frame);
        runner.before_each_frame(before_frame);
        // Until the run ends (the game stops for good), the time is up or the log cannot be
        // kept. Frames spent on an offer or a video pass no game time, hence the room in the
        // frame cap.
        runner.run_until(
            [&] { return log.over || file.error() || world.game_time() - t0 >= o.seconds - 1e-9; },
            o.seconds * 2.0 + 10.0);
    }
    s.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();

    s.screen = o.screen;
    // The night the stage played: the boss stage's own, not the saved one.
    const game::GlobalToolBox* box = game::GlobalToolBox::globalToolBox;
    s.night = box ? box->nightLevel : o.night.value_or(0);
    s.game_seconds = world.game_time() - t0;
    s.spawned = log.spawned;
    s.killed = log.killed;
    s.despawned = log.despawned;
    s.gems = log.gems;
    s.picks = hand.picks();
    s.rerolls = log.rerolls;
    s.pick_twos = log.pick_twos;
    s.suctions = log.suctions;
    s.ads = log.ads;
    // Follows the options, not the counts, so an extra that was asked for but never used is still
    // printed, as 0.
    s.extras = o.reroll != Extra::Never || o.pick_two != Extra::Never || o.suction;
    s.damage = log.damage;
    // Without a player object the level and hit points keep the values the summary came with.
    if (const game::PlayerController* p = game::PlayerController::palyer) {
        s.level = p->playerLevel;
        s.hp = p->Hp;
        s.hp_max = p->HpMax;
    }
    s.mode = log.over ? log.over_mode : mode_of(o.screen);
    s.reward = log.over_reward;
    s.boss_damage = log.over_boss_damage;
    s.endless_minutes = log.over_endless_minutes;
    // Needs hp and mode from above. Death is tested before the mode, so a boss battle that is over
    // with 0 hit points reads "died", not "time up".
    s.ended = !log.over ? "time limit" : s.hp <= 0 ? "died" : s.mode == 2 ? "time up" : "daybreak";
    // The log writes to the stream of the event file, so the battle is unhooked before that file
    // is closed.
    battle.unhook();
    // A log cut short would read as a run that ended early.
    if (const std::error_code ec = file.close()) {
        error = o.events_path + ": cannot be written (" + ec.message() + ")";
        return false;
    }
    if (!recording.close()) {
        error = o.record_path + ": cannot be written";
        return false;
    }
    // Left to the end so that both files are closed first. The text play_frame put in error stays,
    // unless a failed close has replaced it or returned already.
    return !misfit;
}

void print(const Summary& s, std::ostream& out) {
    // Writes the total, then the share of each kind: bat 3 and rat 2 give "enemies killed 5: bat
    // 3, rat 2". An empty map gives just the 0, since the separator is written only with an entry.
    auto by_kind = [&out](const char* what, const std::map<std::string, int, std::less<>>& m) {
        int total = 0;
        for (const auto& [kind, n] : m) total += n;
        out << what << " " << total;
        const char* sep = ": ";
        for (const auto& [kind, n] : m) {
            out << sep << kind << " " << n;
            sep = ", ";
        }
        out << "\n";
    };
    out.setf(std::ios::fixed);
    out.precision(2);
    out << "screen " << s.screen << " night " << s.night << "\n";
    out << "game seconds " << s.game_seconds << ", wall seconds " << s.wall_seconds << "\n";
    by_kind("enemies spawned", s.spawned);
    by_kind("enemies killed", s.killed);
    out << "enemies left behind " << s.despawned << ", gems collected " << s.gems
        << ", cards taken " << s.picks << "\n";
    if (s.extras) {
        out << "re-rolls " << s.rerolls << ", pick-twos " << s.pick_twos << ", suctions "
            << s.suctions << ", videos watched " << s.ads << "\n";
    }
    if (!s.talents.empty()) {
        out << "talents equipped " << s.talents.size();
        const char* sep = ": ";
        for (const auto& [weapon, grade] : s.talents) {
            out << sep << "#" << weapon << " grade " << grade;
            sep = ", ";
        }
        out << "\n";
    }
    if (!s.damage.empty()) {
        double total = 0;
        for (const auto& [weapon, d] : s.damage) total += d;
        // Adding 0.5 before the cut to an integer rounds to the nearest. The total is rounded on
        // its own, so the parts need not add up to it: two weapons with 1.4 each print as 1 and 1,
        // with a total of 3.
        out << "weapon damage " << static_cast<long long>(total + 0.5);
        const char* sep = ": ";
        for (const auto& [weapon, d] : s.damage) {
            out << sep << "#" << weapon << " " << static_cast<long long>(d + 0.5);
            sep = ", ";
        }
        out << "\n";
    }
    out.precision(1);
    out << "player level " << s.level << ", hit points " << s.hp << " / " << s.hp_max << "\n";
    out << "ended: " << s.ended;
    // A run stopped by the time limit has no game over, so there is no reward or mode result to
    // show.
    if (s.ended != "time limit") {
        out << " (reward " << s.reward;
        if (s.mode == 1) out << ", minutes survived " << s.endless_minutes;
        if (s.mode == 2) out << ", boss damage " << s.boss_damage;
        out << ")";
    }
    out << "\n";
    // The second test keeps the line for a replay cut before its first whole frame, which has 0
    // frames.
    if (s.replay_frames > 0 || s.replay_cut_short) {
        out << "replay frames " << s.replay_frames
            << (s.replay_cut_short ? ", cut short: played to the cut" : "") << "\n";
    }
}

}  // namespace sim
