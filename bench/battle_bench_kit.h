// bench: what the whole-battle benchmarks share - the heap-allocation counter (heap_counter.h,
// linked with this file), step percentiles, a
// silent audio device, and the night battle opened on an in-memory store.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_output.h"
#include "heap_counter.h"

namespace engine {
class HeadlessServices;
class World;
}  // namespace engine

namespace game {
class GameStack;
}

namespace bench {

// The q-quantile (0-1) by rank, no interpolation; 0 for no values.
double percentile(std::vector<double> v, double q);

// A silent device: one-shot voices end after a second of game time, as a short clip would,
// loops when stopped. The tests' recording fake keeps every call and every voice ever
// started, so over a long run a benchmark would time its growing lists and their reallocations.
class SilentAudio final : public engine::AudioOutput {
public:
    SilentAudio() { voices_.reserve(4096); }
    engine::VoiceId play(std::string_view clip, float volume, bool loop) override;
    void stop(engine::VoiceId voice) override;
    void set_volume(engine::VoiceId, float) override {}
    bool playing(engine::VoiceId voice) const override;
    void pause_all() override {}
    void resume_all() override {}
    // One fixed step of the clips' time; call it between steps.
    void tick();
    std::size_t playing_count() const { return voices_.size(); }

private:
    static constexpr long kOneShotSteps = 50;
    struct Voice {
        engine::VoiceId id;
        long end;  // -1: until stopped
    };
    // voices_.size() when it is not playing.
    std::size_t index_of(engine::VoiceId id) const;
    std::vector<Voice> voices_;
    engine::VoiceId next_ = 1;
    long step_ = 0;
};

// Registers the screens from `content_dir` and loads the night battle at night `night` in a
// fresh store, the player invulnerable. False with the reason on stderr, prefixed by `who`.
bool open_night(game::GameStack& stack, engine::HeadlessServices& services,
                const std::string& content_dir, int night, const char* who);

}  // namespace bench
