// Equips and breaks down talents on the real end panel over a real data directory, for ever,
// until it is killed; and checks, after a kill, that what the next process loads is what the
// last one had when it died.
//
//   talent_kill_driver run DIR SEED   loop until killed
//   talent_kill_driver check DIR      exit 0 when the talents and spirit energy on disk are
//                                     exactly those before or after the operation under way
//                                     at the kill; 1 (with a line saying why) when not
//
// Before each operation the driver appends to DIR/journal.txt what the equipped talents and
// the spirit energy will be once it is done (a plain write: a killed process's writes are in
// the kernel already, only the machine going down would lose them). A kill lands before, inside
// or after an operation, so the next process must load the last line's state or the one before.
// Each run begins with a line of the state it loaded, so an operation a kill cut short is never
// taken for done.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/headless/headless_runner.h"
#include "engine/headless/headless_services.h"
#include "engine/platform/file_preferences.h"
#include "engine/platform/files.h"
#include "game/core/global_tool_box.h"
#include "game/core/run_statics.h"
#include "game/core/saved_keys.h"
#include "game/meta/endless_panel_screen.h"
#include "game/meta/talent_controller.h"
#include "game/meta/talent_file.h"
#include "game/screens/game_stack.h"

namespace {

namespace fs = std::filesystem;
using game::GlobalToolBox;

// What the disk holds: the talent file's text for the equipped list, and "LQ".
struct State {
    std::int32_t lq = 0;
    std::string talents;
    bool operator==(const State&) const = default;
};

struct Entry {
    char kind = 'B';  // B the state a run began with, E an equip, D a break-down
    State state;
};

std::string journal_path(const fs::path& dir) {
    return (dir / "journal.txt").string();
}

void append(const fs::path& dir, const Entry& e) {
    const std::string line =
        std::string(1, e.kind) + " " + std::to_string(e.state.lq) + " " + e.state.talents + "\n";
    const int fd = ::open(journal_path(dir).c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        std::perror("journal");
        std::exit(2);
    }
    ::close(fd);
}

// The journal's last whole lines (a line the kill cut short was never followed by its
// operation), read from its tail: it grows by megabytes a second.
std::vector<Entry> read_journal_tail(const fs::path& dir) {
    constexpr std::streamoff kTail = 1 << 16;  // a line is a few kilobytes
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
        const std::string line = text.substr(from, nl - from);
        const std::size_t space = line.find(' ', 2);
        Entry e;
        e.kind = line[0];
        e.state.lq = std::stoi(line.substr(2, space - 2));
        e.state.talents = line.substr(space + 1);
        out.push_back(std::move(e));
    }
    return out;
}

// The game as a fresh process on the data directory: the shipped content, the talent file.
class Process {
public:
    Process(const fs::path& dir, std::uint64_t seed)
        : prefs(dir / "preferences.json", fakes.log, fakes.clock),
          files(dir, fakes.log),
          stack(
              engine::Services{fakes.settings, prefs, files, fakes.http, fakes.device, fakes.clock,
                               fakes.toasts, fakes.ads, fakes.log, fakes.main_thread},
              nullptr, seed),
          runner(stack.world()) {
        game::reset_process_statics();
        game::register_screens(stack);
        game::load_talent_file(files, GlobalToolBox::talentInventory, fakes.log);
    }

    // The list the weapons read and the spirit energy; in a fresh process, what is on disk.
    State now() const {
        return State{prefs.get_int(game::keys::kLQ),
                     game::talent_file_text(GlobalToolBox::talentInventory)};
    }

    engine::HeadlessServices fakes;
    engine::FilePreferences prefs;
    engine::DirectoryFiles files;
    game::GameStack stack;
    engine::HeadlessRunner runner;
};

int check(const fs::path& dir) {
    Process p(dir, 1);
    const State loaded = p.now();
    const std::vector<Entry> journal = read_journal_tail(dir);
    if (journal.empty()) {
        // Killed before its first line: nothing may have been written.
        const bool untouched = loaded.lq == 0 && !fs::exists(dir / game::kTalentFileName);
        std::cout << (untouched ? "ok: killed before the first operation\n"
                                : "FAIL: files changed before any operation was journalled\n");
        return untouched ? 0 : 1;
    }
    const Entry& last = journal.back();
    if (loaded == last.state) {
        std::cout << "ok: the last operation complete (" << last.kind << ")\n";
        return 0;
    }
    if (last.kind != 'B' && journal.size() >= 2 && loaded == journal[journal.size() - 2].state) {
        std::cout << "ok: killed within an operation (" << last.kind << ")\n";
        return 0;
    }
    std::cout << "FAIL: the disk holds LQ " << loaded.lq << " and talents\n  " << loaded.talents
              << "\nbut the last line (" << last.kind << ") says LQ " << last.state.lq << " and\n  "
              << last.state.talents << "\n";
    return 1;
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

// A run's end, its bag worked through by equips and break-downs, for ever.
[[noreturn]] void run(const fs::path& dir, std::uint64_t seed) {
    Process p(dir, seed);
    drop_partial_line(dir);
    append(dir, Entry{'B', p.now()});
    test::EndlessPanelScreen screen;
    screen.register_in(p.stack.world(), test::shipped_weapons());
    engine::Random& dice = p.stack.world().random();
    while (true) {
        p.stack.world().load_screen_now(game::kEndlessScene);
        p.runner.step();
        screen.game_over(p.stack.world(), 60 * dice.range(2, 32));
        game::TalentController& talents = *screen.talents;
        while (!talents.bag().empty()) {
            if (dice.range(0, 4) == 0) {
                game::MyTalentInventory unchanged = GlobalToolBox::talentInventory;
                int worth = 0;
                for (const game::TalentData& t : talents.bag())
                    worth += game::break_down_value(t.level);
                const State after{p.prefs.get_int(game::keys::kLQ) + worth,
                                  game::talent_file_text(unchanged)};
                append(dir, Entry{'D', after});
                talents.BreakDownTalent();
                if (!(p.now() == after)) {
                    std::cerr << "break-down did not pay " << worth << "\n";
                    std::exit(2);
                }
                break;
            }
            const int pick = dice.range(0, static_cast<int>(talents.bag().size()));
            const game::TalentData picked = talents.bag()[static_cast<std::size_t>(pick)];
            // Equipping puts the picked talent into its weapon's slot, whatever was there.
            game::MyTalentInventory equipped = GlobalToolBox::talentInventory;
            equipped.talentDatas[static_cast<std::size_t>(picked.index)] = picked;
            const State after{p.prefs.get_int(game::keys::kLQ), game::talent_file_text(equipped)};
            append(dir, Entry{'E', after});
            talents.currentClickTalentNum = pick;
            talents.EquipButtonDown();
            if (!(p.now() == after)) {
                std::cerr << "equip of bag entry " << pick << " left another list\n";
                std::exit(2);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "check" && argc == 3) return check(argv[2]);
    if (mode == "run" && argc == 4) run(argv[2], std::stoull(argv[3]));
    std::cerr << "usage: talent_kill_driver run DIR SEED | check DIR\n";
    return 2;
}
