// Design note: behaviours live in creation-ordered lists (not yet started, taking frame
// steps, taking physics steps) with holes where they were removed; each phase walks a list
// by index up to the size it had when the phase began, so what a callback creates waits
// for the next phase and what it destroys is skipped at once. Engine components (shapes,
// renderers) opt out of both steps and cost the loops nothing. Holes are squeezed out at
// the end of the frame, when nothing is iterating.
//
// Entities are not freed but kept for reuse (spare_), each with the room its behaviour list,
// child list and name had; behaviours come from the scene block pool (behaviour.h). Measured
// in bench_weapons (3,000 enemies, all twelve weapons at level 4): 12.8 heap allocations a
// step, 6.1 per entity created, before; 0.2 a step after, what was left being pools reaching a
// new peak, and none since spares are stocked ahead (stock_spares). Spares with room for
// children are kept apart, so that a copy with children finds one (otherwise half the copies
// of a template with a child grew their list again).
// A death leaves its container's child list and the tag index without a walk of either: it
// leaves a null in its place (found by its key in the child list, by its index in the tag
// list), the lists closing up in order once half are holes, and a child list also before
// anyone reads it, so readers see the same order as ever (docs/benchmarks.md, Pools).
//
// Poses, parents and layers stay in each entity's first line. Tried against it: a PoseTable
// in the World (three arrays by a slot each entity object kept for life, shapes and
// renderers noting the slot, so the physics proxy build and the render samples never
// touched the entities). In bench_overlaps uniform it was a tie at 80,000 and 3-8 % faster
// at 1,000, but the game's step got slower: every behaviour reading its entity's position
// then reached two lines, and the table, in slot order, not in the order the behaviours
// run. Figures: docs/benchmarks.md, "Poses in arrays".
#include "engine/scene/world.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "engine/core/hints.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VANTOREL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define VANTOREL_ASAN 1
#endif
#endif

