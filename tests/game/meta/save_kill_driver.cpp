// Plays the game's saving flows on a real data directory, for ever, until it is killed; and
// checks, after a kill, that what the next process loads is a state the game could have
// reached: the one before or after the operation under way at the kill.
//
//   save_kill_driver run DIR SEED [FLOWS]  loop until killed; FLOWS picks from "ndecst" (below),
//                                          all by default
//   save_kill_driver check DIR             exit 0 when the saved values and talents are
//                                          exactly those before or after the operation under
//                                          way at the kill; 1 (with a line saying why) when
//                                          not. The line names the operation's flow.
//
// The flows, each the game's own behaviours on a cut-down screen:
//   n  a night to daybreak: the night's reward and the next night (N), then maybe the
//      rewarded video that doubles the reward (A)
//   d  a night lost at a random second: its reward (G), maybe doubled (A)
//   e  an endless run's end: the best minutes (M), then talents equipped (E) and the bag broken
//      down for spirit energy (K)
//   c  a cultivation level bought on either track (C), or refused for want of spirit energy
//   s  the spirit spring: a new day's reset when the panel is shown (R), a drink after its video
//      (S)
//   t  the main menu's talent draws: a new day's reset when the panel is shown (T), a draw
//      after its video (W), then its bag worked through as at an endless end (E, K)
//
// DIR holds the game's data as the desktop keeps it: preferences.json, and data/ with the
// talent file. Before each operation the driver appends to DIR/journal.txt what the saved
// state will be once it is done (a plain write: a killed process's writes are in the kernel
// already). Each run begins with a line of the state it loaded (B), so an operation a kill cut
// short is never taken for done. A run, and a check, start as the game does: temporary files
// a killed save left are swept, and the first-run values fill absent keys.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/headless/headless_runner.h"
#include "engine/headless/headless_services.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/file_preferences.h"
#include "engine/platform/files.h"
#include "engine/scene/entity.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "game/ads/reward_ad_script.h"
#include "game/core/global_tool_box.h"
#include "game/core/network_service.h"
#include "game/core/run_statics.h"
#include "game/core/saved_keys.h"
#include "game/frontend/game_ui_controller.h"
#include "game/frontend/saved_progress.h"
#include "game/meta/cultivation_panel.h"
#include "game/meta/endless_panel_screen.h"
#include "game/meta/main_panels_screen.h"
#include "game/meta/main_talent_panels.h"
#include "game/meta/main_talent_screen.h"
#include "game/meta/spirit_spring.h"
#include "game/meta/talent_controller.h"
#include "game/meta/talent_file.h"
#include "game/player/player_controller.h"
#include "game/screens/game_stack.h"
#include "game/screens/talent_panel.h"

