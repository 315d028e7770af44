// engine/audio: the headless output. It makes no sound and records every call in order, so
// tests can read what played. Voices play until stopped, or until finish() says a one-shot
// clip ended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_output.h"

namespace engine {

class RecordingAudio final : public AudioOutput {
public:
    struct Event {
        enum class Kind { Play, Stop, SetVolume, PauseAll, ResumeAll };
        Kind kind = Kind::Play;
        VoiceId voice = kNoVoice;
        std::string clip;     // Play only
        float volume = 0.0f;  // Play and SetVolume
        bool loop = false;    // Play only
    };

    VoiceId play(std::string_view clip, float volume, bool loop) override;
    void stop(VoiceId voice) override;
    void set_volume(VoiceId voice, float volume) override;
    bool playing(VoiceId voice) const override;
    void pause_all() override;
    void resume_all() override;

    // A one-shot voice reached its end (what a real device would report).
    void finish(VoiceId voice);

    const std::vector<Event>& events() const { return events_; }
    // Clips of the Play events, in order.
    std::vector<std::string> played() const;
    std::size_t voices_playing() const { return live_.size(); }
    bool paused() const { return paused_; }
    void clear_events() { events_.clear(); }

private:
    std::vector<Event> events_;
    std::vector<VoiceId> live_;
    VoiceId next_ = 1;
    bool paused_ = false;
};

}  // namespace engine
