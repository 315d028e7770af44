#include "game/enemies/hp_text_controler.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "game/core/entity_pool.h"
#include "game/enemies/damage_numbers.h"

namespace game {
namespace {

constexpr float kFadeFrom = 0.6f;   // part of the life after which the number fades out
constexpr float kPop = 0.15f;       // seconds a pop takes to ease back
constexpr float kPopGrowth = 0.3f;  // font size grows by this part at a pop's start

}  // namespace

void HPTextControler::on_create() {
    rect_ = entity().get<engine::UiRect>();
    text_ = entity().get<engine::Text>();
    if (text_) {
        fill_ = text_->color();
        outline_ = text_->outline_color();
        font_size_ = text_->font_size();
    }
}

// Every showing starts a full life; a routine ends with the hiding, so none is left over.
void HPTextControler::on_show() {
    entity().set_local_scale(engine::Vec3{1.0f, 1.0f, 1.0f});
    // Nothing turns a number while it rises: its direction is read once per showing.
    up_ = entity().up();
    pop_ = kPop;
    if (engine::Entity* canvas = entity().parent()) shown_on_ = *canvas;
    restart();
}

void HPTextControler::on_hide() {
    vanish_ = {};
    // Through the canvas noted when shown: a destroy takes the parent away before this.
    engine::Entity* canvas = shown_on_.get();
    if (auto* board = canvas ? canvas->get<DamageNumbers>() : nullptr) board->number_hidden();
    shown_on_ = {};
}

void HPTextControler::grow() {
    pop_ = 0.0f;
    restart();
}

void HPTextControler::restart() {
    if (vanish_) stop(vanish_);
    age_ = 0.0f;
    if (text_) {
        text_->set_color(fill_);
        text_->set_outline(outline_, text_->outline_px());
        text_->set_font_size(font_size_);
    }
    // Its board times it when it has one; a number shown any other way waits alone.
    engine::Entity* canvas = shown_on_.get();
    auto* board = canvas ? canvas->get<DamageNumbers>() : nullptr;
    vanish_ = {};
    if (!board || !board->time_vanish(entity(), ttl)) vanish_ = start(Vanish());
}

engine::Routine HPTextControler::Vanish() {
    co_await engine::wait(engine::GameSeconds(ttl));
    vanish();
}

void HPTextControler::vanish() {
    engine::Entity* canvas = entity().parent();
    EntityPool* pool = canvas && from_ ? canvas->get<EntityPool>() : nullptr;
    if (pool) {
        pool->park(entity(), from_);
    } else {
        world().destroy(entity());
    }
}

void HPTextControler::on_frame() {
    const float dt = world().frame_delta().value;
    age_ += dt;
    pop_ += dt;
    if (text_) {
        const float fade_at = ttl * kFadeFrom;
        const float left = age_ <= fade_at
                               ? 1.0f
                               : std::clamp(1.0f - (age_ - fade_at) / (ttl - fade_at), 0.0f, 1.0f);
        text_->set_color(engine::Color{fill_.r, fill_.g, fill_.b, fill_.a * left});
        text_->set_outline(engine::Color{outline_.r, outline_.g, outline_.b, outline_.a * left},
                           text_->outline_px());
        const float grown = pop_ < kPop ? kPopGrowth * (1.0f - pop_ / kPop) : 0.0f;
        text_->set_font_size(std::round(font_size_ * (1.0f + grown)));
    }
    const engine::Vec2 up = up_;
    const float d = speed * dt;
    if (rect_) {
        // The canvas runs y down, the world y up.
        rect_->set_position(rect_->position() + engine::Vec2{up.x, -up.y} * d);
        return;
    }
    const engine::Vec3 p = entity().position();
    entity().set_position(engine::Vec3{p.xy() + up * d, p.z});
}

}  // namespace game