namespace engine {

namespace {
constexpr std::size_t kNameRoom = 47;

// A freed entity waits in the spares to be made again, so the allocator never sees it go:
// under ASan its object is poisoned while it waits, and a pointer kept past the entity's
// end (rather than an EntityRef) is reported at its first use.
void poison_spare(Entity& e) {
#ifdef VANTOREL_ASAN
    ASAN_POISON_MEMORY_REGION(&e, sizeof(Entity));
#else
    (void)e;
#endif
}

void unpoison_spare(Entity& e) {
#ifdef VANTOREL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(&e, sizeof(Entity));
#else
    (void)e;
#endif
}

}  // namespace

World::World(std::uint64_t seed) : random_(seed) {}

World::~World() {
    clear_screen();
    free_dying();
    for (auto* spares : {&spare_, &spare_parents_}) {
        for (auto& e : *spares) unpoison_spare(*e);
    }
}

// --- entities --------------------------------------------------------------------------

Entity& World::make_entity(std::string_view name, Entity* parent, bool prototype,
                           std::size_t children) {
    std::unique_ptr<Entity> owned;
    if (!prototype && spare_.empty() && spare_parents_.empty()) stock_spares();
    auto* spares = children > 0 && !spare_parents_.empty() ? &spare_parents_ : &spare_;
    if (spares->empty()) spares = &spare_parents_;
    if (!prototype && !spares->empty()) {
        owned = std::move(spares->back());
        spares->pop_back();
        unpoison_spare(*owned);
        owned->reuse(next_id_++, name);
    } else {
        owned = std::unique_ptr<Entity>(new Entity(*this, next_id_++, name, prototype));
    }
    Entity& e = *owned;
    if (prototype) {
        prototype_entities_.push_back(std::move(owned));
    } else {
        if (free_slots_.empty()) {
            const std::size_t n = std::max<std::size_t>(16, slots_.size() / 4);
            // Every slot may be free at once (a screen's end): room for that now.
            free_slots_.reserve(slots_.size() + n);
            for (std::size_t i = 0; i < n; ++i) free_slots_.push_back(&slots_.emplace_back());
        }
        EntitySlot* slot = free_slots_.back();
        free_slots_.pop_back();
        slot->entity = &e;
        e.slot_ = slot;
        e.live_index_ = static_cast<std::uint32_t>(live_.size());
        live_.push_back(std::move(owned));
        ++live_count_;
    }
    if (parent) {
        assert(parent->prototype_ == prototype &&
               "parent and child must both be prototypes or live");
        assert(!parent->destroyed_ && "creating a child of a destroyed entity");
        e.parent_ = parent;
        parent->add_child(e);
        e.active_ = parent->active_;
    }
    return e;
}

// A crowd at a new peak would otherwise allocate an entity's name room in every step that
// passes the old one: a quarter more of what was made comes at once, so the growth is
// geometric and a steady battle past its warm-up allocates no entity at all.
void World::stock_spares() {
    const std::size_t n = std::max<std::size_t>(16, made_spares_ / 4);
    spare_.reserve(made_spares_ + n);
    for (std::size_t i = 0; i < n; ++i) {
        auto e = std::unique_ptr<Entity>(new Entity(*this, 0, {}, false));
        // Room for the names copies are given, so that the entity can be reused under any
        // of them without allocating.
        e->name_.reserve(kNameRoom);
        spare_.push_back(std::move(e));
    }
    made_spares_ += n;
    // Every entity may die, and come back as a spare of either kind, in one frame.
    dying_.reserve(made_spares_);
    spare_parents_.reserve(made_spares_);
}

Entity& World::create(std::string name, Entity* parent) {
    return make_entity(name, parent, false);
}

namespace {

// The per-step lists visit behaviours scattered on the heap, each touching its entity: ask
// for both ahead of the visit, so that the misses overlap. Always inlined, like prefetch
// itself (see engine/core/hints.h).
ENGINE_ALWAYS_INLINE void prefetch_ahead(const std::vector<Behaviour*>& list, std::size_t i,
                                         std::size_t n) {
    if (i + 16 < n) prefetch(list[i + 16]);
    if (i + 8 < n && list[i + 8]) prefetch(&list[i + 8]->entity());
}

void list_add(std::vector<Behaviour*>& list, Behaviour& b, std::uint32_t& index) {
    index = static_cast<std::uint32_t>(list.size());
    list.push_back(&b);
}

bool list_remove(std::vector<Behaviour*>& list, Behaviour& b, std::uint32_t& index) {
    bool removed = index < list.size() && list[index] == &b;
    if (removed) list[index] = nullptr;
    index = 0xFFFFFFFFu;
    return removed;
}

// A list is squeezed once a good share of it is holes: squeezing rewrites the index kept in
// every entry, thousands of scattered writes, which every frame would pay for a few deaths.
// Walking past the holes in between is cheap.
bool worth_compacting(std::size_t holes, std::size_t size) {
    return holes > 64 + size / 4;
}

// Squeezes out the holes, keeping order and each behaviour's index in this list.
void list_compact(std::vector<Behaviour*>& list, std::uint32_t Behaviour::*index,
                  std::size_t& holes) {
    if (!worth_compacting(holes, list.size())) return;
    holes = 0;
    std::size_t w = 0;
    for (Behaviour* b : list) {
        if (!b) continue;
        b->*index = static_cast<std::uint32_t>(w);
        list[w++] = b;
    }
    list.resize(w);
}

}  // namespace

void World::register_behaviour(Behaviour& b) {
    list_add(starting_, b, b.start_index_);
    if (b.wants_frame_) list_add(framers_, b, b.frame_index_);
    if (b.wants_step_) list_add(steppers_, b, b.step_index_);
}

void World::unregister_behaviour(Behaviour& b) {
    if (list_remove(starting_, b, b.start_index_)) ++start_holes_;
    if (list_remove(framers_, b, b.frame_index_)) ++frame_holes_;
    if (list_remove(steppers_, b, b.step_index_)) ++step_holes_;
}

void World::run_create(Behaviour& b) {
    if (build_depth_ > 0) {
        pending_create_.push_back(&b);
        return;
    }
    if (b.created_ || b.entity_->destroyed_) return;
    b.created_ = true;
    b.on_create();
    if (!b.shown_ && b.active_and_enabled()) {
        b.shown_ = true;
        b.on_show();
    }
}

void World::run_starts() {
    // Those not active yet stay listed and start once shown.
    std::size_t n = starting_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = starting_[i];
        if (!b || !b->created_ || !b->active_and_enabled()) continue;
        starting_[i] = nullptr;
        b->start_index_ = 0xFFFFFFFFu;
        ++start_holes_;
        b->started_ = true;
        b->on_start();
    }
}

void World::index_tag(Entity& e) {
    if (e.tag_.empty()) return;
    TagList& t = tags_[e.tag_];
    if (t.holes > 0 && t.holes * 2 >= t.list.size()) close_up(t);
    e.tag_index_ = static_cast<std::uint32_t>(t.list.size());
    t.list.push_back(&e);
    e.tag_indexed_ = true;
}

