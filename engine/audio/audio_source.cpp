/*
 * Keeps one sound's settings and its state, from Idle through Scheduled to Playing. Requests go to
 * the AudioSystem, which moves the state forward and fills in the voice; stopping and volume
 * changes go straight to the output.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

float clamp_volume(float v) {
    // NaN fails the comparison and becomes 0.
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}

}  // namespace

AudioSource::AudioSource() {
    skip_frame_steps();
    skip_physics_steps();
}

AudioSource::AudioSource(std::string clip, float volume, bool loop) : AudioSource() {
    clip_ = std::move(clip);
    volume_ = clamp_volume(volume);
    loop_ = loop;
}

// The bookkeeping keeps its defaults, so a clone starts idle and unregistered and cannot stop the
// original's voice.
AudioSource::AudioSource(const AudioSource& other)
    : Cloneable(other),
      clip_(other.clip_),
      volume_(other.volume_),
      loop_(other.loop_),
      play_on_show_(other.play_on_show_) {
    skip_frame_steps();
    skip_physics_steps();
}

void AudioSource::set_volume(float v) {
    volume_ = clamp_volume(v);
    if (state_ == State::Playing && system_ && system_->output()) {
        system_->output()->set_volume(voice_, system_->heard(volume_));
    }
}

bool AudioSource::play() {
    return play_delayed(0.0f);
}

bool AudioSource::play_delayed(float seconds) {
    if (!system_) return false;
    // Must come first: starting again overwrites voice_, and the old voice could no longer be
    // stopped.
    stop();
    system_->schedule(*this, to_ticks(seconds));
    return true;
}

void AudioSource::stop() {
    if (state_ == State::Playing && system_ && system_->output()) {
        system_->output()->stop(voice_);
    }
    state_ = State::Idle;
    voice_ = kNoVoice;
    delay_left_ = 0;
}

bool AudioSource::is_playing() const {
    switch (state_) {
        case State::Idle:
            return false;
        case State::Scheduled:
            return true;
        case State::Playing:
            break;
    }
    return system_ && system_->output() && system_->output()->playing(voice_);
}

void AudioSource::on_show() {
    // Registers before playing, because play() is refused while system_ is null.
    if (auto* audio = world().system<AudioSystem>()) audio->add(*this);
    if (play_on_show_) play();
}

void AudioSource::on_hide() {
    // Before remove(), which clears the system_ that stop() needs to reach the output.
    stop();
    if (system_) system_->remove(*this);
}

}  // namespace engine
