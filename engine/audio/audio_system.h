// engine/audio: the shown audio sources, their delays, and the one global pause.
// While paused nothing starts and delays stop counting; playing voices are frozen through
// AudioOutput::pause_all and go on after the pause, and requests made meanwhile start then.
// The pause is independent of the time scale: the game sets both when it pauses.
// The mute is another thing: everything plays and keeps its place, silently, and nothing
// queues up, so turning the sound back on brings no burst of held-back sounds.
// It must outlive the World's entities (they unregister from it when hidden).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/scene/world.h"

namespace engine {

class AudioSource;

class AudioSystem final : public System {
public:
    explicit AudioSystem(AudioOutput* output = nullptr) : output_(output) {}
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioOutput* output() const { return output_; }
    void set_output(AudioOutput* output) { output_ = output; }

    bool paused() const { return paused_; }
    void set_paused(bool on);

    bool muted() const { return muted_; }
    // Voices go on at volume 0 while muted (loops keep their place); one-shots are dropped.
    void set_muted(bool on);
    // The volume a source's voice gets now: its own, or 0 while muted.
    float heard(float volume) const { return muted_ ? 0.0f : volume; }

    // A fire-and-forget sound that outlives whatever caused it (a death cry). Dropped
    // (kNoVoice) while paused or without an output.
    VoiceId play_one_shot(std::string_view clip, float volume = 1.0f);

    std::size_t source_count() const { return sources_.size(); }

    void fixed_step(World& world) override;

private:
    friend class AudioSource;

    void add(AudioSource& s);
    void remove(AudioSource& s);
    void schedule(AudioSource& s, GameTicks delay);
    void start(AudioSource& s);

    AudioOutput* output_;
    std::vector<AudioSource*> sources_;
    // Sources waiting for a delay (or the pause's end), in the order they asked: the step
    // counts these down instead of visiting every shown source. Entries a stop() left
    // behind are dropped on the next step.
    std::vector<AudioSource*> waiting_;
    bool paused_ = false;
    bool muted_ = false;
};

}  // namespace engine
