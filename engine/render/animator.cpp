/*
 * Advances an entity's current clip once per frame and switches clips when bool parameters match a
 * transition. Clips, transitions and parameters refer to each other by name, and the setup calls
 * check those names, so clips must be added before the transitions or the default that mention
 * them. on_frame passes the scaled delta to advance, which tries transitions first, then moves
 * time_ and notifies the end listeners of a one-shot clip.
 */
#include "engine/render/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/world.h"

namespace engine {
namespace {

// Frame deltas are floats: five 0.02 s frames sum to a hair under 0.1 s, and a 0.1 s clip
// must still end on the fifth.
constexpr double kEndTolerance = 1e-5;

}  // namespace

void Animator::add_clip(std::string name, float length, bool loop) {
    Clip c{std::move(name), length < 0.0f ? 0.0f : length, loop};
    auto it =
        std::find_if(clips_.begin(), clips_.end(), [&](const Clip& x) { return x.name == c.name; });
    // Replacing in place keeps current_ and time_, so a clip that is playing carries on from the
    // same time with the new length and loop flag.
    if (it != clips_.end()) {
        *it = std::move(c);
        return;
    }
    // Growing the vector can move its elements, so a pointer obtained from clip() must not be kept
    // across this call.
    clips_.push_back(std::move(c));
    if (default_.empty()) set_default_clip(clips_.back().name);
}

const Animator::Clip* Animator::clip(std::string_view name) const {
    for (const Clip& c : clips_) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

bool Animator::set_default_clip(std::string_view name) {
    const Clip* c = clip(name);
    if (!c) return false;
    default_ = c->name;
    // Behaviours are usually configured after they were shown: start at the default now.
    if (current_.empty()) enter(*c);
    return true;
}

bool Animator::add_transition(std::string parameter, bool value, std::string to, std::string from) {
    if (!clip(to) || (!from.empty() && !clip(from))) return false;
    transitions_.push_back(Transition{std::move(parameter), value, std::move(to), std::move(from)});
    return true;
}

void Animator::set_bool(std::string_view name, bool value) {
    for (auto& [key, v] : bools_) {
        if (key == name) {
            v = value;
            return;
        }
    }
    bools_.emplace_back(std::string(name), value);
}

bool Animator::get_bool(std::string_view name) const {
    for (const auto& [key, v] : bools_) {
        if (key == name) return v;
    }
    return false;
}

bool Animator::play(std::string_view name) {
    const Clip* c = clip(name);
    if (!c) return false;
    enter(*c);
    return true;
}

ListenerId Animator::on_clip_end(std::string clip_name, SceneFunction<void()> fn) {
    if (!fn) return kNoListener;
    return clip_end_.add(
        [clip_name = std::move(clip_name), fn = std::move(fn)](const std::string& ended) {
            if (ended == clip_name) fn();
        });
}

void Animator::enter(const Clip& c) {
    current_ = c.name;
    time_ = 0.0;
    finished_ = false;
}

void Animator::on_show() {
    if (const Clip* c = clip(default_)) enter(*c);
}

void Animator::on_frame() {
    advance(world().frame_delta().value);
}

void Animator::advance(float dt) {
    // Written as a negated comparison so that a NaN delta is turned away along with zero and
    // negative ones.
    if (!(dt > 0.0f) || current_.empty()) return;

    for (const Transition& t : transitions_) {
        // Without the first test, a parameter that stays set would restart its target every frame
        // and the clip would never progress.
        if (t.to == current_ || (!t.from.empty() && t.from != current_)) continue;
        if (get_bool(t.parameter) != t.value) continue;
        if (const Clip* target = clip(t.to)) {
            enter(*target);
            // At most one transition is taken per call, so the order of add_transition calls is
            // their priority. The entered clip then receives the whole dt below.
            break;
        }
    }

    const Clip* c = clip(current_);
    if (!c) return;
    if (c->loop) {
        // The remainder carries over: with length 0.5, time 0.4 and dt 0.2 the new time is 0.1. A
        // zero length is kept away from fmod, which would return NaN.
        time_ = c->length > 0.0f ? std::fmod(time_ + dt, static_cast<double>(c->length)) : 0.0;
        return;
    }
    if (finished_) return;
    time_ += dt;
    if (time_ + kEndTolerance >= c->length) {
        // Both fields are settled before notify, so a listener that calls play() has its reset of
        // them preserved.
        time_ = c->length;
        finished_ = true;
        // A listener may switch clips or add clips: notify with a copy, touch nothing after.
        const std::string ended = current_;
        clip_end_.notify(ended);
    }
}

}  // namespace engine
