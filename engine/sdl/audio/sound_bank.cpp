/*
 * Turns the JSON text of a sound bank into clips ready for synthesis, refusing the whole bank at
 * the first fault. load_sound_bank reads the file and passes its text to parse_sound_bank, which
 * parses it while a ParsePath keeps track of the position, then runs one ClipParser per entry.
 * Inside ClipParser the checks go from clip to layer to note; whichever finds a fault writes the
 * shared error string through fail, and the callers only pass false upwards. The bounds for
 * numbers and list lengths come from the tables at the top.
 */
#include "engine/sdl/audio/sound_bank.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/field_range.h"

namespace engine {
namespace {

using nlohmann::json;

// A key missing from these lists is refused as unknown, so a new field has to be added here as
// well as read in the parser. In the short form a clip's keys and a layer's share one object,
// where "volume" counts as the clip's.
constexpr std::array<std::string_view, 17> kLayerFields{
    "wave",    "frequency",   "end_frequency", "start",  "duration",     "attack",
    "decay",   "sustain",     "release",       "volume", "vibrato_rate", "vibrato_depth",
    "lowpass", "lowpass_end", "pan",           "ring",   "notes"};
constexpr std::array<std::string_view, 5> kClipFields{"loop", "stereo", "volume", "seed", "layers"};
constexpr std::array<std::string_view, 5> kNoteFields{"semi", "hz", "at", "len", "volume"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& fields, std::string_view key) {
    return std::find(fields.begin(), fields.end(), key) != fields.end();
}

// Every number of a clip, a layer or a note, by its key (the same key means the same bound
// wherever it stands); docs/sounds.md lists them.
constexpr double kHz = 44100.0;
// number() looks its key up here and uses the row unchecked, so every key passed to it needs one.
// A trailing true shuts out the lower bound itself: a frequency of 0 is refused, a start of 0 is
// fine.
constexpr FieldRange kFields[] = {
    {"volume", 0, 1},
    {"frequency", 0, kHz, true},
    {"end_frequency", 0, kHz, true},
    {"hz", 0, kHz, true},
    {"duration", 0, kMaxClipSeconds, true},
    {"ring", 0, kMaxClipSeconds, true},
    {"len", 0, kMaxClipSeconds, true},
    {"start", 0, kMaxClipSeconds},
    {"attack", 0, kMaxClipSeconds},
    {"decay", 0, kMaxClipSeconds},
    {"release", 0, kMaxClipSeconds},
    {"at", 0, kMaxClipSeconds},
    {"sustain", 0, 1},
    {"vibrato_rate", 0, 100},
    {"vibrato_depth", 0, 12},
    {"lowpass", 0, 22050, true},
    {"lowpass_end", 0, 22050, true},
    {"pan", -1, 1},
    {"semi", -48, 48},
};

// Every clip is synthesised whole at start-up, each layer over its length and each note over
// its own: without a bound on the lists, a file could ask for hours of samples.
constexpr FieldRange kCounts[] = {{"clips", 0, 128}, {"layers", 1, 16}, {"notes", 1, 256}};

// "frequency" reads "a number above 0 and at most 44100", "pan" reads "a number from -1 to 1". The
// stream keeps whole bounds free of the trailing zeros std::to_string would add.
std::string describe(const FieldRange& r) {
    auto num = [](double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    };
    return r.above_lo ? "a number above " + num(r.lo) + " and at most " + num(r.hi)
                      : "a number from " + num(r.lo) + " to " + num(r.hi);
}

// FNV-1a: each clip gets its own noise without anyone choosing seeds.
std::uint64_t name_seed(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : name) {
        // The cast makes bytes above 127 hash alike whether char is signed or not, so a clip's
        // noise is the same on every platform.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

// Reads one clip. It keeps only a view of the name and a reference to the error string, so both
// must outlive it. After a failure the clip is left half filled and must be dropped.
class ClipParser {
public:
    ClipParser(std::string_view name, std::string& error) : name_(name), error_(error) {}

    bool parse(const json& j, SynthClip& clip) {
        if (!j.is_object()) return fail("", "a clip must be an object");
        // The default comes first, so a "seed" in the file replaces it. Without one, renaming a
        // clip changes its noise.
        clip.seed = name_seed(name_);
        if (!flag(j, "", "loop", clip.loop) || !flag(j, "", "stereo", clip.stereo)) return false;
        if (!number(j, "", "volume", clip.volume)) return false;
        if (j.contains("seed")) {
            // This refuses -1 and also 3.0, which the JSON library holds as a floating-point
            // number.
            if (!j["seed"].is_number_unsigned()) {
                return fail("seed", "must be a whole number, 0 or more");
            }
            clip.seed = j["seed"].get<std::uint64_t>();
        }
        if (!j.contains("layers")) {
            // The short form: the clip itself is its only layer.
            clip.layers.emplace_back();
            // The empty path is how layer() knows the short form: it then lets clip keys through
            // and leaves "volume" alone, since that was already read as the clip's and would
            // otherwise apply twice.
            return layer(j, "", clip.stereo, clip.layers.back()) && fits(clip, "");
        }
        for (const auto& [key, value] : j.items()) {
            if (listed(kClipFields, key)) continue;
            // A layer key beside "layers", such as "frequency", gets its own message because the
            // likely slip is mixing the two forms. "volume" never gets here, being a clip key too.
            if (listed(kLayerFields, key)) return fail(key, "belongs in each of 'layers'");
            return fail(key, "unknown field");
        }
        const json& layers = j["layers"];
        if (!layers.is_array() || layers.empty()) {
            return fail("layers", "must be a non-empty list of layers");
        }
        // Checked before any layer is read, so a list of 17 is refused without parsing one.
        if (auto why = count_fault(*find_range(kCounts, "layers"), layers.size())) {
            return fail("layers", *why);
        }
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const std::string at = "layers[" + std::to_string(i) + "].";
            clip.layers.emplace_back();
            if (!layer(layers[i], at, clip.stereo, clip.layers.back())) return false;
            // Run after each layer rather than once at the end, so that the error names the layer
            // that made the clip too long.
            if (!fits(clip, at)) return false;
        }
        return true;
    }

private:
    // Always returns false, so a check can fail and return in one statement. An empty field leaves
    // out the middle part, for faults of the clip as a whole.
    bool fail(std::string_view field, std::string_view why) {
        error_ = "clip '" + std::string(name_) + "'";
        if (!field.empty()) error_ += ": field '" + std::string(field) + "'";
        error_ += ": " + std::string(why);
        return false;
    }

    // Absent leaves `out` as it is.
    bool number(const json& j, const std::string& at, const char* key, float& out) {
        const FieldRange& r = *find_range(kFields, key);
        auto it = j.find(key);
        if (it == j.end()) return true;
        // Compared as a double: a value beyond a float must not be cast before it is refused.
        const double v = it->is_number() ? it->get<double>() : NAN;
        // Anything that is not a number has become NaN by now, so one test and one message cover
        // wrong types and values out of range.
        if (!in_range(r, v)) return fail(at + key, "must be " + describe(r));
        out = static_cast<float>(v);
        return true;
    }

    bool flag(const json& j, const std::string& at, const char* key, bool& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_boolean()) return fail(at + key, "must be true or false");
        out = it->get<bool>();
        return true;
    }

