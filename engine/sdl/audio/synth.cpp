/*
 * Turns a clip into PCM in two stages: it works out the length in frames, then adds each note of
 * each layer into float buffers that are rounded to int16 at the very end. A note is built in a
 * scratch buffer by the oscillator or the plucked string, low-passed, then scaled by envelope,
 * level and pan. The notes of a layer draw from one random stream in list order, so inserting or
 * reordering notes changes the noise of those after them. Every start and length goes through the
 * same rounding to frames, which keeps buffer sizes and mix positions in step.
 */
#include "engine/sdl/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/core/random.h"

namespace engine {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kRate = static_cast<float>(kSynthRate);

constexpr std::array<std::pair<std::string_view, Waveform>, 6> kWaveforms{{
    {"sine", Waveform::Sine},
    {"square", Waveform::Square},
    {"triangle", Waveform::Triangle},
    {"saw", Waveform::Saw},
    {"noise", Waveform::Noise},
    {"pluck", Waveform::Pluck},
}};

// The negated test also sends NaN to 0. Capping before the multiplication keeps the rounded value
// in range: 0.1 s gives 4410 frames, and anything past 30 s gives 1323000.
std::size_t to_frames(float seconds) {
    if (!(seconds > 0.0f)) return 0;
    return static_cast<std::size_t>(std::lround(std::min(seconds, kMaxClipSeconds) * kRate));
}

// NaN fails the comparison, so it takes the fallback too. The fallback itself is not checked.
float positive(float v, float fallback) {
    return v > 0.0f ? v : fallback;
}

// Smooths the step at a naive saw or square edge; dt is one sample in cycles.
double poly_blep(double t, double dt) {
    // Just after the wrap the correction runs from -1 up to 0, and just before it from 0 up to 1.
    // A saw at phase 0 would be -1; subtracting -1 makes it 0, the middle of the jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Level of the envelope at frame x of a note whose last frame is `end`.
class EnvelopeShape {
public:
    EnvelopeShape(const Envelope& e, std::size_t frames)
        : end_(frames > 0 ? static_cast<float>(frames - 1) : 0.0f),
          attack_(std::max(e.attack, kMinEdgeSeconds) * kRate),
          decay_(std::max(e.decay, 0.0f) * kRate),
          sustain_(std::clamp(e.sustain, 0.0f, 1.0f)),
          release_(std::max(e.release, kMinEdgeSeconds) * kRate) {
        // With the default envelope a 441-frame note has end 440, attack 220.5 and release 882.
        // The factor is 440 / 1102.5, about 0.4, so they become 88 and 352 and just fill the note.
        if (attack_ + release_ > end_) {
            const float k = end_ / (attack_ + release_);
            attack_ *= k;
            release_ *= k;
        }
        release_start_ = end_ - release_;
        // The release fades from whatever level attack and decay have reached by then, so a decay
        // cut short causes no jump. It needs release_start_ and the scaled attack_ to be set
        // already.
        release_level_ = before_release(release_start_);
    }

    float at(float x) const {
        // A note of one frame has no room to rise and fall, so it is silent.
        if (end_ <= 0.0f) return 0.0f;
        if (x < release_start_) return before_release(x);
        const float u = release_ > 0.0f ? std::min((x - release_start_) / release_, 1.0f) : 1.0f;
        return release_level_ * fall(u);
    }

private:
    // Cubic falls sound close to a natural exponential fade yet reach 0 exactly.
    static float fall(float u) { return (1.0f - u) * (1.0f - u) * (1.0f - u); }

    float before_release(float x) const {
        if (x < attack_) return attack_ > 0.0f ? x / attack_ : 1.0f;
        if (decay_ > 0.0f && x < attack_ + decay_) {
            return sustain_ + (1.0f - sustain_) * fall((x - attack_) / decay_);
        }
        return decay_ > 0.0f ? sustain_ : 1.0f;
    }

    float end_;
    float attack_;
    float decay_;
    float sustain_;
    float release_;
    float release_start_ = 0.0f;
    float release_level_ = 0.0f;
};

// Frequency in Hz at frame i of an n-frame note: exponential sweep times vibrato.
class Pitch {
public:
    // The ratio comes from the layer and the start from the note: a layer going from 440 to 880 Hz
    // has ratio 2, so its note at 660 Hz ends at 1320. An end frequency of 0 falls back to the
    // start, giving ratio 1.
    Pitch(const SynthLayer& layer, float start_hz, std::size_t frames)
        : start_(positive(start_hz, 440.0f)),
          ratio_(positive(layer.end_frequency, layer.frequency) /
                 positive(layer.frequency, 440.0f)),
          span_(frames > 1 ? static_cast<double>(frames - 1) : 1.0),
          vib_rate_(std::max(layer.vibrato_rate, 0.0f)),
          vib_depth_(std::max(layer.vibrato_depth, 0.0f)) {
        // A layer frequency that is zero or negative can leave the ratio unusable for pow; the
        // note then keeps a steady pitch.
        if (!(ratio_ > 0.0) || !std::isfinite(ratio_)) ratio_ = 1.0;
    }

    double at(std::size_t i) const {
        double f = start_ * std::pow(ratio_, static_cast<double>(i) / span_);
        if (vib_rate_ > 0.0 && vib_depth_ > 0.0) {
            const double t = static_cast<double>(i) / kSynthRate;
            // Twelve semitones double the frequency, hence the division by 12. A depth of 1 takes
            // 440 Hz up to about 466 at the top of the swing.
            f *= std::exp2(vib_depth_ * std::sin(kTwoPi * vib_rate_ * t) / 12.0);
        }
        // The cap keeps the oscillator's phase step at one cycle per frame or less.
        return std::min(f, static_cast<double>(kSynthRate));
    }

private:
    double start_;
    double ratio_;
    double span_;
    double vib_rate_;
    double vib_depth_;
};

// Phase is counted in cycles and accumulated frame by frame, so a sweep or vibrato bends the pitch
// without a jump in the wave.
void oscillate(const SynthLayer& layer, const Pitch& pitch, Random& rng, std::vector<float>& out) {
    double phase = 0.0;
    float held = rng.range(-1.0f, 1.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double dt = pitch.at(i) / kSynthRate;
        double v = 0.0;
        switch (layer.wave) {
            case Waveform::Sine:
                v = std::sin(kTwoPi * phase);
                break;
            case Waveform::Square:
                // A square has two edges, a rise at phase 0 and a fall at 0.5. The second
                // correction is the first shifted by half a cycle and subtracted, because that
                // edge goes down.
                v = (phase < 0.5 ? 1.0 : -1.0) + poly_blep(phase, dt) -
                    poly_blep(std::fmod(phase + 0.5, 1.0), dt);
                break;
            case Waveform::Triangle:
                v = 1.0 - 4.0 * std::abs(phase - 0.5);
                break;
            case Waveform::Saw:
                v = 2.0 * phase - 1.0 - poly_blep(phase, dt);
                break;
            case Waveform::Noise:
                v = held;
                break;
            // synthesise sends this waveform to pluck() instead; here it would give silence.
            case Waveform::Pluck:
                break;
        }
        out[i] = static_cast<float>(v);
        phase += dt;
        // Noise takes a new value once per cycle, so at 4410 Hz each one lasts about 10 frames.
        // The draw happens for the other waveforms as well, so they also advance the layer's
        // random stream.
        if (phase >= 1.0) {
            phase -= std::floor(phase);
            held = rng.range(-1.0f, 1.0f);
        }
    }
}

// Karplus-Strong: a burst of noise circulating in a delay line one period long, averaged on
// each pass so the highs die first, as on a plucked silk string.
void pluck(const SynthLayer& layer, const Pitch& pitch, Random& rng, std::vector<float>& out) {
    const std::size_t n = out.size();
    if (n == 0) return;
    const double f0 = pitch.at(0);
    // One period of noise starts the string: at 440 Hz that is 100.2 frames, rounded up to 101. A
    // note shorter than a period gets only what fits.
    const std::size_t burst = std::min(n, static_cast<std::size_t>(std::ceil(kSynthRate / f0)));
    std::vector<float> excite(burst);
    float prev = 0.0f;
    double mean = 0.0;
    for (float& x : excite) {
        // A two-tap average takes the edge off the noise: a softer, rounder attack.
        const float r = rng.range(-1.0f, 1.0f);
        x = 0.5f * (r + prev);
        prev = r;
        mean += x;
    }
    mean /= static_cast<double>(burst);
    // Any DC in the burst would circulate for the whole note.
    for (float& x : excite) x -= static_cast<float>(mean);

    const double ring = positive(layer.ring, 1.0f);
    // Reads the output between frames by linear interpolation, so the period need not be a whole
    // number of frames. Times before the note count as silence.
    auto read = [&](double k) -> double {
        if (k < 0.0) return 0.0;
        const auto i = static_cast<std::size_t>(k);
        const double frac = k - static_cast<double>(i);
        const double a = out[i];
        const double b = i + 1 < n ? out[i + 1] : a;
        return a + (b - a) * frac;
    };
    float peak = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const double f = pitch.at(i);
        // The averaging adds half a sample to the loop, so the delay is a period minus that.
        const double delay = std::max(1.0, kSynthRate / f - 0.5);
        // A fall of 60 dB is a factor of 0.001, spread over the ring * f passes made in that time.
        // With a ring of 1 s at 440 Hz each pass keeps about 0.984.
        const double gain = std::pow(10.0, -3.0 / (ring * f));
        // The output buffer is its own delay line. The delay is at least one frame, so the loop
        // depends only on frames already written.
        const double back = static_cast<double>(i) - delay;
        const double fed = gain * 0.5 * (read(back) + read(back - 1.0));
        out[i] = static_cast<float>((i < burst ? excite[i] : 0.0) + fed);
        peak = std::max(peak, std::abs(out[i]));
    }
    // The burst is random, so its loudness is too; pin the peak so volume means the same.
    if (peak > 0.0f) {
        // A burst of one frame is zero once its mean is removed, so the peak can be 0 and must not
        // be divided by.
        for (float& v : out) v /= peak;
    }
}

void low_pass(const SynthLayer& layer, std::vector<float>& v) {
    if (!(layer.lowpass > 0.0f) || v.empty()) return;
    const double c0 = layer.lowpass;
    const double c1 = positive(layer.lowpass_end, layer.lowpass);
    const double span = v.size() > 1 ? static_cast<double>(v.size() - 1) : 1.0;
    double y = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double cutoff = c0 * std::pow(c1 / c0, static_cast<double>(i) / span);
        // The weight stays between 0 and 1 for any positive cutoff, so y moves towards the input
        // without passing it. At 1000 Hz it is about 0.13.
        const double a = 1.0 - std::exp(-kTwoPi * cutoff / kSynthRate);
        y += a * (v[i] - y);
        v[i] = static_cast<float>(y);
    }
}

