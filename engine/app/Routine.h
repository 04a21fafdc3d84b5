#pragma once
// Timed routines: C++20 coroutines owned by a component. A routine runs synchronously up to its
// first wait when started, then resumes in the routine phase of later frames.
//
//   engine::Routine FallToMenu(Rider* self) { co_await engine::waitSeconds(0.5f); self->...; }
//
// Pass state as parameters, not lambda captures: a coroutine lambda's captures die with the closure.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

/// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, Seconds, Frames } kind = Kind::None;
    float seconds = 0.0f; ///< Remaining scaled seconds (s) for Kind::Seconds (counted from the next frame).
    int64_t frame = 0;    ///< Frame number at the wait; a wait never resumes in the frame it began.
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    RoutineWait& wait() { return h_.promise().wait; }
    void resume() {
        h_.promise().wait = {};
        h_.resume();
    }
    /// Destroys the coroutine frame; locals' destructors run even mid-wait.
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

  private:
    Handle h_;
};

/// Frame counter the waits read; kept by the engine.
int64_t currentFrameNumber();

/// Awaitable: resume after `seconds` of scaled time.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {RoutineWait::Kind::Seconds, seconds, currentFrameNumber()};
    }
    void await_resume() const noexcept {}
};

/// Awaitable: resume in the next frame's routine phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {RoutineWait::Kind::Frames, 0.0f, currentFrameNumber()};
    }
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(float s) {
    return {s};
}
inline NextFrame nextFrame() {
    return {};
}

} // namespace engine
