// engine/sdl/audio: sound clips synthesised from a few numbers, so the game ships no audio files.
//
// Purpose: turns a clip's parameters into 16-bit PCM at 44100 Hz, mono or stereo interleaved.
// A clip mixes one or more layers; a layer is one waveform (sine, square, triangle, saw, noise,
// or a Karplus-Strong pluck) swept exponentially between two frequencies, shaped by an ADSR
// envelope, with optional vibrato, a one-pole low-pass and a list of notes (chimes, arpeggios,
// melodies). The same parameters always give the same samples: noise comes from a seeded
// engine::Random.
// Dependencies: engine/core only (no SDL), so it runs in tests and tools.
// Limitations: naive oscillators apart from band-limited edges on square and saw; no reverb
// or other effects across layers; the mix is hard-clipped to int16, so keep layer volumes sane.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

constexpr int kSynthRate = 44100;
// Longer clips are refused by the sound bank: clips live in memory as raw PCM.
constexpr float kMaxClipSeconds = 30.0f;
// Envelope edges shorter than this are stretched to it, so nothing starts or ends on a step.
constexpr float kMinEdgeSeconds = 0.001f;

enum class Waveform { Sine, Square, Triangle, Saw, Noise, Pluck };

// "sine", "square", "triangle", "saw", "noise", "pluck"; false for anything else.
bool parse_waveform(std::string_view name, Waveform& out);
std::string_view waveform_name(Waveform w);

// Each note (or the whole layer when it has none) gets the full envelope over its length:
// rises over attack, falls over decay to sustain (with no decay it holds at full level),
// and fades over release to 0 at its end. Attack and release shrink in proportion when they
// do not fit the note.
struct Envelope {
    float attack = 0.005f;  // s
    float decay = 0.0f;     // s
    float sustain = 1.0f;   // level 0..1
    float release = 0.02f;  // s
};

struct Note {
    float frequency = 440.0f;  // Hz at the note's start (the layer's sweep and vibrato apply)
    float start = 0.0f;        // s from the layer's start
    float length = 0.1f;       // s
    float volume = 1.0f;       // 0..1
};

struct SynthLayer {
    Waveform wave = Waveform::Sine;
    // Without notes: the layer's frequency at its start and end (exponential sweep). With
    // notes: each note sweeps by the same ratio end_frequency / frequency. For noise this is
    // how often a new random value is drawn (low = rumble, high = hiss).
    float frequency = 440.0f;    // Hz
    float end_frequency = 0.0f;  // Hz; 0 = no sweep
    float start = 0.0f;          // s from the clip's start
    float duration = 0.1f;       // s; with notes, at least to the last note's end
    Envelope envelope;
    float volume = 1.0f;         // 0..1
    float vibrato_rate = 0.0f;   // Hz
    float vibrato_depth = 0.0f;  // semitones either way
    // Filters each note before its envelope, so the envelope still ends it on 0.
    float lowpass = 0.0f;      // cutoff in Hz at a note's start; 0 = off
    float lowpass_end = 0.0f;  // cutoff at the note's end (exponential sweep); 0 = same
    float pan = 0.0f;          // -1 left .. 1 right; stereo clips only
    float ring = 1.0f;         // pluck: s for the string to fade by 60 dB on its own
    std::vector<Note> notes;
};

struct SynthClip {
    std::vector<SynthLayer> layers;
    bool stereo = false;
    bool loop = false;  // not used by the synth; the output loops it
    float volume = 1.0f;
    std::uint64_t seed = 1;
};

struct Pcm {
    int channels = 1;
    std::vector<std::int16_t> samples;  // interleaved when stereo
    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// Seconds from the clip's start to the end of its last layer.
float clip_seconds(const SynthClip& clip);
// A layer's own length: its duration, or the end of its last note if that is later.
float layer_seconds(const SynthLayer& layer);

// Starts and lengths are rounded to whole frames, so a clip of one layer of duration d has
// round(d x 44100) frames. The first and last frame of every note are 0. Expects parameters
// the sound bank accepts (positive frequencies and lengths); others are clamped, never UB.
Pcm synthesise(const SynthClip& clip);

}  // namespace engine