    // `at` is the path put before field names in errors: "layers[1]." with its closing dot, or
    // empty in the short form. Keys are checked first, then values, then the fields that depend on
    // one another, and the notes last, as they need the layer's frequency and duration.
    bool layer(const json& j, const std::string& at, bool stereo, SynthLayer& l) {
        if (!j.is_object()) {
            // Drops the closing dot, so the error names "layers[1]".
            return fail(at.empty() ? "" : at.substr(0, at.size() - 1), "a layer must be an object");
        }
        for (const auto& [key, value] : j.items()) {
            if (!listed(kLayerFields, key) && (!at.empty() || !listed(kClipFields, key))) {
                return fail(at + key, "unknown field");
            }
        }
        if (!j.contains("wave")) return fail(at + "wave", "is missing");
        // The type is tested first because get<std::string>() throws on any other type; dump() can
        // print whatever was there.
        if (!j["wave"].is_string() || !parse_waveform(j["wave"].get<std::string>(), l.wave)) {
            return fail(at + "wave", "unknown waveform " + j["wave"].dump() +
                                         " (sine, square, triangle, saw, noise or pluck)");
        }
        const bool has_freq = j.contains("frequency");
        if (!number(j, at, "frequency", l.frequency)) return false;
        if (!number(j, at, "end_frequency", l.end_frequency)) return false;
        if (j.contains("end_frequency") && !has_freq) {
            return fail(at + "end_frequency", "needs 'frequency' to sweep from");
        }
        const bool has_duration = j.contains("duration");
        // Clears whatever SynthLayer starts with, so a layer with notes and no "duration" keeps 0
        // here.
        l.duration = 0.0f;
        if (!number(j, at, "duration", l.duration)) return false;
        if (!number(j, at, "start", l.start)) return false;
        if (!number(j, at, "attack", l.envelope.attack)) return false;
        if (!number(j, at, "decay", l.envelope.decay)) return false;
        if (!number(j, at, "sustain", l.envelope.sustain)) return false;
        if (!number(j, at, "release", l.envelope.release)) return false;
        if (!at.empty() && !number(j, at, "volume", l.volume)) return false;
        if (!number(j, at, "vibrato_rate", l.vibrato_rate)) return false;
        if (!number(j, at, "vibrato_depth", l.vibrato_depth)) return false;
        if (!number(j, at, "lowpass", l.lowpass)) return false;
        if (!number(j, at, "lowpass_end", l.lowpass_end)) return false;
        if (j.contains("lowpass_end") && !j.contains("lowpass")) {
            return fail(at + "lowpass_end", "needs 'lowpass' to sweep from");
        }
        if (!number(j, at, "pan", l.pan)) return false;
        // Presence counts, not the value: even a pan of 0 is refused in a mono clip.
        if (j.contains("pan") && !stereo) return fail(at + "pan", "needs \"stereo\": true");
        if (!number(j, at, "ring", l.ring)) return false;
        if (j.contains("ring") && l.wave != Waveform::Pluck) {
            return fail(at + "ring", "only applies to the pluck wave");
        }

        if (!j.contains("notes")) {
            // Without notes the layer is a single tone and needs both fields. With notes, the
            // frequency is needed only by those given in "semi".
            if (!has_freq) return fail(at + "frequency", "is missing");
            if (!has_duration) return fail(at + "duration", "is missing (or give notes)");
            return true;
        }
        const json& notes = j["notes"];
        if (!notes.is_array() || notes.empty()) {
            return fail(at + "notes", "must be a non-empty list of notes");
        }
        if (auto why = count_fault(*find_range(kCounts, "notes"), notes.size())) {
            return fail(at + "notes", *why);
        }
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const std::string nat = at + "notes[" + std::to_string(i) + "].";
            Note n;
            if (!note(notes[i], nat, has_freq, l.frequency, n)) return false;
            // The half sample of slack absorbs float rounding when a note ends exactly with the
            // layer. In a layer of 1 s, a note at 0.5 lasting 0.5 passes and one lasting 0.6 is
            // refused.
            if (has_duration && n.start + n.length > l.duration + 0.5f / kSynthRate) {
                return fail(nat + "len", "the note ends after the layer's duration");
            }
            l.notes.push_back(n);
        }
        return true;
    }

