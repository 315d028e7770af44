/*
 * Checks how JSON text becomes a bank of sound clips and what the error says when it cannot. Good
 * text goes through parse_ok() and its fields are compared one by one; bad text goes straight to
 * parse_sound_bank(), and the error must point at the clip and field at fault. The last tests go
 * through load_sound_bank(), with a missing file, a broken temporary one and the game's own
 * sounds.json, whose clips are also synthesised and measured. Each test parses its own text, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/sdl/audio/sound_bank.h"

namespace {

using engine::SoundBank;
using engine::SynthClip;
using engine::Waveform;

// Records a failure and returns an empty bank when the text is refused. ASSERT_TRUE cannot be used
// here, as it returns without a value. Callers therefore check the clip count or the found pointer
// before they dereference a clip.
SoundBank parse_ok(const std::string& text) {
    std::string error;
    auto bank = engine::parse_sound_bank(text, error);
    EXPECT_TRUE(bank) << error;
    return bank ? *bank : SoundBank{};
}

TEST(SoundBank, FieldsReachTheSynthesiser) {
    // The two clips cover both ways of writing one: "zap" puts the fields of its single layer
    // straight into the clip, while "tune" lists its layers and gives one of them notes.
    const SoundBank bank = parse_ok(R"({
        "zap": {"wave": "saw", "frequency": 300, "end_frequency": 900, "duration": 0.2,
                "attack": 0.01, "decay": 0.05, "sustain": 0.4, "release": 0.03, "volume": 0.5,
                "vibrato_rate": 6, "vibrato_depth": 0.5, "lowpass": 2000, "lowpass_end": 500,
                "start": 0.1, "seed": 7},
        "tune": {"loop": true, "stereo": true, "layers": [
            {"wave": "pluck", "frequency": 220, "ring": 2, "pan": -0.5, "volume": 0.8,
             "notes": [{"semi": 12, "at": 0, "len": 0.5},
                       {"hz": 330, "at": 0.5, "len": 1, "volume": 0.6}]},
            {"wave": "noise", "frequency": 4000, "duration": 3}
        ]}
    })");
    // Fatal, because the lines below index into the clips and would read through null if parsing
    // had failed.
    ASSERT_EQ(bank.clips.size(), 2u);
    ASSERT_EQ(bank.find("nope"), nullptr);

    const SynthClip* zap = bank.find("zap");
    ASSERT_NE(zap, nullptr);
    // The short form yields exactly one layer.
    ASSERT_EQ(zap->layers.size(), 1u);
    const auto& z = zap->layers[0];
    EXPECT_EQ(z.wave, Waveform::Saw);
    EXPECT_FLOAT_EQ(z.frequency, 300.0f);
    EXPECT_FLOAT_EQ(z.end_frequency, 900.0f);
    EXPECT_FLOAT_EQ(z.duration, 0.2f);
    EXPECT_FLOAT_EQ(z.start, 0.1f);
    EXPECT_FLOAT_EQ(z.envelope.attack, 0.01f);
    EXPECT_FLOAT_EQ(z.envelope.decay, 0.05f);
    EXPECT_FLOAT_EQ(z.envelope.sustain, 0.4f);
    EXPECT_FLOAT_EQ(z.envelope.release, 0.03f);
    EXPECT_FLOAT_EQ(z.vibrato_rate, 6.0f);
    EXPECT_FLOAT_EQ(z.vibrato_depth, 0.5f);
    EXPECT_FLOAT_EQ(z.lowpass, 2000.0f);
    EXPECT_FLOAT_EQ(z.lowpass_end, 500.0f);
    // In the short form the volume is the clip's.
    EXPECT_FLOAT_EQ(zap->volume, 0.5f);
    // The layer keeps full volume. Were 0.5 stored here as well, it would apply twice and the clip
    // would play at 0.25.
    EXPECT_FLOAT_EQ(z.volume, 1.0f);
    EXPECT_EQ(zap->seed, 7u);
    EXPECT_FALSE(zap->loop);
    EXPECT_FALSE(zap->stereo);

    const SynthClip* tune = bank.find("tune");
    ASSERT_NE(tune, nullptr);
    EXPECT_TRUE(tune->loop);
    EXPECT_TRUE(tune->stereo);
    ASSERT_EQ(tune->layers.size(), 2u);
    const auto& p = tune->layers[0];
    EXPECT_EQ(p.wave, Waveform::Pluck);
    EXPECT_FLOAT_EQ(p.ring, 2.0f);
    EXPECT_FLOAT_EQ(p.pan, -0.5f);
    EXPECT_FLOAT_EQ(p.volume, 0.8f);
    ASSERT_EQ(p.notes.size(), 2u);
    // Semitones count from the layer's frequency: 220 * 2^(12/12) = 440. The tolerance leaves room
    // for rounding in the power. The second note gives its pitch in hertz, which is taken as it
    // is.
    EXPECT_NEAR(p.notes[0].frequency, 440.0f, 0.01f);  // an octave up
    EXPECT_FLOAT_EQ(p.notes[1].frequency, 330.0f);
    EXPECT_FLOAT_EQ(p.notes[1].start, 0.5f);
    EXPECT_FLOAT_EQ(p.notes[1].length, 1.0f);
    EXPECT_FLOAT_EQ(p.notes[1].volume, 0.6f);
    // Without a duration the layer lasts to its last note's end.
    EXPECT_FLOAT_EQ(engine::layer_seconds(p), 1.5f);
    // A clip lasts as long as its longest layer: the notes end at 0.5 + 1 = 1.5 s, the noise at 3
    // s.
    EXPECT_FLOAT_EQ(engine::clip_seconds(*tune), 3.0f);
}

TEST(SoundBank, ClipsWithoutASeedStillGetDistinctNoise) {
    const SoundBank bank = parse_ok(R"({
        "a": {"wave": "noise", "frequency": 8000, "duration": 0.1},
        "b": {"wave": "noise", "frequency": 8000, "duration": 0.1}
    })");
    ASSERT_EQ(bank.clips.size(), 2u);
    // The two clips hold identical fields, so equal samples would mean that both fell back to one
    // shared seed.
    EXPECT_NE(engine::synthesise(*bank.find("a")).samples,
              engine::synthesise(*bank.find("b")).samples);
}

TEST(SoundBank, BadContentNamesTheClipAndTheField) {
    struct Case {
        const char* what;
        std::string clip;  // the body of clip "c"
        // The path the error must quote, such as layers[1].wave. The check includes both quote
        // marks, so a bare 'wave' does not pass for a field inside a layer, nor the other way
        // round.
        const char* field;
    };
    // Unknown fields are refused rather than ignored, which is how "atack" is caught. Limits on
    // time look at the sum: start 25 plus duration 10 is 35 s, and a note at 0.5 of length 1 ends
    // at 1.5, past a duration of 1. The values 1e400 and a 1 with 400 zeros exceed the largest
    // double, about 1.8e308, so they fail while the JSON is being read, and the error must still
    // carry the full path.
    const Case cases[] = {
        {"unknown waveform", R"({"wave": "sqare", "frequency": 440, "duration": 0.1})", "wave"},
        {"waveform not a string", R"({"wave": 3, "frequency": 440, "duration": 0.1})", "wave"},
        {"missing waveform", R"({"frequency": 440, "duration": 0.1})", "wave"},
        {"negative duration", R"({"wave": "sine", "frequency": 440, "duration": -1})", "duration"},
        {"zero duration", R"({"wave": "sine", "frequency": 440, "duration": 0})", "duration"},
        {"missing duration", R"({"wave": "sine", "frequency": 440})", "duration"},
        {"missing frequency", R"({"wave": "sine", "duration": 0.1})", "frequency"},
        {"zero frequency", R"({"wave": "sine", "frequency": 0, "duration": 0.1})", "frequency"},
        {"misspelt field", R"({"wave": "sine", "frequency": 440, "duration": 0.1, "atack": 0})",
         "atack"},
        {"volume as text", R"({"wave": "sine", "frequency": 440, "duration": 0.1, "volume": "1"})",
         "volume"},
        {"sustain above 1", R"({"wave": "sine", "frequency": 440, "duration": 0.1,
                               "sustain": 1.5})",
         "sustain"},
        {"sweep without a start", R"({"wave": "sine", "end_frequency": 440, "duration": 0.1})",
         "end_frequency"},
        {"filter sweep without a filter",
         R"({"wave": "sine", "frequency": 440, "duration": 0.1, "lowpass_end": 100})",
         "lowpass_end"},
        {"pan in a mono clip", R"({"wave": "sine", "frequency": 440, "duration": 0.1, "pan": 1})",
         "pan"},
        {"ring on a sine", R"({"wave": "sine", "frequency": 440, "duration": 0.1, "ring": 1})",
         "ring"},
        {"loop not a flag", R"({"wave": "sine", "frequency": 440, "duration": 0.1, "loop": 1})",
         "loop"},
        {"negative seed", R"({"wave": "sine", "frequency": 440, "duration": 0.1, "seed": -2})",
         "seed"},
        {"longer than memory allows",
         R"({"wave": "sine", "frequency": 440, "start": 25, "duration": 10})", "duration"},
        {"empty layers", R"({"layers": []})", "layers"},
        {"bad wave in the second layer", R"({"layers": [
             {"wave": "sine", "frequency": 440, "duration": 0.1},
             {"wave": "hum", "frequency": 440, "duration": 0.1}]})",
         "layers[1].wave"},
        {"layer field beside layers", R"({"wave": "sine", "layers": [
             {"wave": "sine", "frequency": 440, "duration": 0.1}]})",
         "wave"},
        {"clip field inside a layer", R"({"layers": [
             {"wave": "sine", "frequency": 440, "duration": 0.1, "loop": true}]})",
         "layers[0].loop"},
        {"note without a length",
         R"({"wave": "sine", "frequency": 440, "notes": [{"semi": 0, "at": 0}]})", "notes[0].len"},
        {"note with two pitches",
         R"({"wave": "sine", "frequency": 440, "notes": [{"semi": 0, "hz": 9, "at": 0, "len": 1}]})",
         "notes[0].semi"},
        {"semitones without a base",
         R"({"wave": "sine", "notes": [{"semi": 2, "at": 0, "len": 1}]})", "notes[0].semi"},
        {"note past the duration", R"({"wave": "sine", "frequency": 440, "duration": 1,
             "notes": [{"semi": 0, "at": 0, "len": 1}, {"semi": 2, "at": 0.5, "len": 1}]})",
         "notes[1].len"},
        {"empty notes", R"({"wave": "sine", "frequency": 440, "notes": []})", "notes"},
        // Beyond a double: the parser itself gives up, wherever the number is.
        {"frequency beyond a double", R"({"wave": "sine", "frequency": 1e400, "duration": 0.1})",
         "frequency"},
        {"negative volume beyond a double",
         R"({"wave": "sine", "frequency": 440, "duration": 0.1, "volume": -1e400})", "volume"},
        {"seed too long even for a double",
         R"({"wave": "sine", "frequency": 440, "duration": 0.1, "seed": 1)" +
             std::string(400, '0') + "}",
         "seed"},
        {"note time in the second layer beyond a double", R"({"layers": [
             {"wave": "sine", "frequency": 440, "duration": 0.1},
             {"wave": "sine", "frequency": 440, "notes": [
                 {"semi": 0, "at": 0, "len": 0.1}, {"semi": 0, "at": 1e400, "len": 0.1}]}]})",
         "layers[1].notes[1].at"},
        {"layer list entry beyond a double", R"({"layers": [
             {"wave": "sine", "frequency": 440, "duration": 0.1}, 1e400]})",
         "layers[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared anew for each case, so text left from an earlier error cannot satisfy the
        // searches below.
        std::string error;
        // A valid clip comes first, so the error has to name the clip that failed and not just the
        // first in the bank.
        const std::string good = R"("ok": {"wave": "sine", "frequency": 440, "duration": 0.1})";
        const std::string text = "{" + good + R"(, "c": )" + c.clip + "}";
        EXPECT_FALSE(engine::parse_sound_bank(text, error));
        // Only the clip and the field are pinned; the rest of the wording may change without
        // breaking this test.
        EXPECT_NE(error.find("clip 'c'"), std::string::npos) << error;
        EXPECT_NE(error.find("field '" + std::string(c.field) + "'"), std::string::npos) << error;
    }
}

// Every clip is synthesised whole at start-up: lists long enough to ask for hours of samples
// are refused by their length, before any entry is read.
TEST(SoundBank, ListsPastTheirBoundsAreRefused) {
    // Joins n copies of an entry into a JSON array: n = 2 gives "[x,x]".
    auto list = [](int n, const std::string& entry) {
        std::string out = "[";
        for (int i = 0; i < n; ++i) out += (i ? "," : "") + entry;
        return out + "]";
    };
    const std::string layer = R"({"wave": "sine", "frequency": 440, "duration": 0.1})";
    // All copies start at 0, so the layer lasts 30 s however many there are, and the count alone
    // decides whether the list is taken.
    const std::string note = R"({"hz": 440, "at": 0, "len": 30})";
    struct Case {
        std::string text;
        const char* expect;
    };
    // Each list is one entry past its bound, 17 against 16 and 257 against 256. Here the whole
    // message is compared, so changing its wording or a limit means changing these strings.
    const Case cases[] = {
        {R"({"c": {"layers": )" + list(17, layer) + "}}",
         "clip 'c': field 'layers': 17 entries is out of range 1..16"},
        {R"({"c": {"wave": "sine", "frequency": 440, "notes": )" + list(257, note) + "}}",
         "clip 'c': field 'notes': 257 entries is out of range 1..256"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::parse_sound_bank(c.text, error));
        EXPECT_EQ(error, c.expect);
    }
    std::string many = "{";
    // The running number is the clip's name, which keeps the 129 keys distinct; repeated keys
    // would not make separate clips. The text begins {"0": ..., "1": ... and is closed in the call
    // below.
    for (int i = 0; i < 129; ++i) many += (i ? ",\"" : "\"") + std::to_string(i) + "\": " + layer;
    std::string error;
    EXPECT_FALSE(engine::parse_sound_bank(many + "}", error));
    // No clip is named, as the bank as a whole is too long.
    EXPECT_EQ(error, "clips: 129 entries is out of range 0..128");
    // The bounds themselves are taken.
    EXPECT_TRUE(engine::parse_sound_bank(
        R"({"c": {"layers": )" + list(16, layer) +
            R"(}, "d": {"wave": "sine", "frequency": 440, "notes": )" + list(256, note) + "}}",
        error))
        << error;
}

TEST(SoundBank, RefusesFilesThatAreNotABankOfClips) {
    // The first two are incomplete JSON, the third is an array instead of an object, and the
    // fourth has a number where a clip belongs. The last two fail on the number itself, outside
    // any field.
    for (const char* text : {"", "{", "[1, 2]", R"({"c": 3})", "1e400", R"({"c": 1e400})"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(engine::parse_sound_bank(text, error));
        // Some of these have no clip or field to name, but the reason must not be left blank.
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(engine::load_sound_bank("/nonexistent/sounds.json", error));
    EXPECT_NE(error.find("/nonexistent/sounds.json"), std::string::npos) << error;
}

TEST(SoundBank, LoadErrorNamesTheFileTheClipAndTheField) {
    // The process id keeps test processes running at the same time from writing to each other's
    // file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("vantorel-sounds-" + std::to_string(::getpid()) + ".json");
    {
        // The block ends the stream's life, which flushes and closes the file before it is loaded
        // below.
        std::ofstream out(path);
        // Too large for a double, so the failure comes from reading the JSON, and even then the
        // error has to say which file, clip and field.
        out << R"({"zap": {"wave": "sine", "frequency": 1e400, "duration": 0.1}})";
    }
    std::string error;
    EXPECT_FALSE(engine::load_sound_bank(path.string(), error));
    // Removed before the checks, so the file is gone even if one fails. From here on only the text
    // of the path is used.
    std::filesystem::remove(path);
    for (const std::string& named :
         {path.string(), std::string("clip 'zap'"), std::string("field 'frequency'")}) {
        EXPECT_NE(error.find(named), std::string::npos) << error;
    }
}

TEST(SoundBank, TheGamesClipsLoadAndSoundClean) {
    std::string error;
    // The macro must expand to a string literal, since the file name is joined to it by placing
    // the two side by side.
    const auto bank = engine::load_sound_bank(VANTOREL_CONTENT_DIR "/sounds.json", error);
    // Fatal, as everything below dereferences the bank.
    ASSERT_TRUE(bank) << error;
    // The clips the engine and menus name must be there; every shipped clip is checked.
    for (const char* name :
         {"blip", "hit", "slash", "gem", "levelup", "hurt", "boss", "toast", "bgm_night"}) {
        EXPECT_NE(bank->find(name), nullptr) << name;
    }
    for (const auto& [name, entry] : bank->clips) {
        SCOPED_TRACE(name);
        const SynthClip* clip = &entry;
        const engine::Pcm pcm = engine::synthesise(*clip);
        // Stops before the first and last frames are indexed, which needs at least one frame.
        ASSERT_FALSE(pcm.samples.empty());
        // No click at either end, no clipping anywhere, and actually audible.
        for (int ch = 0; ch < pcm.channels; ++ch) {
            EXPECT_EQ(pcm.samples[ch], 0);
            // Samples are interleaved, so the last frame starts `channels` before the end: with
            // 1000 stereo samples, its two are 998 and 999.
            EXPECT_EQ(pcm.samples[pcm.samples.size() - pcm.channels + ch], 0);
        }
        int peak = 0;
        // Widened to int first, as -32768 has no positive counterpart in 16 bits.
        for (auto s : pcm.samples) peak = std::max(peak, std::abs(int{s}));
        // A peak of 32767 is what a saturated clip reaches, so a clip has to stay below it. The
        // lower limit is a tenth of full scale, 3276.
        EXPECT_LT(peak, 32767);
        EXPECT_GT(peak, 32767 / 10);
        // Looping clips are exempt from the limit of 2 s, which holds for one-shots.
        if (clip->loop) continue;
        EXPECT_LE(engine::clip_seconds(*clip), 2.0f);
    }
    const SynthClip* music = bank->find("bgm_night");
    EXPECT_TRUE(music->loop);
    EXPECT_NEAR(engine::clip_seconds(*music), 8.0f, 0.5f);
}

}  // namespace