std::size_t layer_frames(const SynthLayer& layer) {
    std::size_t n = to_frames(layer.duration);
    for (const Note& note : layer.notes) {
        // Start and length are rounded apart, as in the mix. Rounding their sum could fall short:
        // 0.6 + 0.6 frames gives 2 here, but 1.2 rounds to 1.
        n = std::max(n, to_frames(note.start) + to_frames(note.length));
    }
    return n;
}

std::size_t clip_frames(const SynthClip& clip) {
    std::size_t n = 0;
    for (const SynthLayer& layer : clip.layers) {
        n = std::max(n, to_frames(layer.start) + layer_frames(layer));
    }
    // Layer start, note start and note length are each capped at 30 s, so their sum could reach 90
    // s without this last limit.
    return std::min(n, to_frames(kMaxClipSeconds));
}

}  // namespace

// out is left untouched when the name is unknown. Matching is exact, including case.
bool parse_waveform(std::string_view name, Waveform& out) {
    for (const auto& [text, wave] : kWaveforms) {
        if (text == name) {
            out = wave;
            return true;
        }
    }
    return false;
}

std::string_view waveform_name(Waveform w) {
    for (const auto& [text, wave] : kWaveforms) {
        if (wave == w) return text;
    }
    return "?";
}

float layer_seconds(const SynthLayer& layer) {
    float s = std::max(layer.duration, 0.0f);
    for (const Note& note : layer.notes) s = std::max(s, note.start + note.length);
    return s;
}