    bool note(const json& j, const std::string& at, bool has_base, float base, Note& n) {
        if (!j.is_object()) return fail(at.substr(0, at.size() - 1), "a note must be an object");
        for (const auto& [key, value] : j.items()) {
            if (!listed(kNoteFields, key)) return fail(at + key, "unknown field");
        }
        const bool semi = j.contains("semi");
        // Equal means both keys or neither, so one comparison catches the two faults.
        if (semi == j.contains("hz")) return fail(at + "semi", "give either 'semi' or 'hz'");
        if (semi) {
            float s = 0.0f;
            if (!number(j, at, "semi", s)) return false;
            if (!has_base) return fail(at + "semi", "needs the layer's 'frequency'");
            // Twelve semitones double the frequency: from a base of 440, 12 gives 880 and -12
            // gives 220.
            n.frequency = base * std::exp2(s / 12.0f);
            // Base and semitones can each be in range and still land too high: 8000 Hz raised by
            // 36 is 64000.
            if (!(n.frequency <= kHz)) return fail(at + "semi", "lands above 44100 Hz");
        } else if (!number(j, at, "hz", n.frequency)) {
            return false;
        }
        // number() takes an absent key as fine, so required ones are tested here; "volume" is
        // optional and keeps the note's default.
        if (!j.contains("at")) return fail(at + "at", "is missing");
        if (!j.contains("len")) return fail(at + "len", "is missing");
        return number(j, at, "at", n.start) && number(j, at, "len", n.length) &&
               number(j, at, "volume", n.volume);
    }