void World::unindex_tag(Entity& e) {
    if (!e.tag_indexed_) return;
    auto it = tags_.find(e.tag_);
    if (it != tags_.end()) {
        TagList& t = it->second;
        assert(e.tag_index_ < t.list.size() && t.list[e.tag_index_] == &e);
        t.list[e.tag_index_] = nullptr;
        ++t.holes;
        while (!t.list.empty() && !t.list.back()) {
            t.list.pop_back();
            --t.holes;
        }
        if (t.holes > 0) tag_holes_ = true;
    }
    e.tag_indexed_ = false;
    e.tag_index_ = 0xFFFFFFFFu;
}

// Writes every entry's place, scattered over the heap: done only once the holes are half the
// list, so each removal pays for about one write.
void World::close_up(TagList& t) {
    std::size_t w = 0;
    for (Entity* e : t.list) {
        if (!e) continue;
        e->tag_index_ = static_cast<std::uint32_t>(w);
        t.list[w++] = e;
    }
    t.list.resize(w);
    t.holes = 0;
}

void World::destroy(Entity& e) {
    assert(!e.prototype_ && "templates are not destroyed; they live as long as the world");
    if (e.prototype_ || e.destroyed_) return;
    // Collect first: callbacks below may create, destroy or re-parent entities. A destroy
    // from a callback collects past this call's part of the shared list and cuts back to it.
    const std::size_t first = doomed_.size();
    doomed_.push_back(&e);
    for (std::size_t i = first; i < doomed_.size(); ++i) {
        for (Entity* c : doomed_[i]->children_) {
            if (c) doomed_.push_back(c);
        }
    }
    const std::size_t last = doomed_.size();
    for (std::size_t i = first; i < last; ++i) {
        Entity* x = doomed_[i];
        x->destroyed_ = true;
        ++x->slot_->generation;
        if (x->slot_->generation == 0) x->slot_->generation = 1;
        unindex_tag(*x);
    }
    if (e.parent_) {
        e.parent_->drop_child(e);
        e.parent_ = nullptr;
    }
    for (std::size_t i = first; i < last; ++i) destroy_now(*doomed_[i]);
    doomed_.resize(first);
}

void World::destroy_now(Entity& e) {
    for (std::size_t i = 0; i < e.behaviours_.size(); ++i) {
        Behaviour& b = *e.behaviours_[i];
        if (b.shown_) {
            b.shown_ = false;
            b.on_hide();
        }
        if (b.created_) b.on_destroy();
        b.stop_all_routines();
        unregister_behaviour(b);
    }
    std::uint32_t index = e.live_index_;
    assert(index < live_.size() && live_[index].get() == &e);
    dying_.push_back(std::move(live_[index]));
    ++live_holes_;
    --live_count_;
}

void World::destroy(Entity& e, GameSeconds delay) {
    if (e.prototype_ || e.destroyed_) return;
    GameTicks target = now() + to_ticks(delay.value);
    std::int64_t step =
        std::max<std::int64_t>(step_count() + 1, (target + kFixedStepTicks - 1) / kFixedStepTicks);
    delayed_.push_back(DelayedDestroy{step, next_delay_seq_++, EntityRef(e)});
}

Entity* World::find_with_tag(std::string_view tag) const {
    auto it = tags_.find(std::string(tag));
    if (it == tags_.end()) return nullptr;
    for (Entity* e : it->second.list) {
        if (e && e->active_) return e;
    }
    return nullptr;
}

std::vector<Entity*> World::find_all_with_tag(std::string_view tag) const {
    std::vector<Entity*> out;
    find_all_with_tag(tag, out);
    return out;
}

void World::find_all_with_tag(std::string_view tag, std::vector<Entity*>& out) const {
    out.clear();
    auto it = tags_.find(std::string(tag));
    if (it == tags_.end()) return;
    for (Entity* e : it->second.list) {
        if (e && e->active_) out.push_back(e);
    }
}

Entity* World::find(std::string_view name) const {
    for (const auto& e : live_) {
        if (e && e->active_ && e->name_ == name) return e.get();
    }
    return nullptr;
}

// --- templates -------------------------------------------------------------------------

TemplateRef World::create_template(std::string name) {
    assert(!find_template(name) && "a template with this name exists already");
    Entity& root = make_entity(name, nullptr, true);
    templates_.push_back(Template{std::move(name), &root});
    return TemplateRef{static_cast<std::uint32_t>(templates_.size() - 1)};
}

Entity& World::prototype(TemplateRef t) {
    assert(t && t.index < templates_.size() && "unknown template");
    return *templates_[t.index].root;
}

