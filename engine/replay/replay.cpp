/*
 * Turns live input into recorded frames, streams them to disk in blocks, and feeds recorded frames
 * back into an Input. capture() builds a Frame, Writer::add() batches frames by their recorded
 * deltas, and the encode functions supply the bytes of each block. A Writer goes through open(),
 * add() and close() in that order, and add() without an open file drops the frame. apply()
 * reverses capture() except for presses, whose text is an entity path of the form path_of() builds
 * and find_path() resolves.
 */
#include "engine/replay/replay.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"

namespace engine::replay {

// Scans in stored order, so with duplicate keys the first entry wins. The pointer aims into `ints`
// and goes stale once that vector changes.
const std::int64_t* Header::find_int(std::string_view key) const {
    for (const auto& [k, v] : ints)
        if (k == key) return &v;
    return nullptr;
}

const std::string* Header::find_string(std::string_view key) const {
    for (const auto& [k, v] : strings)
        if (k == key) return &v;
    return nullptr;
}

bool Writer::open(const std::string& path, const Header& header, std::string& error) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    failed_ = false;
    pending_.clear();
    // The deltas in the file start from a default Frame, and parse() starts from the same one.
    // Carrying over the last run's frame would shift every decoded value.
    previous_ = {};
    pending_seconds_ = 0;
    count_ = written_ = 0;
    write_block(file_start() + encode_header_block(header));
    return true;
}

// The first failure sticks: later blocks are skipped, so nothing follows a torn block, and close()
// returns false.
void Writer::write_block(const std::string& block) {
    if (!file_ || failed_) return;
    if (std::fwrite(block.data(), 1, block.size(), file_) != block.size() || std::fflush(file_)) {
        failed_ = true;
    }
}

void Writer::flush_frames() {
    if (pending_.empty()) return;
    // written_ is the index of this block's first frame, which parse() checks against the frames
    // it already has. previous_ is updated by the call, so the next block continues from this
    // one's last frame.
    write_block(encode_frames_block(written_, pending_, previous_));
    written_ += pending_.size();
    pending_.clear();
    pending_seconds_ = 0;
}

void Writer::add(Frame frame) {
    if (!file_) return;
    pending_seconds_ += frame.delta.value;
    pending_.push_back(std::move(frame));
    ++count_;
    // By recorded time rather than the clock, so the same run writes the same bytes.
    if (pending_seconds_ >= 1.0) flush_frames();
}

bool Writer::close() {
    // Calling this again is harmless and repeats the last result, which open() and the destructor
    // rely on.
    if (!file_) return !failed_;
    flush_frames();
    // Comes after flush_frames(), because count_ includes the pending frames and the reader
    // demands that the end block's count match.
    write_block(encode_end_block(count_));
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

// Events are grouped by kind in a fixed order, pointers first and presses last, so the order
// between different kinds within one frame is not kept.
Frame capture(const Input& input, RealSeconds delta, std::vector<std::string> presses) {
    Frame f;
    f.delta = delta;
    f.joystick = input.joystick();
    for (const PointerEvent& p : input.pointer_events()) {
        f.events.push_back({InputEvent::Kind::Pointer, p, NavKey::Next, {}});
    }
    if (input.back_pressed()) f.events.push_back({InputEvent::Kind::Back, {}, NavKey::Next, {}});
    if (!input.text_typed().empty()) {
        f.events.push_back({InputEvent::Kind::Text, {}, NavKey::Next, input.text_typed()});
    }
    for (int i = 0; i < input.backspaces(); ++i) {
        f.events.push_back({InputEvent::Kind::Backspace, {}, NavKey::Next, {}});
    }
    if (input.enter_pressed()) f.events.push_back({InputEvent::Kind::Enter, {}, NavKey::Next, {}});
    for (NavKey k : input.nav_keys()) f.events.push_back({InputEvent::Kind::Nav, {}, k, {}});
    for (std::string& p : presses) {
        f.events.push_back({InputEvent::Kind::Press, {}, NavKey::Next, std::move(p)});
    }
    return f;
}

void apply(const Frame& frame, Input& input) {
    input.set_joystick(frame.joystick);
    for (const InputEvent& e : frame.events) {
        switch (e.kind) {
            case InputEvent::Kind::Pointer:
                input.push_pointer(e.pointer);
                break;
            case InputEvent::Kind::Back:
                input.press_back();
                break;
            case InputEvent::Kind::Text:
                input.type_text(e.text);
                break;
            case InputEvent::Kind::Backspace:
                input.press_backspace();
                break;
            case InputEvent::Kind::Enter:
                input.press_enter();
                break;
            case InputEvent::Kind::Nav:
                input.press_nav(e.nav);
                break;
            case InputEvent::Kind::Press:
                break;  // the hand's, pressed by the player of the file
        }
    }
}

std::string path_of(const Entity& e) {
    std::vector<std::size_t> indices;
    const Entity* at = &e;
    while (const Entity* parent = at->parent()) {
        const auto& kids = parent->children();
        // Climbing collects indices from the leaf up, so "Canvas/3/0" gathers 0 and then 3; the
        // loop below walks them backwards.
        indices.push_back(
            static_cast<std::size_t>(std::find(kids.begin(), kids.end(), at) - kids.begin()));
        at = parent;
    }
    std::string out = at->name();
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) out += "/" + std::to_string(*it);
    return out;
}

Entity* find_path(const World& world, std::string_view path) {
    const std::size_t slash = path.find('/');
    // Without a slash, `slash` is npos: substr takes the whole path as the root's name and the
    // loop is skipped.
    Entity* at = world.find(path.substr(0, slash));
    std::size_t from = slash;
    while (at && from != std::string_view::npos) {
        const std::size_t next = path.find('/', from + 1);
        const std::string_view part = path.substr(
            from + 1, next == std::string_view::npos ? std::string_view::npos : next - from - 1);
        std::size_t i = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return nullptr;
            i = i * 10 + static_cast<std::size_t>(c - '0');
            // Tested after each digit, so a long row of digits is refused before `i` can overflow.
            if (i > 1'000'000) return nullptr;
        }
        if (part.empty() || i >= at->children().size()) return nullptr;
        at = at->children()[i];
        from = next;
    }
    return at;
}

bool read_file(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string next_file(const std::string& dir, int keep, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = dir + ": cannot be made (" + ec.message() + ")";
        return {};
    }
    // Numbers rather than dates: the order holds whatever the clock does.
    std::vector<std::pair<unsigned long long, fs::path>> runs;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        // Sixteen characters are "run-", eight digits and ".vrp". Other files are neither counted
        // nor removed, and eight digits always fit stoull.
        if (name.size() != 16 || name.rfind("run-", 0) != 0 || e.path().extension() != ".vrp")
            continue;
        const std::string digits = name.substr(4, 8);
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        runs.emplace_back(std::stoull(digits), e.path());
    }
    std::sort(runs.begin(), runs.end());
    const std::size_t room = keep > 0 ? static_cast<std::size_t>(keep - 1) : 0;
    // With keep 3 and five runs, room is 2, so the three oldest go and the new file makes three. A
    // keep of 0 or less removes every run.
    for (std::size_t i = 0; i + room < runs.size(); ++i) fs::remove(runs[i].second, ec);
    // `runs` still lists the removed files, so numbering goes on: with keep 1 and only run 7
    // present, the result is run 8.
    const unsigned long long next = runs.empty() ? 1 : runs.back().first + 1;
    char name[32];
    std::snprintf(name, sizeof name, "run-%08llu.vrp", next % 100000000ull);
    return (fs::path(dir) / name).string();
}

}  // namespace engine::replay
