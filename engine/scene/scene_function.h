// engine/scene: a move-only callable whose state lives in the scene pool (behaviour.h), for
// callbacks that copies of a template bind as they are made: std::function would take the
// heap for any capture larger than two pointers.
// Limitations: move-only; main thread only, like the pool.
#pragma once

#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/scene/behaviour.h"

namespace engine {

template <class Signature>
class SceneFunction;

template <class R, class... Args>
class SceneFunction<R(Args...)> {
public:
    SceneFunction() = default;
    SceneFunction(std::nullptr_t) {}  // NOLINT
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, SceneFunction> &&
                                       std::is_invocable_r_v<R, D&, Args...>>>
    SceneFunction(F&& f) {  // NOLINT: converts like std::function
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                      requires(const D& d) { static_cast<bool>(d); }) {
            if (!static_cast<bool>(f)) return;  // an empty std::function or null pointer
        }
        object_ = new (scene_blocks().allocate(sizeof(D))) D(std::forward<F>(f));
        ops_ = &kOps<D>;
    }
    SceneFunction(SceneFunction&& o) noexcept
        : object_(std::exchange(o.object_, nullptr)), ops_(std::exchange(o.ops_, nullptr)) {}
    SceneFunction& operator=(SceneFunction&& o) noexcept {
        if (this != &o) {
            reset();
            object_ = std::exchange(o.object_, nullptr);
            ops_ = std::exchange(o.ops_, nullptr);
        }
        return *this;
    }
    SceneFunction(const SceneFunction&) = delete;
    SceneFunction& operator=(const SceneFunction&) = delete;
    ~SceneFunction() { reset(); }

    explicit operator bool() const { return object_ != nullptr; }
    R operator()(Args... args) const { return ops_->call(object_, std::forward<Args>(args)...); }

private:
    struct Ops {
        R (*call)(void*, Args&&...);
        void (*destroy)(void*);
    };
    template <class D>
    static constexpr Ops kOps{[](void* o, Args&&... args) -> R {
                                  return std::invoke(*static_cast<D*>(o),
                                                     std::forward<Args>(args)...);
                              },
                              [](void* o) {
                                  static_cast<D*>(o)->~D();
                                  scene_blocks().release(o, sizeof(D));
                              }};

    void reset() {
        if (object_) ops_->destroy(object_);
        object_ = nullptr;
        ops_ = nullptr;
    }

    void* object_ = nullptr;
    const Ops* ops_ = nullptr;
};

}  // namespace engine