TemplateRef World::find_template(std::string_view name) const {
    for (std::uint32_t i = 0; i < templates_.size(); ++i) {
        if (templates_[i].name == name) return TemplateRef{i};
    }
    return {};
}

Entity& World::clone_tree(const Entity& proto, Entity* parent, std::vector<Behaviour*>& made) {
    Entity& e = make_entity(proto.name_, parent, false, proto.child_count());
    e.layer_ = proto.layer_;
    e.local_ = proto.local_;
    e.active_self_ = proto.active_self_;
    e.active_ = proto.active_self_ && (!parent || parent->active_);
    if (!proto.tag_.empty()) {
        e.tag_ = proto.tag_;
        index_tag(e);
    }
    e.behaviours_.reserve(proto.behaviours_.size());
    e.children_.reserve(proto.child_count());
    e.child_keys_.reserve(proto.child_count());
    for (const auto& b : proto.behaviours_) {
        std::unique_ptr<Behaviour> copy = b->clone();
        copy->entity_ = &e;
        copy->enabled_ = b->enabled_;
        copy->wants_frame_ = b->wants_frame_;
        copy->wants_step_ = b->wants_step_;
        Behaviour& ref = *copy;
        e.behaviours_.push_back(std::move(copy));
        register_behaviour(ref);
        made.push_back(&ref);
    }
    for (const Entity* c : proto.children_) {
        if (c) clone_tree(*c, &e, made);
    }
    return e;
}

Entity& World::instantiate(TemplateRef t, Entity* parent) {
    const Entity& proto = prototype(t);
    return instantiate(t, proto.local_.position, proto.local_.rotation, parent);
}

Entity& World::instantiate(TemplateRef t, Vec3 position, float rotation, Entity* parent) {
    const Entity& proto = prototype(t);
    // Creation steps that instantiate in turn list past this call's part and cut back to it.
    const std::size_t first = made_.size();
    Entity& e = clone_tree(proto, parent, made_);
    const std::size_t last = made_.size();
    // The position and rotation given are world values, as the creator sees them.
    e.set_position(position);
    e.set_rotation(rotation, proto.local_.mirrored);
    for (std::size_t i = first; i < last; ++i) {
        Behaviour* b = made_[i];
        // An earlier creation step may have destroyed part of the copy.
        if (!b->entity_->destroyed_) run_create(*b);
    }
    made_.resize(first);
    return e;
}

// --- screens ---------------------------------------------------------------------------

void World::register_screen(std::string name, ScreenBuilder builder) {
    screens_[std::move(name)] = std::move(builder);
}

void World::unregister_screen(std::string_view name) {
    if (auto it = screens_.find(std::string(name)); it != screens_.end()) screens_.erase(it);
}

bool World::has_screen(std::string_view name) const {
    return screens_.find(std::string(name)) != screens_.end();
}

std::vector<std::string> World::screen_names() const {
    std::vector<std::string> names;
    for (const auto& [name, builder] : screens_) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

void World::load_screen(std::string name) {
    assert(has_screen(name) && "load_screen: no screen registered under this name");
    requested_screen_ = std::move(name);
}

void World::load_screen_now(const std::string& name) {
    auto it = screens_.find(name);
    assert(it != screens_.end() && "load_screen_now: no screen registered under this name");
    if (it == screens_.end()) return;
    ScreenBuilder builder = it->second;  // a builder may register screens itself
    clear_screen();
    free_dying();
    screen_name_ = name;
    for (const auto& hook : screen_hooks_) hook(name);
    BuildScope scope(*this);
    builder(*this);
}

void World::clear_screen() {
    for (std::size_t i = 0; i < live_.size(); ++i) {
        Entity* e = live_[i].get();
        if (e && !e->parent_) destroy(*e);
    }
    delayed_.clear();
    pending_create_.clear();
    for (System* s : systems_) s->screen_cleared(*this);
}

World::BuildScope::BuildScope(World& w) : world_(w) {
    ++world_.build_depth_;
}

World::BuildScope::~BuildScope() {
    if (--world_.build_depth_ > 0) return;
    // Creation steps may create more entities (which run theirs at once).
    std::vector<Behaviour*> pending;
    pending.swap(world_.pending_create_);
    for (Behaviour* b : pending) {
        if (!b->entity_->destroyed_) world_.run_create(*b);
    }
}

// --- running ---------------------------------------------------------------------------

void World::remove_system(System& s) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), &s), systems_.end());
    found_systems_.clear();
}

float World::interpolation() const {
    return static_cast<float>(accumulator_) / static_cast<float>(kFixedStepTicks);
}

