// engine/audio: what the backend implements to make sound.
// The model decides what plays and when; an output only starts and stops voices.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

using VoiceId = std::uint32_t;  // 0 = none
constexpr VoiceId kNoVoice = 0;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Returns kNoVoice when the clip cannot be played (unknown clip, no device).
    virtual VoiceId play(std::string_view clip, float volume, bool loop) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void set_volume(VoiceId voice, float volume) = 0;
    // False once the voice was stopped or a one-shot clip reached its end.
    virtual bool playing(VoiceId voice) const = 0;
    // Freezes every voice where it is / lets them go on.
    virtual void pause_all() = 0;
    virtual void resume_all() = 0;
};

}  // namespace engine