namespace {

namespace fs = std::filesystem;
namespace keys = game::keys;
using game::GlobalToolBox;

// The saved values the flows change, and the equipped talents as the talent file writes them.
struct State {
    std::array<std::string, 10> values;  // "-" for an absent key
    std::string talents;
    bool operator==(const State&) const = default;
};

struct Key {
    std::string_view name;
    bool text;
};
constexpr std::array<Key, 10> kKeys{{{keys::kLQ, false},
                                     {keys::kNightLevel, false},
                                     {keys::kPlayerLevel, false},
                                     {keys::kGlobalExpSpeedLevel, false},
                                     {keys::kQDNums, false},
                                     {keys::kLocalTime, true},
                                     {keys::kNetWorkDate, true},
                                     {keys::kEndlessSurviveTime, false},
                                     {keys::kNetWorkDateTalent, true},
                                     {keys::kTalentQDNums, false}}};
enum Slot {
    kLQ,
    kNight,
    kPlayerLevel,
    kExpLevel,
    kDrinks,
    kDrinkTime,
    kDate,
    kMinutes,
    kDrawDate,
    kDraws
};

// The operation of a journal line; B is the state a run began with.
struct Entry {
    char kind = 'B';
    State state;
};

// An operation that saves nothing, never journalled.
constexpr char kNoSave = '-';

const char* flow_of(char kind) {
    switch (kind) {
        case 'N':
            return "daybreak";
        case 'G':
            return "night-lost";
        case 'A':
            return "doubling";
        case 'M':
            return "endless-end";
        case 'E':
            return "talent-equip";
        case 'K':
            return "talent-breakdown";
        case 'C':
            return "cultivation";
        case 'R':
            return "spring-new-day";
        case 'T':
            return "draws-new-day";
        case 'W':
            return "talent-draw";
        case 'S':
            return "spring-drink";
        default:
            return "start";
    }
}

// Journal lines are one per entry: newlines and backslashes in a value are escaped.
std::string escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            out += s[++i] == 'n' ? '\n' : s[i];
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string encode(const Entry& e) {
    std::string line(1, e.kind);
    for (const std::string& v : e.state.values) line += "\t" + escape(v);
    return line + "\t" + escape(e.state.talents) + "\n";
}

std::optional<Entry> decode(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string_view::npos; from = tab + 1)
        fields.push_back(unescape(line.substr(from, tab - from)));
    fields.push_back(unescape(line.substr(from)));
    if (fields.size() != kKeys.size() + 2 || fields[0].size() != 1) return std::nullopt;
    Entry e;
    e.kind = fields[0][0];
    for (std::size_t i = 0; i < kKeys.size(); ++i) e.state.values[i] = fields[i + 1];
    e.state.talents = fields.back();
    return e;
}

fs::path journal_path(const fs::path& dir) {
    return dir / "journal.txt";
}

void append(const fs::path& dir, const Entry& e) {
    const std::string line = encode(e);
    const int fd = ::open(journal_path(dir).c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        std::perror("journal");
        std::exit(2);
    }
    ::close(fd);
}

// The journal's last whole lines, read from its tail (a line the kill cut short was never
// followed by its operation).
std::vector<Entry> read_journal_tail(const fs::path& dir) {
    constexpr std::streamoff kTail = 1 << 16;  // a line is well under a kilobyte
    std::ifstream in(journal_path(dir), std::ios::binary | std::ios::ate);
    std::vector<Entry> out;
    if (!in) return out;
    const std::streamoff size = in.tellg();
    const std::streamoff start = size > kTail ? size - kTail : 0;
    std::string text(static_cast<std::size_t>(size - start), '\0');
    in.seekg(start);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    std::size_t from = 0;
    if (start > 0) from = text.find('\n') + 1;  // the first line may be cut
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) {
        if (auto e = decode(std::string_view(text).substr(from, nl - from))) out.push_back(*e);
    }
    return out;
}

// Cuts a line the last kill left half written, so the next line starts on its own.
void drop_partial_line(const fs::path& dir) {
    std::error_code ec;
    const auto size = fs::file_size(journal_path(dir), ec);
    if (ec || size == 0) return;
    std::ifstream in(journal_path(dir), std::ios::binary);
    std::uintmax_t keep = 0;
    std::string chunk(1 << 16, '\0');
    for (std::uintmax_t at = 0; at < size; at += chunk.size()) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        const std::size_t nl = std::string_view(chunk.data(), got).rfind('\n');
        if (nl != std::string_view::npos) keep = at + nl + 1;
    }
    if (keep < size) fs::resize_file(journal_path(dir), keep);
}

// Files a killed atomic write leaves (".<name>.tmp-XXXXXX"), matched more loosely than the
// sweep matches them, so a name it misses still counts.
int count_temporaries(const fs::path& dir) {
    int n = 0;
    std::error_code ec;
    for (const fs::path& d : {dir, dir / "data"}) {
        for (const auto& e : fs::directory_iterator(d, ec)) {
            const std::string name = e.path().filename().string();
            n += name.starts_with(".") && name.find(".tmp-") != std::string::npos;
        }
    }
    return n;
}

bool any_corrupt_copy(const fs::path& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    }
    return false;
}

