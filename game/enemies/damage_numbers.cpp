#include "game/enemies/damage_numbers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/entity.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "game/core/entity_pool.h"
#include "game/core/game_context.h"
#include "game/enemies/hp_text_controler.h"

namespace game {
namespace {

bool on_screen(const engine::EntityRef& number) {
    const engine::Entity* e = number.get();
    return e && e->active();
}

void set_value(engine::Entity& number, double v) {
    auto* text = number.get<engine::Text>();
    if (!text) return;
    // Clamped so that a freak value cannot overflow the conversion.
    const double shown = std::isfinite(v) ? std::clamp(std::trunc(v), -1e15, 1e15) : 0.0;
    text->set_text(std::to_string(static_cast<long long>(shown)));
}

}  // namespace

void DamageNumbers::on_create() {
    shown_.reserve(kMaxAlive);
    due_.reserve(kMaxAlive);
}

bool DamageNumbers::time_vanish(const engine::Entity& number, float ttl) {
    // The newest is the one a hit restarts as a rule.
    for (auto s = shown_.rbegin(); s != shown_.rend(); ++s) {
        if (s->number.get() != &number) continue;
        s->due = world().scheduler().due_step(engine::to_ticks(ttl));
        s->order = ++lives_;
        next_due_ = std::min(next_due_, s->due);
        return true;
    }
    return false;
}

// In the order their lives began, as routines started then would resume.
void DamageNumbers::on_step() {
    const std::int64_t step = world().scheduler().step();
    if (next_due_ > step) return;
    next_due_ = kNotTimed;
    due_.clear();
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const Shown& s = shown_[i];
        if (s.due == kNotTimed || !on_screen(s.number)) continue;
        if (s.due <= step) {
            due_.push_back(i);
        } else {
            next_due_ = std::min(next_due_, s.due);
        }
    }
    std::sort(due_.begin(), due_.end(),
              [this](std::size_t a, std::size_t b) { return shown_[a].order < shown_[b].order; });
    // Hiding tells the board only that shown_ went stale: the indices hold.
    for (std::size_t i : due_) {
        Shown& s = shown_[i];
        s.due = kNotTimed;
        if (engine::Entity* number = s.number.get()) {
            if (auto* c = number->get<HPTextControler>()) c->vanish();
        }
    }
    due_.clear();
}

DamageNumbers& DamageNumbers::on(engine::Entity& canvas) {
    if (auto* board = canvas.get<DamageNumbers>()) return *board;
    return canvas.add<DamageNumbers>();
}

std::size_t DamageNumbers::alive() const {
    return static_cast<std::size_t>(std::count_if(
        shown_.begin(), shown_.end(), [](const Shown& s) { return on_screen(s.number); }));
}

// Numbers that vanished went back to the pool: forget them before the pool hands one out.
void DamageNumbers::prune() {
    if (!stale_) return;
    stale_ = false;
    std::erase_if(shown_, [](const Shown& s) { return !on_screen(s.number); });
}

engine::Entity& DamageNumbers::fresh(engine::TemplateRef hit_text) {
    if (shown_.size() >= kMaxAlive) {
        // The oldest makes way: its entity is shown again as the newest.
        engine::Entity& oldest = *shown_.front().number.get();
        const engine::TemplateRef from = shown_.front().from;
        shown_.erase(shown_.begin());
        // Its hiding is no news to shown_, which it has left already.
        const bool stale = stale_;
        EntityPool::on(entity()).park(oldest, from);
        stale_ = stale;
    }
    if (engine::Entity* reused = EntityPool::on(entity()).take(hit_text)) return *reused;
    engine::Entity& made = world().instantiate(hit_text, &entity());
    made.set_active(false);  // shown once it has its place and text
    return made;
}

void DamageNumbers::show(engine::TemplateRef hit_text, engine::EntityRef target, engine::Vec2 at,
                         float h) {
    // A board may be drawn on a bare canvas (the UI checks) with no context to ask.
    if (const auto* c = world().system<GameContext>(); c && c->effectsOff) return;
    prune();
    const double now = world().game_time();
    if (target) {
        for (Shown& s : shown_) {
            if (!(s.target == target) || !(s.from == hit_text) || now - s.first >= kMergeWindow)
                continue;
            s.sum += static_cast<double>(h);
            engine::Entity& number = *s.number.get();
            set_value(number, s.sum);
            if (auto* c = number.get<HPTextControler>()) c->grow();
            return;
        }
    }
    engine::Entity& number = fresh(hit_text);
    if (auto* rect = number.get<engine::UiRect>()) rect->set_canvas_centre(at);
    set_value(number, static_cast<double>(h));
    if (auto* c = number.get<HPTextControler>()) c->set_pooled_from(hit_text);
    shown_.push_back(Shown{number.ref(), target, hit_text, now, static_cast<double>(h)});
    // Shown last, so that its life starts with its new place and text.
    number.set_active(true);
    // Under a hidden canvas it is not on screen, and no hiding will say so.
    if (!number.active()) stale_ = true;
}

}  // namespace game
