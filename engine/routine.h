#pragma once
// Cooperative routines as C++20 coroutines. A routine runs at once when started,
// up to its first wait, then the scheduler resumes it once per frame when its wait
// is over:
//
//   engine::Routine Blink() {
//     while (true) {
//       co_await engine::WaitForSeconds{2.0f};
//       Close();
//       co_await engine::NextFrame{};
//       Open();
//     }
//   }
//   handle = StartRoutine(Blink());
//
// A wait of 0 seconds, like every wait, resumes on a later frame. Stopping a routine
// takes effect between its waits; stopping a finished one does nothing. A routine's
// locals may start and stop routines from their destructors.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Component;

struct RoutineHandle {
  uint64_t id = 0;
  bool IsSet() const { return id != 0; }
  friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

enum class WaitKind { None, Frame, Seconds, UnscaledSeconds, Until, While, Routine };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0.0;               // for seconds: the time at which to resume
  uint64_t frame = 0;               // frame on which the wait began
  std::function<bool()> condition;  // for Until / While
  RoutineHandle other;              // for Routine
};

class RoutineScheduler;

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    // The scheduler that started the routine: its clock is the one the routine's waits read.
    const RoutineScheduler* scheduler = nullptr;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames of finished routines are reused (see routine.cpp).
    static void* operator new(size_t size);
    static void operator delete(void* frame, size_t size) noexcept;
  };

  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle(h) {}
  Routine(Routine&& other) noexcept : handle(other.handle) { other.handle = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(handle); }
  std::coroutine_handle<promise_type> Release() {
    auto h = handle;
    handle = {};
    return h;
  }

 private:
  std::coroutine_handle<promise_type> handle;
};

// Awaitables. Each records what the routine waits for in its promise.
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
struct NextFrame : WaitBase {
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
struct WaitForSeconds : WaitBase {
  float seconds = 0.0f;
  explicit WaitForSeconds(float s) : seconds(s) {}
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
struct WaitForSecondsUnscaled : WaitBase {
  float seconds = 0.0f;
  explicit WaitForSecondsUnscaled(float s) : seconds(s) {}
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
struct WaitUntil : WaitBase {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
struct WaitWhile : WaitBase {
  std::function<bool()> condition;
  explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};
// Waits until another routine has finished or been stopped.
struct WaitRoutine : WaitBase {
  RoutineHandle other;
  explicit WaitRoutine(RoutineHandle h) : other(h) {}
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
};

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Starts the routine (it runs up to its first wait before this returns).
  // `owner` may be null for routines that belong to no component. Delayed calls
  // are routines marked `isDelayedCall`, which StopAll leaves alone.
  RoutineHandle Start(Routine routine, const Component* owner, bool isDelayedCall = false);
  void Stop(const RoutineHandle& handle);
  void StopAll(const Component* owner);
  void StopDelayedCalls(const Component* owner);
  void StopEverything(const Component* owner);
  bool IsRunning(const RoutineHandle& handle) const;
  size_t Count() const;

  // Resumes every routine whose wait is over. `time`/`unscaledTime` are the clock
  // values of this frame, `frame` its number.
  void Step(double time, double unscaledTime, uint64_t frame);

  // The clock that this scheduler's routines read when they suspend.
  void SetClock(double time, double unscaledTime, uint64_t frame);
  double NowScaled() const { return now; }
  double NowUnscaled() const { return nowUnscaled; }
  uint64_t Frame() const { return frame; }

 private:
  struct Entry {
    uint64_t id;
    std::coroutine_handle<Routine::promise_type> handle;
    const Component* owner;
    bool isDelayedCall;
    bool stopped = false;
    bool running = false;  // inside resume(): destroying now would be unsafe
  };
  bool Ready(const Entry& entry) const;
  void Resume(Entry& entry);
  void Collect();

  std::vector<std::unique_ptr<Entry>> entries;
  std::vector<std::unique_ptr<Entry>> doomed;  // being collected
  std::vector<std::unique_ptr<Entry>> spare;   // finished, kept for the next starts
  uint64_t nextId = 1;
  double now = 0.0;
  double nowUnscaled = 0.0;
  uint64_t frame = 0;
  int stepping = 0;
  bool shuttingDown = false;
};

}  // namespace engine