// A night battle and the endless stage cut down to their ends: the tool box and its clock,
// the player, and the canvas with the in-run menus' reward panel, double button and the real
// talent panel.
struct BattleEndScreen {
    static constexpr const char* kName = "SaveKillBattle";
    GlobalToolBox* box = nullptr;
    game::GameUIController* ui = nullptr;
    game::PlayerController* player = nullptr;
    game::TalentController* talents = nullptr;

    void register_in(engine::World& world, const game::Inventory& weapons) {
        world.register_screen(kName, [this, weapons](engine::World& w) { make(w, weapons); });
    }

private:
    void make(engine::World& w, const game::Inventory& weapons) {
        box = &w.create("GlobalToolBox").add<GlobalToolBox>();
        box->TimeText = &w.create("TimeText").add<engine::Text>();
        box->enemysTransform.push_back(w.create("EnemyHome"));
        engine::Entity& p = w.create("Player");
        p.set_tag("Player");
        player = &p.add<game::PlayerController>();
        engine::Entity& canvas = w.create("Canvas");
        canvas.set_tag("GlobleCanvas");
        canvas.add<engine::Canvas>();
        ui = &canvas.add<game::GameUIController>();
        engine::Entity& lq = canvas.create_child("LQPanel");
        ui->LQPanel = lq;
        ui->LQText = &lq.create_child("LQText").add<engine::Text>();
        ui->doubleButton = &lq.create_child("DoubleButton").add<engine::Button>();
        lq.set_active(false);
        engine::Entity& panel = game::build_talent_panel(w, canvas, weapons);
        ui->talentPanel = panel;
        talents = panel.get<game::TalentController>();
    }
};

std::int32_t plus(const std::string& lq, std::int64_t amount) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::stoll(lq) + amount, INT32_MIN, INT32_MAX));
}

// The game as a fresh process on the data directory, started as the desktop game starts.
class Process {
public:
    Process(const fs::path& dir, std::uint64_t seed)
        : swept(engine::remove_stray_temporaries(dir) +
                engine::remove_stray_temporaries(dir / "data")),
          prefs(dir / "preferences.json", fakes.log, fakes.clock),
          files(dir / "data", fakes.log),
          stack(
              engine::Services{fakes.settings, prefs, files, fakes.http, fakes.device, fakes.clock,
                               fakes.toasts, fakes.ads, fakes.log, fakes.main_thread},
              nullptr, seed),
          runner(stack.world()) {
        fakes.settings.ad_app_id = "a1b2c3d4e5f6a7";
        fakes.settings.ad_key = "0123456789abcdef0123456789abcdef";
        fakes.settings.ad_reward_ids = {"f0e1d2c3b4a596"};
        game::reset_process_statics();
        game::reset_ad_statics();
        game::register_screens(stack);
        game::load_talent_file(files, GlobalToolBox::talentInventory, fakes.log);
        keys::apply_first_run_defaults(prefs, fakes.toasts);
        // The clock goes on from the last saved day and the last drink's time, so the spring's
        // minute and both daily counts follow from what is saved.
        engine::LocalDateTime start{2026, 12, 25, 12, 0, 0};
        const std::string day = std::max(prefs.get_string(keys::kNetWorkDate),
                                         prefs.get_string(keys::kNetWorkDateTalent));
        if (auto d = game::parse_date(day)) start = *d;
        if (auto t = game::parse_time_of_day(prefs.get_string(keys::kLocalTime), start)) start = *t;
        fakes.clock.set(start);
        runner.before_each_frame([this] { fakes.main_thread.drain(); });
    }

    State now() const {
        State s;
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            const std::string_view k = kKeys[i].name;
            s.values[i] = !prefs.has(k)   ? "-"
                          : kKeys[i].text ? prefs.get_string(k)
                                          : std::to_string(prefs.get_int(k));
        }
        s.talents = game::talent_file_text(GlobalToolBox::talentInventory);
        return s;
    }

    int swept;  // first, as the game's start sweeps before it reads anything
    engine::HeadlessServices fakes;
    engine::FilePreferences prefs;
    engine::DirectoryFiles files;
    game::GameStack stack;
    engine::HeadlessRunner runner;
};