void World::frame(RealSeconds real_dt) {
    real_delta_ = real_dt;
    real_time_ += real_dt;
    ++frame_count_;
    frame_delta_ = GameSeconds{real_dt.value * time_scale_};

    run_starts();
    std::size_t n = framers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        prefetch_ahead(framers_, i, n);
        Behaviour* b = framers_[i];
        if (!b || !b->started_ || !b->wants_frame_ || !b->active_and_enabled()) continue;
        b->on_frame();
        if (!b->wants_frame_ && list_remove(framers_, *b, b->frame_index_)) ++frame_holes_;
    }
    for (System* s : systems_) s->frame_step(*this);

    accumulator_ += to_ticks(static_cast<double>(real_dt.value) * time_scale_);
    int steps = 0;
    while (accumulator_ >= kFixedStepTicks && steps < max_steps_per_frame_) {
        accumulator_ -= kFixedStepTicks;
        fixed_step();
        ++steps;
    }
    // A frame too slow for its steps drops the excess rather than spiralling.
    if (accumulator_ >= kFixedStepTicks) accumulator_ %= kFixedStepTicks;
    end_frame();
}

void World::fixed_step() {
    std::int64_t step = scheduler_.step() + 1;
    scheduler_.run_step(step);

    if (!delayed_.empty()) {
        // Due in the order they were asked for; a destroy may ask for more.
        due_.clear();
        std::size_t keep = 0;
        for (std::size_t i = 0; i < delayed_.size(); ++i) {
            if (delayed_[i].step > step) {
                if (keep != i) delayed_[keep] = delayed_[i];
                ++keep;
            } else {
                due_.push_back(delayed_[i]);
            }
        }
        delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(keep), delayed_.end());
        std::sort(due_.begin(), due_.end(),
                  [](const DelayedDestroy& a, const DelayedDestroy& b) { return a.seq < b.seq; });
        for (const DelayedDestroy& d : due_) {
            if (Entity* e = d.target.get()) destroy(*e);
        }
    }

    run_starts();
    std::size_t n = steppers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        prefetch_ahead(steppers_, i, n);
        Behaviour* b = steppers_[i];
        if (!b || !b->started_ || !b->wants_step_ || !b->active_and_enabled()) continue;
        b->on_step();
        if (!b->wants_step_ && list_remove(steppers_, *b, b->step_index_)) ++step_holes_;
    }
    for (System* s : systems_) s->fixed_step(*this);
}

void World::end_frame() {
    input_.end_frame();
    free_dying();
    if (!requested_screen_.empty()) {
        std::string name = std::move(requested_screen_);
        requested_screen_.clear();
        load_screen_now(name);
    }
}

void World::free_dying() {
    // Entities freed here may still be named by queued work; their slots go back only now.
    for (auto& e : dying_) {
        e->slot_->entity = nullptr;
        free_slots_.push_back(e->slot_);
    }
    // A heap of entities freed together (gems collected at once) is freed with their
    // behaviours asked for ahead, so that the misses overlap. The entities themselves are
    // kept, with the room their lists and names had, for the next ones made.
    const std::size_t dead = dying_.size();
    for (std::size_t i = 0; i < dead; ++i) {
        if (i + 4 < dead) {
            for (const auto& b : dying_[i + 4]->behaviours_) prefetch(b.get());
        }
        dying_[i]->clear_for_reuse();
        auto& spares = dying_[i]->children_.capacity() > 0 ? spare_parents_ : spare_;
        poison_spare(*dying_[i]);
        spares.push_back(std::move(dying_[i]));
    }
    dying_.clear();
    if (worth_compacting(live_holes_, live_.size())) {
        live_holes_ = 0;
        std::size_t w = 0;
        for (std::size_t r = 0; r < live_.size(); ++r) {
            if (!live_[r]) continue;
            live_[r]->live_index_ = static_cast<std::uint32_t>(w);
            if (w != r) live_[w] = std::move(live_[r]);
            ++w;
        }
        live_.resize(w);
    }
    if (tag_holes_) {
        tag_holes_ = false;
        for (auto& [tag, t] : tags_) {
            if (t.holes > 0 && t.holes * 2 >= t.list.size()) close_up(t);
            if (t.holes > 0) tag_holes_ = true;
        }
    }
    list_compact(starting_, &Behaviour::start_index_, start_holes_);
    list_compact(framers_, &Behaviour::frame_index_, frame_holes_);
    list_compact(steppers_, &Behaviour::step_index_, step_holes_);
}

}  // namespace engine
