// engine/audio: a sound on an entity.
// play() starts now, unless the AudioSystem is paused: then it starts when the pause ends.
// play_delayed() waits in game time (it counts fixed steps, so time scale 0 and the global
// pause both hold it). Playing again restarts. Hiding or destroying the entity stops it;
// play_on_show starts it each time it is shown. Without an AudioSystem, or while the entity
// is inactive, play requests are refused (false).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/audio/audio_output.h"
#include "engine/scene/behaviour.h"
#include "engine/time/game_time.h"

namespace engine {

class AudioSystem;

class AudioSource : public Cloneable<AudioSource> {
public:
    AudioSource();
    explicit AudioSource(std::string clip, float volume = 1.0f, bool loop = false);
    AudioSource(const AudioSource& other);

    const std::string& clip() const { return clip_; }
    // Takes effect at the next play.
    void set_clip(std::string clip) { clip_ = std::move(clip); }

    float volume() const { return volume_; }
    void set_volume(float v);  // clamped to [0, 1]; applies to a playing voice at once

    bool loop() const { return loop_; }
    void set_loop(bool on) { loop_ = on; }

    bool play_on_show() const { return play_on_show_; }
    void set_play_on_show(bool on) { play_on_show_ = on; }

    bool play();
    // Negative delays count as 0.
    bool play_delayed(float seconds);
    void stop();

    // Sounding, or waiting for its delay or for the pause to end.
    bool is_playing() const;
    // Waiting for its delay or for the pause to end.
    bool is_scheduled() const { return state_ == State::Scheduled; }
    VoiceId voice() const { return voice_; }

private:
    friend class AudioSystem;
    enum class State : std::uint8_t { Idle, Scheduled, Playing };

    void on_show() override;
    void on_hide() override;

    std::string clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool play_on_show_ = false;
    // Bookkeeping, never copied.
    State state_ = State::Idle;
    GameTicks delay_left_ = 0;
    VoiceId voice_ = kNoVoice;
    AudioSystem* system_ = nullptr;
    std::uint32_t index_ = 0;
    bool waiting_ = false;  // in the system's list of delayed sources
};

}  // namespace engine