int check(const fs::path& dir) {
    const int temporaries = count_temporaries(dir);
    Process p(dir, 1);
    const State loaded = p.now();
    const std::vector<Entry> journal = read_journal_tail(dir);
    const char* kind = journal.empty() ? "start" : flow_of(journal.back().kind);
    auto fail = [&](const std::string& why) {
        std::cout << "FAIL " << kind << ": " << why << "\n";
        return 1;
    };
    if (any_corrupt_copy(dir)) return fail("a saved file was unreadable and moved aside");
    if (p.fakes.log.error_count() > 0) return fail("the start logged " + p.fakes.log.errors()[0]);
    if (count_temporaries(dir) > 0) return fail("temporary files survived the start");
    const std::string left = " temporaries " + std::to_string(temporaries);
    if (journal.empty()) {
        std::cout << "ok start: killed before the first operation" << left << "\n";
        return 0;
    }
    const Entry& last = journal.back();
    if (loaded == last.state) {
        std::cout << "ok " << kind << ": complete" << left << "\n";
        return 0;
    }
    if (last.kind != 'B' && journal.size() >= 2 && loaded == journal[journal.size() - 2].state) {
        std::cout << "ok " << kind << ": within" << left << "\n";
        return 0;
    }
    // The keys where the disk, the state before and the state after differ.
    const State* before = journal.size() >= 2 ? &journal[journal.size() - 2].state : nullptr;
    std::string disk = "the disk holds";
    std::string was = "; before:";
    std::string will = "; after:";
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const bool same = loaded.values[i] == last.state.values[i] &&
                          (!before || loaded.values[i] == before->values[i]);
        if (same) continue;
        const std::string k = " " + std::string(kKeys[i].name) + " ";
        disk += k + loaded.values[i];
        if (before) was += k + before->values[i];
        will += k + last.state.values[i];
    }
    if (loaded.talents != last.state.talents) disk += " other talents";
    const std::string why = disk + (before ? was : "") + will;
    return fail(why);
}

[[noreturn]] void broken(const std::string& why) {
    std::cerr << why << "\n";
    std::exit(2);
}

class Flows {
public:
    Flows(Process& p, const fs::path& dir) : p_(p), dir_(dir), dice_(p.stack.world().random()) {
        battle_.register_in(p.stack.world(), test::shipped_weapons());
        panels_.register_in(p.stack.world());
        main_talents_.register_in(p.stack.world(), test::shipped_weapons());
        // As the boot screen does: the SDK started and the first video loaded.
        game::RewardAdScript::InitAds(p.stack.world());
        game::RewardAdScript::LoadRewardAD(p.stack.world());
        p.runner.step();
    }

    void night_to_daybreak() {
        start_battle(0);
        const int n = battle_.box->nightLevel;
        State after = p_.now();
        after.values[kLQ] =
            std::to_string(plus(after.values[kLQ], game::GameUIController::NightReward(0, n)));
        after.values[kNight] = std::to_string(n + 1);
        op('N', after, [&] { p_.runner.run_for(480.5); });
        maybe_double(0, n);
    }

    void night_lost() {
        start_battle(0);
        const int n = battle_.box->nightLevel;
        const int t = dice_.range(1, 480);
        State after = p_.now();
        after.values[kLQ] =
            std::to_string(plus(after.values[kLQ], game::GameUIController::NightReward(t, n)));
        op('G', after, [&] {
            battle_.player->Hp = 0;
            game_over(t);
        });
        maybe_double(t, n);
    }

    void endless_end() {
        start_battle(1);
        const int t = 60 * dice_.range(2, 32);
        State after = p_.now();
        if (t / 60 > std::stoi(after.values[kMinutes]))
            after.values[kMinutes] = std::to_string(t / 60);
        op('M', after, [&] { game_over(t); });
        work_through(*battle_.talents);
    }

