// engine/sdl/audio: the desktop sound backend, and the synthesiser that makes its clips.
//
// Purpose: SdlAudioOutput plays the sound bank's clips through SDL_mixer. Every clip is
// synthesised once, at construction, into a mixer chunk in the device's format; voices are
// mixer channels. synth.h turns parameters into PCM and sound_bank.h reads them from the
// content file; neither needs SDL.
// Dependencies: SDL2 and SDL_mixer 2.6 (output only), engine/audio, engine/core.
// Limitations: one instance at a time (SDL_mixer has one device); 32 voices, and past that
// the oldest one-shot is cut for the new sound; no streaming, so clips stay short (30 s at
// most). Without a device (no sound card, or SDL_AUDIODRIVER naming a driver that cannot
// open) it stays silent: one line goes to the log and every play returns kNoVoice.
// Threading: call it from the main thread only. It registers no mixer callbacks, so nothing
// of ours runs on the audio thread; voice ends are found by polling Mix_Playing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/sdl/audio/sound_bank.h"

struct Mix_Chunk;

namespace engine {

// A volume in [0, 1] as SDL_mixer's 0..128 (MIX_MAX_VOLUME); out of range and NaN clamp.
int to_mixer_volume(float volume);

class SdlAudioOutput final : public AudioOutput {
public:
    using LogFn = std::function<void(std::string_view)>;
    static constexpr int kVoices = 32;

    // Opens the device (44100 Hz, 16-bit, stereo, 1024-frame buffers) and synthesises the
    // bank's clips. Problems (no device, a clip that cannot be converted) go to `log`.
    explicit SdlAudioOutput(const SoundBank& bank, LogFn log = {});
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // The device is open; when false every call is a silent no-op.
    bool ok() const { return open_; }
    bool has_clip(std::string_view clip) const { return clips_.find(clip) != clips_.end(); }

    // `loop` or the clip's own loop flag makes it loop until stopped. Volume is clamped to
    // [0, 1]. While paused a new voice starts frozen and goes on at resume_all. A voice id is
    // never handed out twice (until 2^27 plays on one channel), so a stale id is harmless.
    VoiceId play(std::string_view clip, float volume, bool loop) override;
    void stop(VoiceId voice) override;
    void set_volume(VoiceId voice, float volume) override;
    // A paused voice still counts as playing.
    bool playing(VoiceId voice) const override;
    void pause_all() override;
    void resume_all() override;

private:
    struct Clip {
        std::vector<std::uint8_t> data;  // device-format PCM; the chunk points into it
        Mix_Chunk* chunk = nullptr;
        bool loop = false;
    };
    struct Slot {
        VoiceId voice = kNoVoice;  // kNoVoice once stopped
        std::uint32_t generation = 0;
        bool loop = false;
        std::uint64_t started = 0;  // play order, to find the oldest one-shot
    };

    void load(const SoundBank& bank);
    int channel_of(VoiceId voice) const;  // -1 unless the voice is the channel's latest
    int free_channel() const;             // -1 when every channel is busy with a loop

    LogFn log_;
    bool sdl_audio_ = false;  // our SDL_InitSubSystem succeeded
    bool open_ = false;
    bool paused_ = false;
    std::map<std::string, Clip, std::less<>> clips_;
    std::vector<Slot> slots_;
    std::uint64_t plays_ = 0;
    std::set<std::string, std::less<>> unknown_warned_;
};

}  // namespace engine
