// The byte layout (docs/replay.md): "VNRP", the format version as a varint, then blocks of
// type byte, varint payload length, the CRC-32 of those two, the payload and its CRC-32.
// Checksums per block rather than per file, so a file the writer never finished (a crash)
// still proves every block it holds, and a cut is told apart from damage: a damaged block is
// refused, a missing tail is played up to. The length has a checksum of its own because a
// length grown by damage would otherwise read as a cut.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/replay/replay.h"

namespace engine::replay {
namespace {

constexpr char kMagic[4] = {'V', 'N', 'R', 'P'};
constexpr std::uint8_t kHeaderBlock = 'H';
constexpr std::uint8_t kFramesBlock = 'F';
constexpr std::uint8_t kEndBlock = 'E';
constexpr std::uint8_t kRunBit = 0x80;  // a run of 1..128 frames with nothing new
// Bits of a frame's flag byte, telling which fields follow, in the order delta, joystick x,
// joystick y, events. kTicks only qualifies kDelta: the delta is then counted in ticks instead of
// float bits.
constexpr std::uint8_t kDelta = 1, kJoyX = 2, kJoyY = 4, kEvents = 8, kTicks = 16;
// The window rounds its deltas to whole ticks of 100 us (engine/sdl/sdl_app.cpp), which code
// as small integers; any other delta keeps its float bits.
constexpr double kTick = 1e-4;
// Nine hours at 60 frames a second: a run byte stands for 128 frames, so a small file must not
// make the reader allocate without bound.
constexpr std::size_t kMaxFrames = 2'000'000;

// Folds in one byte per step through a table built on the first call. The polynomial and both
// inversions with all ones are part of the file format, so changing them makes existing files fail
// their checks.
std::uint32_t crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Seven bits per byte, lowest first, with the top bit set while more follow. 300 becomes 0xAC
// 0x02, and zero still takes one byte.
void put_varint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. The left shift is done unsigned so that large values cannot overflow.
std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}
void put_string(std::string& out, std::string_view s) {
    put_varint(out, s.size());
    out.append(s);
}
// Lowest byte first whatever the machine's own order; Cursor::fixed() reads it back the same way.
void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_u64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// Writer and reader both make the float here, so a tick count gives the same value on both sides.
// A different formula in either place could change the last bit.
float from_ticks(std::int64_t k) {
    return static_cast<float>(static_cast<double>(k) * kTick);
}
// The delta as whole ticks when it is exactly that many, else -1.
std::int64_t ticks_of(float d) {
    // Rounding only proposes a count, and the conversion back decides. 0.0167f gives 167 and is
    // accepted; 1/60 also rounds to 167, but 167 ticks is a different float, so it yields -1 and
    // is stored as bits.
    const double k = std::round(static_cast<double>(d) / kTick);
    // Written as a negated range so that NaN is turned away too, before the cast to an integer.
    if (!(k >= 0 && k <= 1e9)) return -1;
    return from_ticks(static_cast<std::int64_t>(k)) == d ? static_cast<std::int64_t>(k) : -1;
}

std::string block(std::uint8_t type, std::string_view payload) {
    std::string out(1, static_cast<char>(type));
    put_varint(out, payload.size());
    // The checksum is computed before its bytes are appended, so it covers the type and length
    // alone. An end block with a one-byte payload comes to 1 + 1 + 4 + 1 + 4 = 11 bytes.
    put_u32(out, crc32(out));
    out.append(payload);
    put_u32(out, crc32(payload));
    return out;
}

[[noreturn]] void damaged(const std::string& why) {
    throw ReplayError(ReplayError::Reason::Damaged, "damaged replay: " + why);
}

// Reads within one buffer; running off its end is damage (inside a checked block) or a cut.
class Cursor {
public:
    // Holds a view rather than a copy, so the buffer must outlive the cursor.
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    bool at_end() const { return pos_ >= bytes_.size(); }
    std::size_t pos() const { return pos_; }
    std::size_t left() const { return bytes_.size() - pos_; }
    // False when the buffer ends first (nothing consumed then matters).
    bool varint(std::uint64_t& v) {
        v = 0;
        // Shifts run from 0 to 63, ten bytes at most; a tenth byte that still announces another is
        // damage. 0xAC 0x02 reads as 0x2C plus 2 << 7, which is 300.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_end()) return false;
            const auto b = static_cast<std::uint8_t>(bytes_[pos_++]);
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        damaged("a number runs past 64 bits");
    }
    // For use inside a block whose checksum has passed, where a missing byte cannot be a cut.
    // parse() calls varint() directly for the version and block lengths, where it can.
    std::uint64_t need_varint() {
        std::uint64_t v = 0;
        if (!varint(v)) damaged("a block ends inside a number");
        return v;
    }
    std::uint8_t byte() {
        if (at_end()) damaged("a block ends early");
        return static_cast<std::uint8_t>(bytes_[pos_++]);
    }
    std::string_view take(std::uint64_t n) {
        // Compared in 64 bits before narrowing or adding, so a huge length from the file can
        // neither wrap pos_ nor reach outside the buffer.
        if (n > left()) damaged("a block ends early");
        const std::string_view s = bytes_.substr(pos_, static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n);
        return s;
    }
    std::string string() { return std::string(take(need_varint())); }
    std::uint64_t fixed(int n) {
        const std::string_view s = take(static_cast<std::uint64_t>(n));
        std::uint64_t v = 0;
        // Starts from the last byte because the lowest one is stored first. `n` may be at most 8.
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(s[i]);
        return v;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// decode_event() must read the same fields in the same order. The enum values themselves go into
// the file, so renumbering a kind changes what existing files mean.
void encode_event(std::string& out, const InputEvent& e) {
    out.push_back(static_cast<char>(e.kind));
    switch (e.kind) {
        case InputEvent::Kind::Pointer:
            out.push_back(static_cast<char>(e.pointer.kind));
            put_varint(out, zigzag(e.pointer.pointer));
            // Raw float bits, so the replayed position equals the recorded one exactly.
            put_u32(out, bits(e.pointer.canvas.x));
            put_u32(out, bits(e.pointer.canvas.y));
            break;
        case InputEvent::Kind::Nav:
            out.push_back(static_cast<char>(e.nav));
            break;
        case InputEvent::Kind::Text:
        case InputEvent::Kind::Press:
            put_string(out, e.text);
            break;
        case InputEvent::Kind::Back:
        case InputEvent::Kind::Backspace:
        case InputEvent::Kind::Enter:
            break;
    }
}

InputEvent decode_event(Cursor& in) {
    InputEvent e;
    const std::uint8_t kind = in.byte();
    // Checked before the cast, so the switch below only meets kinds it handles. A new kind has to
    // raise this limit as well.
    if (kind < 1 || kind > 7) damaged("unknown input kind " + std::to_string(kind));
    e.kind = static_cast<InputEvent::Kind>(kind);
    switch (e.kind) {
        case InputEvent::Kind::Pointer: {
            const std::uint8_t pk = in.byte();
            if (pk > 2) damaged("unknown pointer kind");
            e.pointer.kind = static_cast<PointerEvent::Kind>(pk);
            const std::int64_t id = unzigzag(in.need_varint());
            // Checked while still 64 bits wide; narrowing first would turn an oversized id into a
            // different valid one.
            if (id < INT32_MIN || id > INT32_MAX) damaged("pointer id out of range");
            e.pointer.pointer = static_cast<int>(id);
            e.pointer.canvas.x = std::bit_cast<float>(static_cast<std::uint32_t>(in.fixed(4)));
            e.pointer.canvas.y = std::bit_cast<float>(static_cast<std::uint32_t>(in.fixed(4)));
            break;
        }
        case InputEvent::Kind::Nav: {
            const std::uint8_t k = in.byte();
            if (k > static_cast<std::uint8_t>(NavKey::Right)) damaged("unknown navigation key");
            e.nav = static_cast<NavKey>(k);
            break;
        }
        case InputEvent::Kind::Text:
        case InputEvent::Kind::Press:
            e.text = in.string();
            break;
        case InputEvent::Kind::Back:
        case InputEvent::Kind::Backspace:
        case InputEvent::Kind::Enter:
            break;
    }
    return e;
}

// Expects the block's first-frame index to be consumed already. `previous` carries over from block
// to block, since each block's values are relative to the frame before it, and `out` gathers the
// frames of the whole file.
void decode_frames(Cursor& in, Frame& previous, std::vector<Frame>& out) {
    while (!in.at_end()) {
        const std::uint8_t flags = in.byte();
        if (flags & kRunBit) {
            // The low seven bits hold the run length minus one, so 0x80 is one frame and 0xFF is
            // 128. The limit is tested before the insert, so an oversized run allocates nothing.
            if (out.size() + (flags & 0x7F) + 1 > kMaxFrames) damaged("more frames than a run has");
            Frame same = previous;
            // `previous` may still hold the events of the last full frame, and a repeated frame
            // must not replay them.
            same.events.clear();
            out.insert(out.end(), static_cast<std::size_t>((flags & 0x7F) + 1), same);
            continue;
        }
        // Refuses bits that have no meaning here, and kTicks without kDelta. Skipping an unknown
        // bit would leave its data to be read as the next field.
        if (flags & ~(kDelta | kJoyX | kJoyY | kEvents | kTicks) ||
            (flags & (kDelta | kTicks)) == kTicks) {
            damaged("unknown frame flags");
        }
        if (out.size() + 1 > kMaxFrames) damaged("more frames than a run has");
        Frame f = previous;
        f.events.clear();
        if (flags & kTicks) {
            // A previous delta that is not whole ticks counts as 0, exactly as in
            // encode_frames_block(). Going from 167 to 169 ticks is stored as +2, which zigzag
            // writes as 4.
            const std::int64_t k = std::max<std::int64_t>(0, ticks_of(previous.delta.value)) +
                                   unzigzag(in.need_varint());
            if (k < 0 || k > 1'000'000'000) damaged("a frame's delta out of range");
            f.delta.value = from_ticks(k);
        } else if (flags & kDelta) {
            const std::int64_t d = unzigzag(in.need_varint());
            // The stored number is the difference between the two floats' bit patterns taken as
            // integers, not between their values, so the result is exact.
            const std::int64_t b = static_cast<std::int64_t>(bits(previous.delta.value)) + d;
            if (b < 0 || b > UINT32_MAX) damaged("a frame's delta out of range");
            f.delta.value = std::bit_cast<float>(static_cast<std::uint32_t>(b));
        }
        // Joystick values are stored XORed with the previous ones. Nearby floats often share their
        // sign, exponent and top digits, which cancel to zeros and leave a shorter varint.
        auto joy = [&](float was) {
            const std::uint64_t x = in.need_varint();
            if (x > UINT32_MAX) damaged("a joystick value out of range");
            return std::bit_cast<float>(bits(was) ^ static_cast<std::uint32_t>(x));
        };
        if (flags & kJoyX) f.joystick.x = joy(previous.joystick.x);
        if (flags & kJoyY) f.joystick.y = joy(previous.joystick.y);
        if (flags & kEvents) {
            const std::uint64_t n = in.need_varint();
            // Each event takes at least one byte, so a count above the bytes left is impossible,
            // and a wild count is refused before the loop. Zero is refused because the flag is set
            // only when events exist.
            if (n == 0 || n > in.left()) damaged("a frame's event count is wrong");
            for (std::uint64_t i = 0; i < n; ++i) f.events.push_back(decode_event(in));
        }
        // Must come before the move, which leaves `f` without its events.
        previous = f;
        out.push_back(std::move(f));
    }
}

Header decode_header(Cursor& in) {
    Header h;
    h.content_hash = in.fixed(8);
    h.seed = in.need_varint();
    h.screen = in.string();
    const std::uint64_t ints = in.need_varint();
    // An entry needs at least two bytes, one for each varint, so a count beyond the bytes left
    // cannot be genuine.
    if (ints > in.left()) damaged("the header's entry count is wrong");
    for (std::uint64_t i = 0; i < ints; ++i) {
        // Read in its own statement because C++ does not fix the order in which arguments are
        // evaluated; with both reads in one call, the value could be taken before the key.
        std::string key = in.string();
        h.ints.emplace_back(std::move(key), unzigzag(in.need_varint()));
    }
    const std::uint64_t strings = in.need_varint();
    if (strings > in.left()) damaged("the header's entry count is wrong");
    for (std::uint64_t i = 0; i < strings; ++i) {
        std::string key = in.string();
        h.strings.emplace_back(std::move(key), in.string());
    }
    if (!in.at_end()) damaged("the header block has bytes left over");
    return h;
}

}  // namespace

std::string file_start() {
    std::string out(kMagic, sizeof kMagic);
    put_varint(out, kFormatVersion);
    return out;
}

// The field order here is the format, and decode_header() follows it step by step. Entries keep
// their vector order and duplicates are written as they are.
std::string encode_header_block(const Header& h) {
    std::string p;
    put_u64(p, h.content_hash);
    put_varint(p, h.seed);
    put_string(p, h.screen);
    put_varint(p, h.ints.size());
    for (const auto& [k, v] : h.ints) {
        put_string(p, k);
        put_varint(p, zigzag(v));
    }
    put_varint(p, h.strings.size());
    for (const auto& [k, v] : h.strings) {
        put_string(p, k);
        put_string(p, v);
    }
    return block(kHeaderBlock, p);
}

// `previous` is both input and output: it enters as the last frame of the block before and leaves
// as the last one written here, without its events. Blocks must therefore be encoded in file order
// with the same Frame passed along.
std::string encode_frames_block(std::uint64_t first, const std::vector<Frame>& frames,
                                Frame& previous) {
    std::string p;
    put_varint(p, first);
    std::size_t run = 0;
    auto end_run = [&] {
        while (run > 0) {
            // A run of 300 is split into 128, 128 and 44, giving the bytes 0xFF, 0xFF, 0xAB.
            const std::size_t n = std::min<std::size_t>(run, 128);
            p.push_back(static_cast<char>(kRunBit | (n - 1)));
            run -= n;
        }
    };
    for (const Frame& f : frames) {
        std::uint8_t flags = 0;
        // Bits are compared rather than values: with ==, a NaN would differ from itself in every
        // frame and a change from 0.0 to -0.0 would be lost.
        if (bits(f.delta.value) != bits(previous.delta.value)) flags |= kDelta;
        if (bits(f.joystick.x) != bits(previous.joystick.x)) flags |= kJoyX;
        if (bits(f.joystick.y) != bits(previous.joystick.y)) flags |= kJoyY;
        if (!f.events.empty()) flags |= kEvents;
        if (flags == 0) {
            ++run;
            continue;
        }
        // The waiting run precedes this frame, so it has to be written before the frame's flags.
        end_run();
        p.push_back(static_cast<char>(flags));
        const std::int64_t ticks = ticks_of(f.delta.value);
        if ((flags & kDelta) && ticks >= 0) {
            // The flag byte is still the last one in `p` at this point; once a field is appended,
            // back() would overwrite that instead.
            p.back() = static_cast<char>(flags | kTicks);
            put_varint(p,
                       zigzag(ticks - std::max<std::int64_t>(0, ticks_of(previous.delta.value))));
        } else if (flags & kDelta) {
            put_varint(p, zigzag(static_cast<std::int64_t>(bits(f.delta.value)) -
                                 static_cast<std::int64_t>(bits(previous.delta.value))));
        }
        if (flags & kJoyX) put_varint(p, bits(f.joystick.x) ^ bits(previous.joystick.x));
        if (flags & kJoyY) put_varint(p, bits(f.joystick.y) ^ bits(previous.joystick.y));
        if (flags & kEvents) {
            put_varint(p, f.events.size());
            for (const InputEvent& e : f.events) encode_event(p, e);
        }
        previous = f;
        previous.events.clear();
    }
    // Runs do not cross blocks: frames still waiting at the end belong to this block, and the next
    // block's first index counts them.
    end_run();
    return block(kFramesBlock, p);
}

std::string encode_end_block(std::uint64_t frames) {
    std::string p;
    put_varint(p, frames);
    return block(kEndBlock, p);
}

Replay parse(std::string_view bytes) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        throw ReplayError(ReplayError::Reason::NotReplay, "not a replay file (no VNRP mark)");
    }
    Cursor in(bytes.substr(sizeof kMagic));
    std::uint64_t version = 0;
    if (!in.varint(version)) {
        throw ReplayError(ReplayError::Reason::CutBeforeHeader,
                          "replay cut short before its header");
    }
    // Settled before any block is read, since another version may lay its blocks out differently.
    if (version != kFormatVersion) {
        throw ReplayError(ReplayError::Reason::Version,
                          "replay format version " + std::to_string(version) +
                              ", this build reads version " + std::to_string(kFormatVersion));
    }
    Replay r;
    bool header = false, ended = false;
    Frame previous{};
    std::size_t index = 0;
    // Begins at the same byte as `in`, so the cursor's positions can index it directly.
    const std::string_view blocks = bytes.substr(sizeof kMagic);
    while (!in.at_end()) {
        // Checked before the block is read: a stray byte after the end would read as a cut.
        if (ended) damaged("bytes after the end block");
        const std::size_t start = in.pos();
        std::uint64_t length = 0;
        in.byte();  // the type, checked with the length
        // What a crash leaves: a block's start or body that the file ends inside.
        const bool whole = in.varint(length);
        // Four bytes hold any length a block has; a longer one is damage, never a cut.
        if (in.pos() - start > 5) damaged("block " + std::to_string(index) + " has no length");
        if (!whole || in.left() < 4) {
            r.cut_short = true;
            break;
        }
        const std::string_view prefix = blocks.substr(start, in.pos() - start);
        if (crc32(prefix) != static_cast<std::uint32_t>(in.fixed(4))) {
            damaged("block " + std::to_string(index) + " fails its length's checksum");
        }
        // Split into two tests because length + 4 could wrap around for a huge length. The four
        // bytes are the payload's checksum, without which the block is not whole.
        if (length > in.left() || in.left() - length < 4) {
            r.cut_short = true;
            break;
        }
        const std::string_view payload = in.take(length);
        if (crc32(payload) != static_cast<std::uint32_t>(in.fixed(4))) {
            damaged("block " + std::to_string(index) + " fails its checksum");
        }
        const auto type = static_cast<std::uint8_t>(prefix[0]);
        Cursor b(payload);
        if (type == kHeaderBlock) {
            if (header) damaged("a second header");
            r.header = decode_header(b);
            header = true;
        } else if (!header) {
            damaged("the first block is not the header");
        } else if (type == kFramesBlock) {
            // A block can pass its checksums and still be missing, repeated or moved. If the first
            // block held 60 frames, the next must start at 60.
            if (b.need_varint() != r.frames.size()) damaged("frames out of order");
            decode_frames(b, previous, r.frames);
        } else if (type == kEndBlock) {
            if (b.need_varint() != r.frames.size()) damaged("the end block counts other frames");
            if (!b.at_end()) damaged("the end block has bytes left over");
            ended = true;
        } else {
            damaged("unknown block type " + std::to_string(type));
        }
        ++index;
    }
    // Reached when the file stops right after the version or inside the header block. Without the
    // header there is nothing to play, so this throws instead of returning a short replay.
    if (!header) {
        throw ReplayError(ReplayError::Reason::CutBeforeHeader,
                          "replay cut short before its header");
    }
    // Covers a file that stops exactly between two blocks, where the loop ends normally and only
    // the missing end block gives the cut away.
    if (!ended) r.cut_short = true;
    return r;
}

}  // namespace engine::replay