    void cultivation() {
        open_panels();
        const bool exp_track = dice_.range(0, 2) == 0;
        State after = p_.now();
        const int night = std::stoi(after.values[kNight]);
        const int level = std::stoi(after.values[exp_track ? kExpLevel : kPlayerLevel]);
        const int price =
            exp_track ? game::exp_speed_level_price(level) : game::player_level_price(level);
        const bool open = exp_track ? night >= 3 && level < 15 : level < 400;
        if (open && std::stoi(after.values[kLQ]) >= price) {
            after.values[kLQ] = std::to_string(plus(after.values[kLQ], -price));
            after.values[exp_track ? kExpLevel : kPlayerLevel] = std::to_string(level + 1);
        }
        game::LevelUpPanelController& panel = panels_.levels();
        op('C', after, [&] {
            if (exp_track)
                panel.GlobalExpSpeedUp();
            else
                panel.LevelUpButtonDown();
        });
    }

    void spring() {
        open_panels();
        engine::FakeClock& clock = p_.fakes.clock;
        const bool exhausted = std::stoi(p_.now().values[kDrinks]) >= 5;
        clock.advance(exhausted ? 24 * 3600 : 61);
        const std::string today = engine::to_date_string(clock.now());
        State reset = p_.now();
        if (today > reset.values[kDate]) {
            reset.values[kDate] = today;
            reset.values[kDrinks] = "0";
        }
        // Showing the panel saves only on a new day.
        op(reset == p_.now() ? kNoSave : 'R', reset, [&] {
            panels_.spring->set_active(false);
            panels_.spring->set_active(true);
            p_.runner.step();
        });
        if (std::stoi(reset.values[kDrinks]) >= 5) return;
        State drunk = reset;
        // What the panel shows it will pay (the night it reads is capped).
        drunk.values[kLQ] = std::to_string(plus(drunk.values[kLQ], panels_.qd().reward()));
        drunk.values[kDrinks] = std::to_string(std::stoi(drunk.values[kDrinks]) + 1);
        drunk.values[kDrinkTime] = game::to_time_of_day_string(clock.now());
        op('S', drunk, [&] {
            panels_.qd().SingleQD();
            watch();
        });
    }

    void talent_draws() {
        show(test::MainTalentScreen::kName);
        engine::FakeClock& clock = p_.fakes.clock;
        auto count = [](const std::string& v) { return v == "-" ? 0 : std::stoi(v); };
        if (count(p_.now().values[kDraws]) >= 5) clock.advance(24 * 3600);
        const std::string today = engine::to_date_string(clock.now());
        State reset = p_.now();
        if (today > reset.values[kDrawDate]) {
            reset.values[kDrawDate] = today;
            reset.values[kDraws] = "0";
        }
        game::GetTalentByAd& draws = *main_talents_.draws;
        // The draw face shown afresh through the panel's button, as the player opens it.
        op(reset == p_.now() ? kNoSave : 'T', reset, [&] {
            main_talents_.panel->set_active(true);
            draws.entity().set_active(false);
            main_talents_.main->TalentPanelADButtonDown();
            p_.runner.step();
        });
        if (count(reset.values[kDraws]) >= 5) return;
        State drawn = reset;
        drawn.values[kDraws] = std::to_string(count(reset.values[kDraws]) + 1);
        op('W', drawn, [&] {
            draws.GetTalentAgain();
            watch();
        });
        work_through(draws);
    }

private:
    // Equips talents of the bag at random, until it is empty or broken down.
    void work_through(game::TalentBagPanel& talents) {
        while (!talents.bag().empty()) {
            if (dice_.range(0, 4) == 0) {
                int worth = 0;
                for (const game::TalentData& d : talents.bag())
                    worth += game::break_down_value(d.level);
                State sold = p_.now();
                sold.values[kLQ] = std::to_string(plus(sold.values[kLQ], worth));
                op('K', sold, [&] { talents.BreakDownTalent(); });
                return;
            }
            const int pick = dice_.range(0, static_cast<int>(talents.bag().size()));
            const game::TalentData picked = talents.bag()[static_cast<std::size_t>(pick)];
            // Equipping puts the picked talent into its weapon's slot, whatever was there.
            game::MyTalentInventory equipped = GlobalToolBox::talentInventory;
            equipped.talentDatas[static_cast<std::size_t>(picked.index)] = picked;
            State after_equip = p_.now();
            after_equip.talents = game::talent_file_text(equipped);
            op('E', after_equip, [&] {
                talents.currentClickTalentNum = pick;
                talents.EquipButtonDown();
            });
        }
    }

