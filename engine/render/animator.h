// engine/render: clip state machine driven by bool parameters.
// Each frame (scaled game time: nothing happens while the delta is 0) the first transition
// whose condition holds and whose target is not the current clip switches to that clip from
// its start; then the current clip advances. A looping clip wraps; a one-shot clip stops at
// its end and calls that clip's end listeners once per play.
// Listeners are not copied when a template is cloned (they would call into the template):
// bind them in on_create, which runs for every copy. Being shown again restarts at the
// default clip; parameters are kept.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/listeners.h"
#include "engine/scene/behaviour.h"

namespace engine {

class Animator : public Cloneable<Animator> {
public:
    struct Clip {
        std::string name;
        float length = 0.0f;  // seconds
        bool loop = true;
    };
    // "When bool `parameter` is `value`, go to `to`", optionally only from clip `from`.
    struct Transition {
        std::string parameter;
        bool value = true;
        std::string to;
        std::string from;  // empty: from any clip
    };

    Animator() { skip_physics_steps(); }

    // Replaces a clip of the same name. A negative length counts as 0. The first clip
    // added becomes the default until set_default_clip says otherwise.
    void add_clip(std::string name, float length, bool loop);
    const Clip* clip(std::string_view name) const;
    // Refused (false) for an unknown clip.
    bool set_default_clip(std::string_view name);
    const std::string& default_clip() const { return default_; }

    // Refused (false) when `to` (or a non-empty `from`) is not a known clip.
    bool add_transition(std::string parameter, bool value, std::string to, std::string from = {});

    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;  // unknown names read false

    // Restarts `name` from its start now; refused (false) for an unknown clip.
    bool play(std::string_view name);

    const std::string& current_clip() const { return current_; }
    float clip_time() const { return static_cast<float>(time_); }
    // A one-shot clip that reached its end.
    bool finished() const { return finished_; }

    ListenerId on_clip_end(std::string clip, SceneFunction<void()> fn);
    // Calls owner.*method; skipped once the owner's entity is destroyed.
    template <class B>
    ListenerId on_clip_end(std::string clip, B& owner, void (B::*method)()) {
        Ref<B> ref(owner);
        return on_clip_end(std::move(clip), [ref, method] {
            if (B* b = ref.get()) (b->*method)();
        });
    }
    bool remove_listener(ListenerId id) { return clip_end_.remove(id); }

    // One frame's worth of time; on_frame calls it with world().frame_delta().
    void advance(float dt);

private:
    void on_show() override;
    void on_frame() override;
    void enter(const Clip& c);

    // Copied from the template with every copy: from the scene pool, like the animator.
    std::vector<Clip, SceneAllocator<Clip>> clips_;
    std::vector<Transition, SceneAllocator<Transition>> transitions_;
    std::vector<std::pair<std::string, bool>, SceneAllocator<std::pair<std::string, bool>>> bools_;
    std::string default_;
    std::string current_;
    double time_ = 0.0;  // double so long loops do not lose frames to rounding
    bool finished_ = false;
    Listeners<const std::string&> clip_end_;
};

}  // namespace engine
