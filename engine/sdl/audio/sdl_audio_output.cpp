/*
 * Plays synthesised clips on mixer channels and hands out voice ids that go stale once their
 * channel is reused. Construction starts SDL audio, opens the device and then converts the bank's
 * clips to the format the device settled on; if either opening fails, open_ stays false and later
 * calls do nothing audible. play picks a channel and stamps its slot with a fresh id, and stop,
 * set_volume and playing go back through channel_of, which accepts an id only while the slot still
 * holds it.
 */
#include "engine/sdl/audio/sdl_audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace engine {
namespace {

// A voice id is the channel in the low bits and that channel's play count above them.
constexpr int kChannelBits = 5;
constexpr VoiceId kChannelMask = (1u << kChannelBits) - 1u;
// With 5 bits taken by the channel, 27 are left for the play count in a 32-bit id; a count of 2^27
// or more would lose its top bits in the shift.
constexpr std::uint32_t kGenerationLimit = 1u << (32 - kChannelBits);
static_assert(SdlAudioOutput::kVoices <= (1 << kChannelBits));

}  // namespace

int to_mixer_volume(float v) {
    if (!(v > 0.0f)) return 0;  // NaN too
    // 0.5 becomes 64 of 128, and 1.7 is held at 128.
    return static_cast<int>(std::lround(std::min(v, 1.0f) * MIX_MAX_VOLUME));
}

SdlAudioOutput::SdlAudioOutput(const SoundBank& bank, LogFn log) : log_(std::move(log)) {
    auto say = [this](const std::string& line) {
        if (log_) log_(line);
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        say(std::string("audio: no sound: ") + SDL_GetError());
        return;
    }
    // Kept apart from open_: if the device then fails to open, the destructor must still quit the
    // subsystem.
    sdl_audio_ = true;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        say(std::string("audio: no sound: ") + Mix_GetError());
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kVoices);
    slots_.resize(kVoices);
    load(bank);
}

SdlAudioOutput::~SdlAudioOutput() {
    if (open_) {
        // Halt first, as playing channels read the chunks. Mix_QuickLoad_RAW leaves the samples
        // with their owner, so freeing a chunk does not touch clip.data, which goes later with
        // clips_.
        Mix_HaltChannel(-1);
        for (auto& [name, clip] : clips_) Mix_FreeChunk(clip.chunk);
        Mix_CloseAudio();
    }
    if (sdl_audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::load(const SoundBank& bank) {
    // Mix_OpenAudio may settle on another rate or channel count than asked for; raw chunks
    // must match the device exactly, so each clip is converted to what we got.
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0) {
        if (log_) log_(std::string("audio: cannot read the device format: ") + Mix_GetError());
        return;
    }
    for (const auto& [name, params] : bank.clips) {
        const Pcm pcm = synthesise(params);
        if (pcm.samples.empty()) continue;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(pcm.channels), kSynthRate,
                              format, static_cast<Uint8>(channels), rate) < 0) {
            if (log_) log_("audio: clip '" + name + "' cannot be converted: " + SDL_GetError());
            continue;
        }
        Clip clip;
        clip.loop = params.loop;
        const std::size_t bytes = pcm.samples.size() * sizeof(std::int16_t);
        // SDL converts in place and needs room for len * len_mult bytes, since the data may grow
        // on the way (mono to stereo doubles it). The real size is known only afterwards, in
        // len_cvt.
        clip.data.resize(bytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
        std::memcpy(clip.data.data(), pcm.samples.data(), bytes);
        if (cvt.needed) {
            cvt.buf = clip.data.data();
            cvt.len = static_cast<int>(bytes);
            if (SDL_ConvertAudio(&cvt) != 0) {
                if (log_) log_("audio: clip '" + name + "' cannot be converted: " + SDL_GetError());
                continue;
            }
            clip.data.resize(static_cast<std::size_t>(cvt.len_cvt));
        } else {
            clip.data.resize(bytes);
        }
        clip.chunk = Mix_QuickLoad_RAW(clip.data.data(), static_cast<Uint32>(clip.data.size()));
        if (!clip.chunk) {
            if (log_) log_("audio: clip '" + name + "' cannot be loaded: " + Mix_GetError());
            continue;
        }
        // The chunk points into clip.data; moving the vector keeps its buffer.
        clips_.emplace(name, std::move(clip));
    }
}

// Id 67 is 2 * 32 + 3: the second play on channel 3. A voice that has ended by itself still maps
// to its channel until the next play there.
int SdlAudioOutput::channel_of(VoiceId voice) const {
    if (voice == kNoVoice || !open_) return -1;
    const int ch = static_cast<int>(voice & kChannelMask);
    if (ch >= static_cast<int>(slots_.size()) || slots_[ch].voice != voice) return -1;
    return ch;
}

// The lowest idle channel wins; only when none is idle is the longest-running one-shot given up.
// Paused channels count as busy.
int SdlAudioOutput::free_channel() const {
    int oldest = -1;
    for (int ch = 0; ch < static_cast<int>(slots_.size()); ++ch) {
        if (Mix_Playing(ch) == 0) return ch;
        const Slot& s = slots_[ch];
        if (!s.loop && (oldest < 0 || s.started < slots_[oldest].started)) oldest = ch;
    }
    return oldest;
}

VoiceId SdlAudioOutput::play(std::string_view name, float volume, bool loop) {
    if (!open_) return kNoVoice;
    auto it = clips_.find(name);
    if (it == clips_.end()) {
        // Once per name: a missing clip in a busy loop would flood the log.
        if (log_ && unknown_warned_.emplace(name).second) {
            log_("audio: unknown clip '" + std::string(name) + "'");
        }
        return kNoVoice;
    }
    const int ch = free_channel();
    if (ch < 0) return kNoVoice;
    Slot& slot = slots_[ch];
    if (Mix_Playing(ch) != 0) Mix_HaltChannel(ch);
    // Cleared before the new sound starts, so that if Mix_PlayChannel fails the cut voice's id no
    // longer matches.
    slot.voice = kNoVoice;
    // Wraps to 1, so no id is built from generation 0.
    slot.generation = slot.generation + 1 < kGenerationLimit ? slot.generation + 1 : 1;

    const bool loops = loop || it->second.loop;
    Mix_Volume(ch, to_mixer_volume(volume));
    if (Mix_PlayChannel(ch, it->second.chunk, loops ? -1 : 0) < 0) return kNoVoice;
    // A new voice would otherwise sound through the pause.
    if (paused_) Mix_Pause(ch);
    slot.voice = (static_cast<VoiceId>(slot.generation) << kChannelBits) | static_cast<VoiceId>(ch);
    slot.loop = loops;
    slot.started = ++plays_;
    return slot.voice;
}

void SdlAudioOutput::stop(VoiceId voice) {
    const int ch = channel_of(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    slots_[ch].voice = kNoVoice;
}

void SdlAudioOutput::set_volume(VoiceId voice, float volume) {
    const int ch = channel_of(voice);
    if (ch >= 0) Mix_Volume(ch, to_mixer_volume(volume));
}

bool SdlAudioOutput::playing(VoiceId voice) const {
    const int ch = channel_of(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void SdlAudioOutput::pause_all() {
    paused_ = true;
    if (open_) Mix_Pause(-1);
}

void SdlAudioOutput::resume_all() {
    paused_ = false;
    if (open_) Mix_Resume(-1);
}

}  // namespace engine