    // Clips live in memory whole, so their length is capped.
    bool fits(const SynthClip& clip, const std::string& at) {
        // Expects at least one layer, with the newest last: the layers before it have already
        // passed, so the error blames that one, through its notes if it has them.
        const float s = clip_seconds(clip);
        if (s <= kMaxClipSeconds) return true;
        std::ostringstream why;
        why << "the clip would last " << s << " s, more than " << kMaxClipSeconds << " s";
        return fail(at + (clip.layers.back().notes.empty() ? "duration" : "notes"), why.str());
    }

    std::string_view name_;
    std::string& error_;
};

// Follows the parser through the text, so that an error it raises itself (a number beyond a
// double) can still name the clip and the field, as every other error does.
class ParsePath {
public:
    // Called by the JSON parser for each event. frames_ holds one entry per object or array still
    // open, outermost first; returning true keeps the value in the result.
    bool step(json::parse_event_t event, const json& parsed) {
        using E = json::parse_event_t;
        switch (event) {
            case E::object_start:
            case E::array_start:
                frames_.push_back({event == E::array_start, {}, 0});
                break;
            case E::key:
                frames_.back().key = parsed.get<std::string>();
                break;
            case E::object_end:
            case E::array_end:
                // Pop before counting: the container just closed is itself an element of the array
                // around it, whose index must move on.
                frames_.pop_back();
                next_element();
                break;
            case E::value:
                next_element();
                break;
        }
        return true;
    }

    // "clip 'c': field 'layers[1].notes[0].at'", as ClipParser words it.
    std::string where() const {
        // The outermost object's key is the clip's name, so with no object open, or an array at
        // the root, there is no clip to name.
        if (frames_.empty() || frames_[0].array) return "";
        std::string field;
        for (std::size_t i = 1; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            if (f.array) {
                field += "[" + std::to_string(f.index) + "]";
            } else {
                // For the path above the pieces are "layers", "[1]", ".notes", "[0]" and ".at": a
                // dot goes before each key but the first, and none before an index.
                field += (field.empty() ? "" : ".") + f.key;
            }
        }
        std::string out = "clip '" + frames_[0].key + "'";
        if (!field.empty()) out += ": field '" + field + "'";
        return out;
    }

private:
    struct Frame {
        bool array;
        std::string key;
        std::size_t index;  // of the element being read, in an array
    };

    void next_element() {
        // Nothing is open once the root itself has closed.
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    }

    std::vector<Frame> frames_;
};

}  // namespace

// The pointer leads into the map, so it is good only as long as the bank keeps that entry.
const SynthClip* SoundBank::find(std::string_view name) const {
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : &it->second;
}

std::optional<SoundBank> parse_sound_bank(std::string_view json_text, std::string& error) {
    json root;
    ParsePath path;
    try {
        root = json::parse(json_text.begin(), json_text.end(),
                           [&path](int, json::parse_event_t event, json& parsed) {
                               return path.step(event, parsed);
                           });
    } catch (const json::parse_error& e) {
        error = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    } catch (const json::out_of_range&) {
        // The parser throws on a number such as 1e999 before reporting it as a value, so the path
        // still points at it.
        const std::string where = path.where();
        error = (where.empty() ? "" : where + ": ") + "a number too large to read";
        return std::nullopt;
    }
    if (!root.is_object()) {
        error = "not a JSON object of clips";
        return std::nullopt;
    }
    if (auto why = count_fault(*find_range(kCounts, "clips"), root.size())) {
        error = "clips: " + *why;
        return std::nullopt;
    }
    SoundBank bank;
    // The parsed object holds each name once, so the emplace below always inserts.
    for (const auto& [name, j] : root.items()) {
        if (name.empty()) {
            error = "a clip has an empty name";
            return std::nullopt;
        }
        SynthClip clip;
        if (!ClipParser(name, error).parse(j, clip)) return std::nullopt;
        bank.clips.emplace(name, std::move(clip));
    }
    return bank;
}

std::optional<SoundBank> load_sound_bank(const std::string& path, std::string& error) {
    // Binary mode hands the bytes over untouched, without line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file gives empty text, which is refused as invalid JSON.
    auto bank = parse_sound_bank(text.str(), error);
    if (!bank) error = path + ": " + error;
    return bank;
}

}  // namespace engine
