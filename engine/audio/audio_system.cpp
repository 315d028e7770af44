/*
 * Tracks registered sources and starts their voices, at once or from the waiting list. schedule()
 * either starts a source or queues it; fixed_step() counts the queue down, and set_paused(false)
 * starts those whose delay has already run out.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_source.h"

namespace engine {

void AudioSystem::add(AudioSource& s) {
    if (s.system_ == this) return;
    s.system_ = this;
    s.index_ = static_cast<std::uint32_t>(sources_.size());
    sources_.push_back(&s);
}

void AudioSystem::remove(AudioSource& s) {
    if (s.system_ != this) return;
    AudioSource* last = sources_.back();
    // The last source fills the gap, so removal needs no search: taking A from A, B, C leaves C,
    // B. The moved source's index_ must follow.
    sources_[s.index_] = last;
    last->index_ = s.index_;
    sources_.pop_back();
    s.system_ = nullptr;
    if (s.waiting_) {
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &s));
        s.waiting_ = false;
    }
}

void AudioSystem::schedule(AudioSource& s, GameTicks delay) {
    s.state_ = AudioSource::State::Scheduled;
    s.delay_left_ = delay;
    if (delay <= 0 && !paused_) {
        start(s);
        return;
    }
    // A source stopped and replayed before the next step is still listed; a second entry would
    // count its delay down twice per step.
    if (!s.waiting_) {
        s.waiting_ = true;
        waiting_.push_back(&s);
    }
}

void AudioSystem::start(AudioSource& s) {
    s.delay_left_ = 0;
    s.voice_ = output_ ? output_->play(s.clip_, heard(s.volume_), s.loop_) : kNoVoice;
    // Without a voice the source goes back to Idle, so a refused clip is not retried.
    s.state_ = s.voice_ != kNoVoice ? AudioSource::State::Playing : AudioSource::State::Idle;
}

void AudioSystem::set_paused(bool on) {
    if (on == paused_) return;
    paused_ = on;
    if (on) {
        if (output_) output_->pause_all();
        return;
    }
    if (output_) output_->resume_all();
    // Started sources stay listed with waiting_ set; the next fixed_step() drops them.
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
        AudioSource* s = waiting_[i];
        if (s->state_ == AudioSource::State::Scheduled && s->delay_left_ <= 0) start(*s);
    }
}

void AudioSystem::set_muted(bool on) {
    if (on == muted_) return;
    muted_ = on;
    if (!output_) return;
    for (AudioSource* s : sources_) {
        // A one-shot that ended keeps the state Playing, so the output is asked too.
        if (s->state_ == AudioSource::State::Playing && output_->playing(s->voice_))
            output_->set_volume(s->voice_, heard(s->volume_));
    }
}

VoiceId AudioSystem::play_one_shot(std::string_view clip, float volume) {
    if (paused_ || muted_ || !output_) return kNoVoice;
    return output_->play(clip, volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f, false);
}

void AudioSystem::fixed_step(World&) {
    if (paused_) return;
    // By index: a source started here may make another one wait, which appends.
    std::size_t keep = 0;
    const std::size_t n = waiting_.size();
    for (std::size_t i = 0; i < n; ++i) {
        AudioSource* s = waiting_[i];
        if (s->state_ == AudioSource::State::Scheduled) {
            // A delay of two and a half steps starts on the third.
            s->delay_left_ -= kFixedStepTicks;
            if (s->delay_left_ <= 0) start(*s);
        }
        if (s->state_ == AudioSource::State::Scheduled) {
            waiting_[keep++] = s;
        } else {
            s->waiting_ = false;
        }
    }
    // Erases only the visited tail, sparing entries appended meanwhile: with n 4 and keep 2,
    // indices 2 and 3 go.
    waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(keep),
                   waiting_.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace engine
