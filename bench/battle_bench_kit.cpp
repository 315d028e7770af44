#include "battle_bench_kit.h"

#include <algorithm>
#include <cstdio>

#include "engine/headless/headless_services.h"
#include "game/content/battle_content.h"
#include "game/core/global_tool_box.h"
#include "game/core/run_statics.h"
#include "game/screens/battle_screens.h"
#include "game/screens/game_stack.h"

namespace bench {

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

engine::VoiceId SilentAudio::play(std::string_view, float, bool loop) {
    voices_.push_back(Voice{next_, loop ? -1 : step_ + kOneShotSteps});
    return next_++;
}

// Ids only grow and the list keeps its order, so a voice is found by halving; a stopped one
// is only marked, and the next tick drops it. A battle stops thousands at once (every gem
// collected 0.2 s before), and a scan per stop would time the stand-in, not the game.
void SilentAudio::stop(engine::VoiceId voice) {
    const std::size_t i = index_of(voice);
    if (i < voices_.size()) voices_[i].end = 0;
}

bool SilentAudio::playing(engine::VoiceId voice) const {
    const std::size_t i = index_of(voice);
    return i < voices_.size() && (voices_[i].end < 0 || voices_[i].end > step_);
}

void SilentAudio::tick() {
    ++step_;
    std::erase_if(voices_, [this](const Voice& v) { return v.end >= 0 && v.end <= step_; });
}

std::size_t SilentAudio::index_of(engine::VoiceId id) const {
    const auto it = std::lower_bound(voices_.begin(), voices_.end(), id,
                                     [](const Voice& v, engine::VoiceId x) { return v.id < x; });
    return it != voices_.end() && it->id == id ? static_cast<std::size_t>(it - voices_.begin())
                                               : voices_.size();
}

bool open_night(game::GameStack& stack, engine::HeadlessServices& services,
                const std::string& content_dir, int night, const char* who) {
    game::reset_process_statics();
    std::string error;
    if (!game::register_screens(stack, content_dir, error)) {
        std::fprintf(stderr, "%s: %s\n", who, error.c_str());
        return false;
    }
    services.preferences.set_int("NightLevel", night);
    game::GlobalToolBox::gameMode = 0;
    game::GlobalToolBox::whichNight = 0;
    stack.context().invulnerable = true;
    stack.world().load_screen_now(game::kFirstScene);
    return true;
}

}  // namespace bench
