// The sound file (engine/sdl/audio/sound_bank.h, docs/sounds.md): parsed, then every clip short
// enough to make quickly is synthesised. The bank promises the synthesiser only what it can
// play: no clip past 30 s, and samples of the clip's own channel count.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/sdl/audio/sound_bank.h"
#include "engine/sdl/audio/synth.h"
#include "fuzz/fuzz_check.h"

namespace {

// Frames times layers (and notes) is the cost; beyond this an input only tests the parser.
constexpr double kMaxSynthFrames = 1 << 16;

std::size_t note_count(const engine::SynthClip& clip) {
    std::size_t n = 0;
    for (const auto& layer : clip.layers) n += std::max<std::size_t>(1, layer.notes.size());
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto bank = engine::parse_sound_bank(fuzz::text_of(data, size), error);
    if (!bank) {
        fuzz::require(!error.empty(), "a refused sound file says why");
        return 0;
    }
    for (const auto& [name, clip] : bank->clips) {
        fuzz::require(bank->find(name) == &clip, "a clip is found by its name");
        const double seconds = engine::clip_seconds(clip);
        fuzz::require(std::isfinite(seconds) && seconds > 0 && seconds <= engine::kMaxClipSeconds,
                      "a clip lasts more than 0 and at most 30 s");
        const double frames = seconds * engine::kSynthRate;
        if (frames * static_cast<double>(note_count(clip)) > kMaxSynthFrames) continue;
        const engine::Pcm pcm = engine::synthesise(clip);
        fuzz::require(pcm.channels == (clip.stereo ? 2 : 1), "the clip's own channel count");
        fuzz::require(pcm.samples.size() % static_cast<std::size_t>(pcm.channels) == 0,
                      "whole frames only");
        fuzz::require(static_cast<double>(pcm.frames()) <= std::ceil(frames) + 1,
                      "no longer than the clip");
    }
    return 0;
}
