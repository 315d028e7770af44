/*
 * Appends calls to an event list and separately tracks which voices are live, so clearing the
 * events leaves playing() unaffected.
 */
#include "engine/audio/recording_audio.h"

#include <algorithm>

namespace engine {

VoiceId RecordingAudio::play(std::string_view clip, float volume, bool loop) {
    // Ids count up from 1, which keeps 0 free for kNoVoice and gives a replayed clip a new voice.
    const VoiceId v = next_++;
    events_.push_back(Event{Event::Kind::Play, v, std::string(clip), volume, loop});
    live_.push_back(v);
    return v;
}

void RecordingAudio::stop(VoiceId voice) {
    // Recorded even when the voice is not live; the erase then does nothing.
    events_.push_back(Event{Event::Kind::Stop, voice, {}, 0.0f, false});
    std::erase(live_, voice);
}

void RecordingAudio::set_volume(VoiceId voice, float volume) {
    events_.push_back(Event{Event::Kind::SetVolume, voice, {}, volume, false});
}

bool RecordingAudio::playing(VoiceId voice) const {
    return voice != kNoVoice && std::find(live_.begin(), live_.end(), voice) != live_.end();
}

void RecordingAudio::pause_all() {
    events_.push_back(Event{Event::Kind::PauseAll, kNoVoice, {}, 0.0f, false});
    // live_ is untouched, so a paused voice still counts as playing.
    paused_ = true;
}

void RecordingAudio::resume_all() {
    events_.push_back(Event{Event::Kind::ResumeAll, kNoVoice, {}, 0.0f, false});
    paused_ = false;
}

void RecordingAudio::finish(VoiceId voice) {
    // No event is added, since this is not a call from the audio model.
    std::erase(live_, voice);
}

std::vector<std::string> RecordingAudio::played() const {
    std::vector<std::string> out;
    for (const Event& e : events_) {
        if (e.kind == Event::Kind::Play) out.push_back(e.clip);
    }
    return out;
}

}  // namespace engine
