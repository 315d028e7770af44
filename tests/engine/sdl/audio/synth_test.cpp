/*
 * Renders small clips with synthesise() and measures the samples, rather than comparing them with
 * stored audio. Most tests build a layer with tone(), wrap it with clip_of(), render it and pull
 * one channel out with channel(). Pitch is then judged by counting sign changes or by
 * self-similarity, loudness by peak or RMS. frame_at() turns seconds into frames for both the
 * expected lengths and the windows measured. Nothing is shared between tests except these helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/sdl/audio/synth.h"

namespace {

using engine::Note;
using engine::Pcm;
using engine::SynthClip;
using engine::SynthLayer;
using engine::Waveform;

// A double, so that products with times in seconds are not rounded to float before frame_at()
// rounds them to a frame.
constexpr double kRate = engine::kSynthRate;

// Everything not set here keeps the layer's defaults, the envelope included, so tests change only
// the fields they are about.
SynthLayer tone(Waveform wave, float hz, float seconds) {
    SynthLayer l;
    l.wave = wave;
    l.frequency = hz;
    l.duration = seconds;
    return l;
}

SynthClip clip_of(SynthLayer layer, bool stereo = false) {
    SynthClip c;
    c.stereo = stereo;
    c.layers.push_back(std::move(layer));
    return c;
}

// Samples [from, to) of one channel.
std::vector<int> channel(const Pcm& pcm, int ch, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    // Frame i of channel ch sits at i * channels + ch. The end is clamped to the clip, so the
    // default SIZE_MAX means "to the end", and a start past the end gives an empty list.
    std::vector<int> out;
    for (std::size_t i = from; i < std::min(to, pcm.frames()); ++i) {
        out.push_back(pcm.samples[i * pcm.channels + ch]);
    }
    return out;
}

// Zeros are skipped instead of counted as a sign: 5, 0, -3 is one change and 5, 0, 3 is none.
// Silence therefore gives 0.
int sign_changes(const std::vector<int>& v) {
    int changes = 0, last = 0;
    for (int s : v) {
        if (s == 0) continue;
        const int sign = s > 0 ? 1 : -1;
        if (last != 0 && sign != last) ++changes;
        last = sign;
    }
    return changes;
}

// Gives 0 for an empty list, which the silence check relies on when a layer starts at 0 and the
// span before it has no frames.
int peak(const std::vector<int>& v) {
    int p = 0;
    for (int s : v) p = std::max(p, std::abs(s));
    return p;
}

// Sums in double because three full-scale squares, about 1.07e9 each, already overflow a 32-bit
// int. An empty list gives 0 instead of a division by zero.
double rms(const std::vector<int>& v) {
    double sum = 0.0;
    for (int s : v) sum += static_cast<double>(s) * s;
    return v.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(v.size()));
}

// Rounds to the nearest frame: a product that lands just under a whole number would lose a frame
// if it were truncated.
std::size_t frame_at(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}

TEST(Synth, SameParametersGiveSameSamplesAndTheSeedDrivesNoise) {
    struct Case {
        const char* name;
        SynthClip clip;
        bool seeded;  // uses random numbers, so another seed must change it
    };
    SynthLayer pl = tone(Waveform::Pluck, 220.0f, 0.3f);
    SynthLayer swept = tone(Waveform::Saw, 300.0f, 0.2f);
    swept.end_frequency = 900.0f;
    swept.vibrato_rate = 5.0f;
    swept.vibrato_depth = 0.5f;
    swept.lowpass = 2000.0f;
    swept.lowpass_end = 400.0f;
    // Mixes noise with the swept saw, so this clip depends on the seed through its first layer
    // only.
    SynthClip layered = clip_of(tone(Waveform::Noise, 8000.0f, 0.2f), true);
    layered.layers.push_back(swept);
    layered.layers.back().pan = 0.5f;
    const Case cases[] = {
        {"noise", clip_of(tone(Waveform::Noise, 44100.0f, 0.2f)), true},
        {"pluck", clip_of(pl), true},
        {"swept saw", clip_of(swept), false},
        {"stereo layers", layered, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pcm a = engine::synthesise(c.clip);
        ASSERT_GT(a.frames(), 0u);
        EXPECT_EQ(a.samples, engine::synthesise(c.clip).samples);
        SynthClip other = c.clip;
        other.seed += 1;
        // Compares in both directions: clips with random parts must change with the seed, and the
        // swept saw must not.
        EXPECT_EQ(a.samples != engine::synthesise(other).samples, c.seeded);
    }
}

TEST(Synth, LengthIsDurationTimesRateFromTheLayersStart) {
    struct Case {
        float duration;
        float start;
        bool stereo;
    };
    const Case cases[] = {
        {0.1f, 0.0f, false}, {0.25f, 0.0f, true}, {1.0f, 0.5f, false}, {0.001f, 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " s from " << c.start << " s");
        SynthLayer l = tone(Waveform::Sine, 440.0f, c.duration);
        l.start = c.start;
        const Pcm pcm = engine::synthesise(clip_of(l, c.stereo));
        EXPECT_EQ(pcm.channels, c.stereo ? 2 : 1);
        // The start counts towards the length: 1 s from 0.5 s makes 1.5 s of frames.
        EXPECT_EQ(pcm.frames(), frame_at(c.start + c.duration));
        EXPECT_EQ(pcm.samples.size(), pcm.frames() * static_cast<std::size_t>(pcm.channels));
        // Silence until the layer starts.
        EXPECT_EQ(peak(channel(pcm, 0, 0, frame_at(c.start))), 0);
    }
}

TEST(Synth, EveryWaveStartsAndEndsOnZeroEvenWithoutAttackOrRelease) {
    const Waveform waves[] = {Waveform::Sine, Waveform::Square, Waveform::Triangle,
                              Waveform::Saw,  Waveform::Noise,  Waveform::Pluck};
    for (Waveform w : waves) {
        for (bool bare : {false, true}) {
            SCOPED_TRACE(testing::Message() << engine::waveform_name(w) << (bare ? " bare" : ""));
            SynthLayer l = tone(w, 330.0f, 0.2f);
            if (w == Waveform::Noise) l.frequency = 44100.0f;
            // No attack, decay or release and full sustain, which leaves only the shortest edge
            // that the synthesiser applies by itself.
            if (bare) l.envelope = {0.0f, 0.0f, 1.0f, 0.0f};
            const std::vector<int> s = channel(engine::synthesise(clip_of(l)), 0);
            ASSERT_EQ(s.size(), frame_at(0.2));
            EXPECT_EQ(s.front(), 0);
            EXPECT_EQ(s.back(), 0);
            // The edges ramp over at least a millisecond: no step at either end.
            const std::size_t edge = frame_at(engine::kMinEdgeSeconds);
            for (std::size_t i = 0; i < edge; ++i) {
                // A straight ramp to full scale over the edge, plus one for rounding. If the edge
                // were 50 frames, frame 4 could reach 5/50 of 32767, about 3277, plus 1. The same
                // limit is applied backwards from the last sample.
                const double limit = 32767.0 * static_cast<double>(i + 1) / edge + 1.0;
                ASSERT_LE(std::abs(s[i]), limit) << "frame " << i;
                ASSERT_LE(std::abs(s[s.size() - 1 - i]), limit) << "frame from end " << i;
            }
        }
    }
}

TEST(Synth, SineCrossesZeroAtItsSweptFrequency) {
    struct Case {
        float from;
        float to;
        float seconds;
    };
    const Case cases[] = {
        {440.0f, 440.0f, 0.5f},  {100.0f, 100.0f, 1.0f}, {220.0f, 880.0f, 0.5f},
        {1000.0f, 250.0f, 0.4f}, {60.0f, 3000.0f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " Hz");
        SynthLayer l = tone(Waveform::Sine, c.from, c.seconds);
        // Equal ends are worked out separately below, because ln(1) is 0 and the sweep formula
        // would divide zero by zero.
        l.end_frequency = c.to;
        // An exponential sweep holds ∫f dt = T (f1 - f0) / ln(f1 / f0) cycles.
        const double cycles = c.from == c.to
                                  ? c.from * c.seconds
                                  : c.seconds * (c.to - c.from) / std::log(c.to / c.from);
        const int crossings = sign_changes(channel(engine::synthesise(clip_of(l)), 0));
        // A sine crosses zero twice a cycle. From 220 to 880 Hz in 0.5 s there are 0.5 * 660 / ln
        // 4, about 238 cycles, so about 476 crossings are expected, give or take 1 % plus 2 for
        // the ends.
        EXPECT_NEAR(crossings, 2.0 * cycles, 0.01 * 2.0 * cycles + 2.0);
    }
}

TEST(Synth, PluckRingsAtItsNotesPitch) {
    for (float hz : {110.0f, 220.0f, 392.0f}) {
        SCOPED_TRACE(testing::Message() << hz << " Hz");
        const std::vector<int> s =
            channel(engine::synthesise(clip_of(tone(Waveform::Pluck, hz, 0.5f))), 0);
        // The strongest self-similarity lag after the attack is one period.
        const std::size_t from = frame_at(0.1), len = frame_at(0.2);
        // The search runs from two thirds of the period to one and a half. It leaves out twice the
        // period, where a periodic tone matches itself just as well and would read as an octave
        // too low. The largest index stays near 0.31 s, inside the 0.5 s rendered.
        std::size_t best_lag = 0;
        double best = -1.0;
        for (std::size_t lag = frame_at(1.0 / (hz * 1.5)); lag <= frame_at(1.0 / (hz / 1.5));
             ++lag) {
            double sum = 0.0;
            for (std::size_t i = from; i < from + len; ++i) sum += double(s[i]) * s[i + lag];
            if (sum > best) best = sum, best_lag = lag;
        }
        // Lags are whole frames, so the pitch found is slightly coarse; the 1 % allows for that.
        EXPECT_NEAR(kRate / static_cast<double>(best_lag), hz, hz * 0.01);
        // It dies away on its own, like a string: 1 s to fall 60 dB by default.
        const std::vector<int> early(s.begin() + frame_at(0.02), s.begin() + frame_at(0.07));
        const std::vector<int> late(s.begin() + frame_at(0.4), s.begin() + frame_at(0.45));
        // The windows lie 0.38 s apart, which at 60 dB a second is about 23 dB, a ratio near 0.07.
        // The limit of 0.3 leaves wide room.
        EXPECT_LT(rms(late), 0.3 * rms(early));
    }
}

TEST(Synth, NotesSoundAtTheirTimesAndPitchesAndNowhereElse) {
    // A duration of 0 leaves the length to the notes, and each note brings its own frequency in
    // place of the 100 Hz here.
    SynthLayer l = tone(Waveform::Sine, 100.0f, 0.0f);
    l.start = 0.05f;
    // Each note holds frequency, start, length and volume, with the start counted from the
    // layer's. The second begins at 0.05 + 0.4 = 0.45 s and ends at 0.65 s.
    l.notes = {Note{440.0f, 0.1f, 0.1f, 1.0f}, Note{880.0f, 0.4f, 0.2f, 0.5f}};
    const Pcm pcm = engine::synthesise(clip_of(l));
    // The layer lasts to its last note's end, counted from the layer's start.
    ASSERT_EQ(pcm.frames(), frame_at(0.65));

    struct Span {
        double from;
        double to;
        double hz;  // 0 = silence
        int peak;
    };
    // The spans cover the clip without gaps, so a note that starts early, rings on or sounds
    // elsewhere falls into a silent one.
    const Span spans[] = {
        {0.0, 0.15, 0.0, 0},
        {0.15, 0.25, 440.0, 32767},
        {0.25, 0.45, 0.0, 0},
        {0.45, 0.65, 880.0, 32767 / 2},
    };
    for (const Span& sp : spans) {
        SCOPED_TRACE(testing::Message() << sp.from << ".." << sp.to << " s");
        const std::vector<int> s = channel(pcm, 0, frame_at(sp.from), frame_at(sp.to));
        // For a silent span the tolerance is 0.5, so each sample in it must be exactly 0.
        EXPECT_NEAR(peak(s), sp.peak, sp.peak * 0.02 + 0.5);
        if (sp.hz > 0.0) {
            // The first note gives 2 * 440 * 0.1 = 88 changes, the second 2 * 880 * 0.2 = 352.
            EXPECT_NEAR(sign_changes(s), 2.0 * sp.hz * (sp.to - sp.from), 3.0);
            EXPECT_EQ(s.front(), 0);
            EXPECT_EQ(s.back(), 0);
        }
    }
}

TEST(Synth, VolumesScaleThePeakAndOverloadClipsWithoutWrapping) {
    struct Case {
        float layer;
        float clip;
    };
    const Case cases[] = {{1.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 0.25f}, {0.5f, 0.5f}, {0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << " clip " << c.clip);
        SynthClip clip = clip_of(tone(Waveform::Sine, 440.0f, 0.1f));
        clip.layers[0].volume = c.layer;
        clip.volume = c.clip;
        // The two volumes multiply: 0.5 and 0.5 leave a quarter, about 8192. The tolerance covers
        // a sine whose crest falls between two samples.
        EXPECT_NEAR(peak(channel(engine::synthesise(clip), 0)), 32767.0 * c.layer * c.clip, 40.0);
    }

    // Three full-scale squares in phase sum to three times the range.
    SynthClip loud = clip_of(tone(Waveform::Square, 200.0f, 0.2f));
    // Appending an element of the same vector is allowed: push_back must work even when it has to
    // reallocate.
    loud.layers.push_back(loud.layers[0]);
    loud.layers.push_back(loud.layers[0]);
    const Pcm single = engine::synthesise(clip_of(tone(Waveform::Square, 200.0f, 0.2f)));
    const Pcm pcm = engine::synthesise(loud);
    ASSERT_EQ(pcm.samples.size(), single.samples.size());
    EXPECT_EQ(*std::max_element(pcm.samples.begin(), pcm.samples.end()), 32767);
    // Clipping is symmetric, so the lowest sample is -32767 and not -32768.
    EXPECT_EQ(*std::min_element(pcm.samples.begin(), pcm.samples.end()), -32767);
    // One square alone serves as the reference for the sign. If it stood at 20000, three would sum
    // to 60000, which wrapped to 16 bits is -5536, so the product below would turn negative.
    for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
        // Saturated, never wrapped round to the other sign.
        ASSERT_GE(pcm.samples[i] * single.samples[i], 0) << "frame " << i;
        ASSERT_GE(std::abs(pcm.samples[i]), std::abs(single.samples[i])) << "frame " << i;
    }
}

TEST(Synth, PanSendsALayerToOneSideAndCentreMatchesMono) {
    const SynthLayer base = tone(Waveform::Triangle, 330.0f, 0.1f);
    const std::vector<int> mono = channel(engine::synthesise(clip_of(base)), 0);
    struct Case {
        float pan;
        bool left;
        bool right;
    };
    for (const Case& c :
         {Case{-1.0f, true, false}, Case{0.0f, true, true}, Case{1.0f, false, true}}) {
        SCOPED_TRACE(testing::Message() << "pan " << c.pan);
        SynthLayer l = base;
        l.pan = c.pan;
        const Pcm pcm = engine::synthesise(clip_of(l, true));
        // Compared exactly. A centred layer reaches both sides at the full mono level, with no
        // reduction for being in the middle, and a layer panned hard to one side keeps that level
        // there and leaves the other at zero.
        EXPECT_EQ(channel(pcm, 0), c.left ? mono : std::vector<int>(mono.size(), 0));
        EXPECT_EQ(channel(pcm, 1), c.right ? mono : std::vector<int>(mono.size(), 0));
    }
}

TEST(Synth, LowPassCutsWhatIsAboveItsCutoff) {
    struct Case {
        float tone_hz;
        float cutoff;
        double min_ratio;  // filtered RMS over unfiltered
        double max_ratio;
    };
    // A one-pole filter passes about 1 / sqrt(1 + (f / cutoff)^2): close to 1 for the first case,
    // about 0.04 for 5000 Hz through 200 Hz, and 0.71 at the cutoff.
    const Case cases[] = {
        {100.0f, 5000.0f, 0.95, 1.01},
        {5000.0f, 200.0f, 0.0, 0.1},
        {1000.0f, 1000.0f, 0.6, 0.8},  // a one-pole is 3 dB down at its cutoff
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tone_hz << " Hz through " << c.cutoff << " Hz");
        SynthLayer l = tone(Waveform::Sine, c.tone_hz, 0.3f);
        // Measured before the filter is set on the same layer, so the envelope affects both
        // figures alike and drops out of the ratio.
        const double dry = rms(channel(engine::synthesise(clip_of(l)), 0));
        l.lowpass = c.cutoff;
        const double wet = rms(channel(engine::synthesise(clip_of(l)), 0));
        EXPECT_GE(wet / dry, c.min_ratio);
        EXPECT_LE(wet / dry, c.max_ratio);
    }

    // A sweep from open to closed: loud early, quiet late.
    SynthLayer sweep = tone(Waveform::Noise, 44100.0f, 0.5f);
    sweep.lowpass = 15000.0f;
    sweep.lowpass_end = 150.0f;
    const Pcm pcm = engine::synthesise(clip_of(sweep));
    // Both windows are 0.1 s long and keep clear of the clip's ends, so the fades there do not
    // pass for the filter closing.
    EXPECT_LT(rms(channel(pcm, 0, frame_at(0.35), frame_at(0.45))),
              0.3 * rms(channel(pcm, 0, frame_at(0.05), frame_at(0.15))));
}

}  // namespace