// Not capped, unlike clip_frames: a clip of 40 s reports 40 here, while synthesise renders 30.
float clip_seconds(const SynthClip& clip) {
    float s = 0.0f;
    for (const SynthLayer& layer : clip.layers) {
        s = std::max(s, std::max(layer.start, 0.0f) + layer_seconds(layer));
    }
    return s;
}

Pcm synthesise(const SynthClip& clip) {
    Pcm pcm;
    pcm.channels = clip.stereo ? 2 : 1;
    const std::size_t frames = clip_frames(clip);
    std::vector<float> left(frames, 0.0f);
    std::vector<float> right(clip.stereo ? frames : 0, 0.0f);

    std::vector<float> note_buf;
    for (std::size_t li = 0; li < clip.layers.size(); ++li) {
        const SynthLayer& layer = clip.layers[li];
        // One stream per layer: adding a layer leaves the others' noise as it was.
        Random rng(clip.seed ^ (0x9E3779B97F4A7C15ull * (li + 1)));
        const float gain =
            std::clamp(layer.volume, 0.0f, 1.0f) * std::clamp(clip.volume, 0.0f, 1.0f);
        // Panning only turns the far side down: 0.5 gives half gain on the left and full gain on
        // the right.
        const float pan = clip.stereo ? std::clamp(layer.pan, -1.0f, 1.0f) : 0.0f;
        // Centre keeps full level on both sides, so a stereo clip is as loud as a mono one.
        const float gain_l = gain * std::min(1.0f, 1.0f - pan);
        const float gain_r = gain * std::min(1.0f, 1.0f + pan);

        std::vector<Note> notes = layer.notes;
        // A layer without notes becomes one note over its whole duration, so both kinds share the
        // loop below.
        if (notes.empty()) notes.push_back(Note{layer.frequency, 0.0f, layer.duration, 1.0f});
        const std::size_t layer_at = to_frames(layer.start);
        for (const Note& note : notes) {
            const std::size_t at = layer_at + to_frames(note.start);
            // This must come before the subtraction below, which is unsigned and would wrap round.
            if (at >= frames) continue;
            // A note running past the clip's end is shortened here, before pitch and envelope are
            // built from the buffer size, so it still completes its sweep and fades to 0.
            note_buf.assign(std::min(to_frames(note.length), frames - at), 0.0f);
            const Pitch pitch(layer, note.frequency, note_buf.size());
            if (layer.wave == Waveform::Pluck) {
                pluck(layer, pitch, rng, note_buf);
            } else {
                oscillate(layer, pitch, rng, note_buf);
            }
            low_pass(layer, note_buf);
            const EnvelopeShape env(layer.envelope, note_buf.size());
            const float level = std::clamp(note.volume, 0.0f, 1.0f);
            for (std::size_t i = 0; i < note_buf.size(); ++i) {
                const float v = note_buf[i] * env.at(static_cast<float>(i)) * level;
                left[at + i] += v * gain_l;
                if (clip.stereo) right[at + i] += v * gain_r;
            }
        }
    }

    auto to_int16 = [](float v) {
        // Symmetric limits: a clipped negative peak mirrors a clipped positive one.
        const long s = std::lround(static_cast<double>(v) * 32767.0);
        return static_cast<std::int16_t>(std::clamp(s, -32767L, 32767L));
    };
    pcm.samples.resize(frames * static_cast<std::size_t>(pcm.channels));
    for (std::size_t i = 0; i < frames; ++i) {
        if (clip.stereo) {
            pcm.samples[2 * i] = to_int16(left[i]);
            pcm.samples[2 * i + 1] = to_int16(right[i]);
        } else {
            pcm.samples[i] = to_int16(left[i]);
        }
    }
    return pcm;
}

}  // namespace engine
