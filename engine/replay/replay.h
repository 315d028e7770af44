// engine/replay: a battle's inputs, frame by frame, as a compact file that plays back the same
// run: what the backend put into `Input` each frame, the frame's real delta, and the buttons a
// scripted hand pressed. The layout is documented in docs/replay.md.
//
// Purpose: a player hands a developer the exact run in which they met a bug.
// Dependencies: engine/scene (Input, Entity). The game decides what the header's entries mean.
// Limitations: a run plays the same only on the same content and the same build of the rules;
// the header carries the content's hash and the reader refuses another. A file cut short plays
// to the end of its last whole block (at most about a second of play is lost).
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/input.h"
#include "engine/time/game_time.h"

namespace engine {

class Entity;
class World;

namespace replay {

inline constexpr std::uint32_t kFormatVersion = 1;

struct InputEvent {
    enum class Kind : std::uint8_t {
        Pointer = 1,
        Back = 2,
        Text = 3,
        Backspace = 4,
        Enter = 5,
        Nav = 6,
        Press = 7,  // a button clicked by a scripted hand; `text` is its entity path
    };
    Kind kind = Kind::Back;
    PointerEvent pointer{};
    NavKey nav = NavKey::Next;
    std::string text;
    bool operator==(const InputEvent& o) const {
        return kind == o.kind && pointer.kind == o.pointer.kind &&
               pointer.pointer == o.pointer.pointer && pointer.canvas.x == o.pointer.canvas.x &&
               pointer.canvas.y == o.pointer.canvas.y && nav == o.nav && text == o.text;
    }
};

struct Frame {
    RealSeconds delta{};
    Vec2 joystick{};
    std::vector<InputEvent> events;
    bool operator==(const Frame& o) const {
        return delta.value == o.delta.value && joystick.x == o.joystick.x &&
               joystick.y == o.joystick.y && events == o.events;
    }
};

// What the run read before its first frame. Entries are the game's to name; the engine only
// keeps them in order.
struct Header {
    std::uint64_t content_hash = 0;
    std::string screen;
    std::uint64_t seed = 0;
    std::vector<std::pair<std::string, std::int64_t>> ints;
    std::vector<std::pair<std::string, std::string>> strings;
    bool operator==(const Header&) const = default;

    // The entry, or nullptr.
    const std::int64_t* find_int(std::string_view key) const;
    const std::string* find_string(std::string_view key) const;
};

struct Replay {
    Header header;
    std::vector<Frame> frames;
    // The file ended before its end block (a crash, a full disk): `frames` holds every whole
    // block up to the cut.
    bool cut_short = false;
};

// Why a file was refused.
class ReplayError : public std::runtime_error {
public:
    enum class Reason { NotReplay, Version, Damaged, CutBeforeHeader };
    ReplayError(Reason reason, const std::string& what)
        : std::runtime_error(what), reason_(reason) {}
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

// Parses a whole file. Throws ReplayError on anything it cannot trust; never reads past the
// buffer, never aborts (the fuzz target calls this).
Replay parse(std::string_view bytes);

// The bytes of a whole replay (tests and the writer share the encoding).
std::string encode_header_block(const Header& h);
std::string encode_frames_block(std::uint64_t first, const std::vector<Frame>& frames,
                                Frame& previous);
std::string encode_end_block(std::uint64_t frames);
std::string file_start();

// Writes a replay as the run goes: a block of frames whenever a second of real delta has
// gathered, flushed to the file at once, so a crash leaves everything up to the last second.
class Writer {
public:
    Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { close(); }

    // Creates the file and writes the header; false with `error` naming the file and why.
    bool open(const std::string& path, const Header& header, std::string& error);
    bool is_open() const { return file_ != nullptr; }
    void add(Frame frame);
    // Writes what is left and the end block. False when any write failed.
    bool close();
    std::uint64_t frames() const { return count_; }

private:
    void write_block(const std::string& block);
    void flush_frames();

    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::vector<Frame> pending_;
    Frame previous_{};
    double pending_seconds_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t written_ = 0;
};

// The frame's input as the backend filled it, with the presses a hand made before the frame.
Frame capture(const Input& input, RealSeconds delta, std::vector<std::string> presses);
// Puts a recorded frame's input (not its presses) into `input`.
void apply(const Frame& frame, Input& input);

// An entity's place in its World: the root's name, then the index of each child on the way
// down ("Canvas/3/0"). Stable for a screen built the same way.
std::string path_of(const Entity& e);
// The entity at a path, or nullptr.
Entity* find_path(const World& world, std::string_view path);

// Whole-file read for the reader, false when it cannot be read.
bool read_file(const std::string& path, std::string& bytes);

// The path for the next replay in `dir` ("run-00000042.vrp", one more than the highest there),
// after removing the oldest so that with it at most `keep` remain. The directory is made when
// missing; "" with `error` when it cannot be.
std::string next_file(const std::string& dir, int keep, std::string& error);

}  // namespace replay
}  // namespace engine