    // Journals the state `after`, runs the operation and insists it got there.
    template <class F>
    void op(char kind, const State& after, F&& operation) {
        if (kind != kNoSave) append(dir_, Entry{kind, after});
        operation();
        if (!(p_.now() == after)) {
            std::string keys_only;
            for (const State& st : {after, p_.now()}) {
                keys_only += "\n ";
                for (const std::string& v : st.values) keys_only += " " + v;
            }
            broken(std::string("the ") + flow_of(kind) +
                   " did not reach the first line:" + keys_only);
        }
    }

    void start_battle(int mode) {
        GlobalToolBox::gameMode = mode;
        GlobalToolBox::whichNight = 0;
        p_.stack.world().set_time_scale(1.0f);
        p_.stack.world().load_screen_now(BattleEndScreen::kName);
        p_.runner.step();
        shown_.clear();
    }

    void game_over(int t) {
        battle_.box->time = t;
        p_.stack.world().set_time_scale(0.0f);
        battle_.ui->GameOver();
    }

    void maybe_double(int t, int n) {
        if (dice_.range(0, 2) == 0) return;
        State after = p_.now();
        after.values[kLQ] =
            std::to_string(plus(after.values[kLQ], game::GameUIController::DoubleAmount(0, t, n)));
        op('A', after, [&] {
            battle_.ui->DoubleButtonDown();
            watch();
        });
    }

    // Lets the video a button asked for play and close: the broker pays the asking panel,
    // and loads the next video.
    void watch() {
        p_.runner.step();
        p_.runner.step();
    }

    void open_panels() { show(test::MainPanelsScreen::kName); }

    // Loads a screen of the main menu unless it is the one on show.
    void show(const std::string& screen) {
        if (shown_ == screen) return;
        p_.stack.world().set_time_scale(1.0f);
        p_.stack.world().load_screen_now(screen);
        p_.runner.step();
        shown_ = screen;
    }

    Process& p_;
    fs::path dir_;
    engine::Random& dice_;
    BattleEndScreen battle_;
    test::MainPanelsScreen panels_;
    test::MainTalentScreen main_talents_;
    std::string shown_;  // the main menu's screen on show; "" in a battle
};

[[noreturn]] void run(const fs::path& dir, std::uint64_t seed, std::string_view flows) {
    Process p(dir, seed);
    drop_partial_line(dir);
    append(dir, Entry{'B', p.now()});
    Flows f(p, dir);
    engine::Random& dice = p.stack.world().random();
    while (true) {
        switch (flows[static_cast<std::size_t>(dice.range(0, static_cast<int>(flows.size())))]) {
            case 'n':
                f.night_to_daybreak();
                break;
            case 'd':
                f.night_lost();
                break;
            case 'e':
                f.endless_end();
                break;
            case 'c':
                f.cultivation();
                break;
            case 's':
                f.spring();
                break;
            case 't':
                f.talent_draws();
                break;
            default:
                broken("unknown flow in '" + std::string(flows) + "'");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "check" && argc == 3) return check(argv[2]);
    if (mode == "run" && (argc == 4 || argc == 5))
        run(argv[2], std::stoull(argv[3]), argc == 5 ? argv[4] : "ndecst");
    std::cerr << "usage: save_kill_driver run DIR SEED [FLOWS] | check DIR\n";
    return 2;
}
