/*
 * Finds the widget under a point by walking the shown canvases in draw order, and builds presses,
 * clicks, focus and the keyboard highlight on that. frame_step fixes the order: layout first, so
 * hits use the current rects, then pointer events, then typing, then keys. The steps share raw
 * widget pointers (presses_, focused_, highlighted_). A widget gets its ui_ set when one of them
 * takes hold of it, so that hiding it reaches forget(), which drops them.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/scene/entity.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// Walks one canvas in draw order; the last hit wins, as it is drawn on top.
void hit_walk(const Entity& e, Vec2 origin, Vec2 point, Selectable*& best) {
    if (!e.active()) return;
    if (const auto* rect = e.get<UiRect>()) {
        const Rect r{origin + rect->position(), rect->size()};
        if (r.contains(point)) {
            const auto* image = e.get<Image>();
            if (image && image->blocks_pointer() && image->visible() &&
                image->active_and_enabled()) {
                // Drops only what was found below so far. The entity's own Selectable is tested
                // afterwards, so a button with a blocking image on it can still be hit.
                best = nullptr;
            }
            auto* s = e.get<Selectable>();
            if (s && s->accepts_pointer()) best = s;
        }
        // Done even when the point missed this rect: children may stick out of their parent and
        // are still walked. origin is a by-value copy, so siblings do not see the shift.
        origin += rect->position();
    }
    for (const Entity* child : e.children()) {
        if (child->get<Canvas>()) continue;  // a nested canvas is walked on its own
        hit_walk(*child, origin, point, best);
    }
}

// Visits entities in the order of hit_walk, but gathers every accepting widget with its canvas
// centre instead of testing a point. Blocking images are ignored here; reachable() filters covered
// widgets out later.
void collect_walk(const Entity& e, Vec2 origin, std::vector<std::pair<Selectable*, Vec2>>& out) {
    if (!e.active()) return;
    if (const auto* rect = e.get<UiRect>()) {
        origin += rect->position();
        auto* s = e.get<Selectable>();
        if (s && s->accepts_pointer()) out.emplace_back(s, origin);
    }
    for (const Entity* child : e.children()) {
        if (!child->get<Canvas>()) collect_walk(*child, origin, out);
    }
}

// The best widget from `from` in direction `d` (a unit axis): ahead of it, nearest, with
// sideways distance counting double so a row or column is kept.
Selectable* nearest_towards(const std::vector<std::pair<Selectable*, Vec2>>& all, Vec2 from,
                            Vec2 d, const Selectable* skip) {
    Selectable* best = nullptr;
    float best_cost = 0;
    for (const auto& [s, c] : all) {
        if (s == skip) continue;
        const Vec2 v = c - from;
        const float ahead = v.x * d.x + v.y * d.y;
        // Half a pixel or less does not count as ahead, so moving up or down never picks a
        // neighbour in the same row.
        if (ahead <= 0.5f) continue;
        const float side = std::abs(v.x * d.y - v.y * d.x);
        // Moving right, a widget 100 across and 40 down costs 100 + 2 * 40 = 180, so one 150
        // straight across wins. On equal cost the earlier entry in the list stays.
        const float cost = ahead + 2.0f * side;
        if (!best || cost < best_cost) {
            best = s;
            best_cost = cost;
        }
    }
    return best;
}

void layout_walk(Entity& e) {
    if (!e.active()) return;
    if (auto* grid = e.get<GridLayout>(); grid && grid->enabled()) grid->layout();
    for (Entity* child : e.children()) {
        if (!child->get<Canvas>()) layout_walk(*child);
    }
}

}  // namespace

void UiSystem::add(Canvas& c) {
    if (c.ui_ == this) return;
    c.ui_ = this;
    // Given on the first show and kept by remove(), so hiding and showing a canvas again does not
    // change its place among equal sort orders. The counter is raised first, which leaves 0 to
    // mean never shown.
    if (c.shown_order_ == 0) c.shown_order_ = ++shown_counter_;
    canvases_.push_back(&c);
    sort_canvases();
}

void UiSystem::remove(Canvas& c) {
    if (c.ui_ != this) return;
    std::erase(canvases_, &c);
    c.ui_ = nullptr;
}

void UiSystem::sort_canvases() {
    std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sort_order() != b->sort_order()) return a->sort_order() < b->sort_order();
        return a->shown_order() < b->shown_order();
    });
}

Selectable* UiSystem::widget_at(Vec2 canvas) const {
    // Carried across all the canvases, so a blocking image on a later canvas also clears a hit
    // found on an earlier one.
    Selectable* best = nullptr;
    for (const Canvas* c : canvases_) {
        const Entity& root = c->entity();
        if (!root.active()) continue;
        // The canvas entity itself is not a widget area: only its children are walked.
        for (const Entity* child : root.children()) {
            if (!child->get<Canvas>()) hit_walk(*child, Canvas::kCentre, canvas, best);
        }
    }
    return best;
}

Entity* UiSystem::hit_test(Vec2 canvas) const {
    Selectable* s = widget_at(canvas);
    return s ? &s->entity() : nullptr;
}

void UiSystem::layout() {
    if (shown_grids_ > 0) {
        for (Canvas* c : canvases_) layout_walk(c->entity());
    }
    if (measure_) {
        for (FitText* f : fits_) f->fit(measure_, text_scale_);
    }
}

bool UiSystem::focus(InputField* field) {
    if (field == focused_) return true;
    if (field && !field->accepts_pointer()) return false;
    InputField* old = focused_;
    // Both fields are switched over before the listeners run, so a listener that asks for the
    // focus, or moves it again, finds the new state.
    focused_ = field;
    if (field) {
        field->focused_ = true;
        field->ui_ = this;
    }
    if (old) {
        old->focused_ = false;
        // A copy, so a listener may change the field's text without altering what the remaining
        // listeners are told.
        const std::string text = old->text();
        old->end_edit_.notify(text);
    }
    return true;
}

std::vector<Selectable*> UiSystem::reachable() const {
    std::vector<std::pair<Selectable*, Vec2>> all;
    for (const Canvas* c : canvases_) {
        const Entity& root = c->entity();
        if (!root.active()) continue;
        for (const Entity* child : root.children()) {
            if (!child->get<Canvas>()) collect_walk(*child, Canvas::kCentre, all);
        }
    }
    // Only what a press at its centre would reach: not under a backdrop, not covered.
    std::erase_if(all, [this](const auto& sc) { return widget_at(sc.second) != sc.first; });
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        if (std::abs(a.second.y - b.second.y) > 1.0f) return a.second.y < b.second.y;
        return a.second.x < b.second.x;
    });
    std::vector<Selectable*> out;
    for (const auto& sc : all) out.push_back(sc.first);
    return out;
}

void UiSystem::feed_keys(const Input& input, bool arrows) {
    // Leaves before reachable(), which runs a full hit test for each candidate widget.
    if (input.nav_keys().empty() && !input.enter_pressed()) return;
    std::vector<std::pair<Selectable*, Vec2>> all;
    // The UiRect cannot be null here: collect_walk only gathers entities that have one.
    for (Selectable* s : reachable()) all.emplace_back(s, s->entity().get<UiRect>()->canvas_centre());
    auto at = std::find_if(all.begin(), all.end(),
                           [this](const auto& sc) { return sc.first == highlighted_; });
    // A highlighted widget that has since been covered or has stopped accepting pointers loses the
    // highlight, so Enter cannot click it.
    if (at == all.end()) highlighted_ = nullptr;
    for (NavKey k : input.nav_keys()) {
        if (all.empty()) break;
        if (!arrows && k != NavKey::Next && k != NavKey::Previous) continue;
        at = std::find_if(all.begin(), all.end(),
                          [this](const auto& sc) { return sc.first == highlighted_; });
        if (at == all.end()) {
            // The first key only shows where the highlight starts.
            highlighted_ = k == NavKey::Previous ? all.back().first : all.front().first;
            continue;
        }
        const std::size_t i = static_cast<std::size_t>(at - all.begin());
        Vec2 d{};
        switch (k) {
            case NavKey::Next:
                // Next and Previous wrap around, and continue moves on to the next key, past the
                // directional search below. With three widgets, Previous from index 0 gives (0 + 3
                // - 1) % 3 = 2; adding the size first keeps the unsigned index from going below
                // zero.
                highlighted_ = all[(i + 1) % all.size()].first;
                continue;
            case NavKey::Previous:
                highlighted_ = all[(i + all.size() - 1) % all.size()].first;
                continue;
            case NavKey::Up:
                d = Vec2{0, -1};
                break;
            case NavKey::Down:
                d = Vec2{0, 1};
                break;
            case NavKey::Left:
                d = Vec2{-1, 0};
                break;
            case NavKey::Right:
                d = Vec2{1, 0};
                break;
        }
        // With nothing ahead in that direction the highlight stays where it is; arrows do not
        // wrap.
        if (Selectable* s = nearest_towards(all, at->second, d, highlighted_)) highlighted_ = s;
    }
    // Hiding it must come back here, as a press's does.
    if (highlighted_) highlighted_->ui_ = this;
    // After the key loop, so a Tab and an Enter in the same frame click the newly highlighted
    // widget. Kept last because click() runs listeners, which may hide widgets and so change
    // highlighted_.
    if (input.enter_pressed() && !focused_ && highlighted_) highlighted_->click();
}

void UiSystem::forget(Selectable& s) {
    if (highlighted_ == &s) highlighted_ = nullptr;
    std::erase_if(presses_, [&](const Press& p) { return p.widget == &s; });
    s.pressed_ = 0;
    if (focused_ && static_cast<Selectable*>(focused_) == &s) {
        // Cleared directly instead of through focus(nullptr), which would notify the end-edit
        // listeners.
        focused_->focused_ = false;
        focused_ = nullptr;
    }
}

void UiSystem::cancel_press(int pointer) {
    auto it = std::find_if(presses_.begin(), presses_.end(),
                           [&](const Press& p) { return p.pointer == pointer; });
    if (it == presses_.end()) return;
    // pressed_ counts pointers, so a widget held by two of them still reads as pressed after one
    // is dropped.
    if (it->widget->pressed_ > 0) --it->widget->pressed_;
    presses_.erase(it);
}

void UiSystem::pointer_down(const PointerEvent& e) {
    highlighted_ = nullptr;  // touch and mouse do not show the keys' highlight
    cancel_press(e.pointer);
    Selectable* hit = widget_at(e.canvas);
    // Pressing the focused field again keeps its edit going; a press on another widget or on empty
    // space ends it.
    if (focused_ && static_cast<Selectable*>(focused_) != hit) focus(nullptr);
    // The end-edit listeners may have hidden what was hit.
    if (!hit || !hit->accepts_pointer()) return;
    ++hit->pressed_;
    hit->ui_ = this;
    presses_.push_back(Press{e.pointer, hit});
}

void UiSystem::pointer_up(const PointerEvent& e) {
    auto it = std::find_if(presses_.begin(), presses_.end(),
                           [&](const Press& p) { return p.pointer == e.pointer; });
    if (it == presses_.end()) return;
    Selectable* widget = it->widget;
    // Erased before the click: listeners may hide widgets, and forget() then edits presses_, which
    // would leave the iterator dangling.
    presses_.erase(it);
    if (widget->pressed_ > 0) --widget->pressed_;
    // Tested again at the release point, so sliding off the widget, or having it covered
    // meanwhile, gives no click.
    if (widget_at(e.canvas) == widget) widget->click();
}

void UiSystem::feed_typing(const Input& input) {
    if (focused_ && !input.text_typed().empty()) focused_->type(input.text_typed());
    // Listeners may move the focus: look again before each step.
    for (int i = 0; i < input.backspaces() && focused_; ++i) focused_->backspace();
    if (focused_ && input.enter_pressed()) focus(nullptr);
}

void UiSystem::frame_step(World& world) {
    layout();
    for (const PointerEvent& e : world.input().pointer_events()) {
        switch (e.kind) {
            case PointerEvent::Kind::Down:
                pointer_down(e);
                break;
            case PointerEvent::Kind::Up:
                pointer_up(e);
                break;
            case PointerEvent::Kind::Move:
                break;
        }
    }
    // Before the typing: an Enter that ends an edit must not also click the highlight.
    const bool editing = focused_ != nullptr;
    feed_typing(world.input());
    if (!editing) feed_keys(world.input(), !arrows_steer_ || world.time_scale() == 0.0f);
}

void UiSystem::screen_cleared(World&) {
    // Writes through the stored widget pointers, so the widgets must still exist when this runs.
    // The focus is dropped without telling the end-edit listeners.
    for (const Press& p : presses_) p.widget->pressed_ = 0;
    presses_.clear();
    if (focused_) focused_->focused_ = false;
    focused_ = nullptr;
    highlighted_ = nullptr;
    arrows_steer_ = false;
    // With ui_ null, a later on_hide skips remove(), and a later on_show can register the canvas
    // again; add() returns early while ui_ is still set.
    for (Canvas* c : canvases_) c->ui_ = nullptr;
    canvases_.clear();
}

}  // namespace engine
