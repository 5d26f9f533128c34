#include "engine/routine.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/log.h"

namespace engine {

namespace {
void Begin(std::coroutine_handle<Routine::promise_type> h, WaitKind kind) {
  auto& wait = h.promise().wait;
  wait = WaitState{};
  wait.kind = kind;
  if (const auto* s = h.promise().scheduler) wait.frame = s->Frame();
}
}  // namespace

namespace {
// Routine frames come from free lists per size class, so the routines a game starts
// again and again (a tap's pop, a delayed sound) reuse the memory of finished ones.
// Lists are per thread and keep their memory until the program ends; frames larger
// than the largest class use the heap directly.
// Under AddressSanitizer every frame has its own allocation, so a use after the end of
// a routine is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool POOL_FRAMES = false;
#else
constexpr bool POOL_FRAMES = true;
#endif
constexpr size_t FRAME_CLASS = 64;
constexpr size_t FRAME_CLASSES = 16;  // up to 1 KiB

struct FreeFrame {
  FreeFrame* next;
};
thread_local FreeFrame* FREE_FRAMES[FRAME_CLASSES] = {};

size_t FrameClass(size_t size) {
  return (size + FRAME_CLASS - 1) / FRAME_CLASS - 1;
}
}  // namespace

void* Routine::promise_type::operator new(size_t size) {
  const size_t c = FrameClass(size);
  if (!POOL_FRAMES || c >= FRAME_CLASSES) return ::operator new(size);
  if (FreeFrame* frame = FREE_FRAMES[c]) {
    FREE_FRAMES[c] = frame->next;
    return frame;
  }
  return ::operator new((c + 1) * FRAME_CLASS);
}

void Routine::promise_type::operator delete(void* frame, size_t size) noexcept {
  const size_t c = FrameClass(size);
  if (!POOL_FRAMES || c >= FRAME_CLASSES) {
    ::operator delete(frame);
    return;
  }
  auto* free = static_cast<FreeFrame*>(frame);
  free->next = FREE_FRAMES[c];
  FREE_FRAMES[c] = free;
}

void Routine::promise_type::unhandled_exception() {
  // A routine that throws ends; the game carries on.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("[Routine] A routine ended with an exception: ") + e.what());
  } catch (...) {
    Log::Error("[Routine] A routine ended with an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle) handle.destroy();
    handle = other.handle;
    other.handle = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle) handle.destroy();
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  Begin(h, WaitKind::Frame);
}

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  Begin(h, WaitKind::Seconds);
  const auto* s = h.promise().scheduler;
  h.promise().wait.until = (s ? s->NowScaled() : 0.0) + seconds;
}

void WaitForSecondsUnscaled::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  Begin(h, WaitKind::UnscaledSeconds);
  const auto* s = h.promise().scheduler;
  h.promise().wait.until = (s ? s->NowUnscaled() : 0.0) + seconds;
}

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  Begin(h, WaitKind::Until);
  h.promise().wait.condition = condition;
}

void WaitWhile::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  Begin(h, WaitKind::While);
  h.promise().wait.condition = condition;
}

void WaitRoutine::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  Begin(h, WaitKind::Routine);
  h.promise().wait.other = other;
}

RoutineScheduler::~RoutineScheduler() {
  // A frame's locals may start or stop routines as they are destroyed: starts are refused
  // from here on, and each round destroys frames that are no longer in the list.
  shuttingDown = true;
  while (!entries.empty()) {
    std::vector<std::unique_ptr<Entry>> last;
    last.swap(entries);
    for (auto& e : last) {
      if (e->handle) std::exchange(e->handle, {}).destroy();
    }
  }
}

void RoutineScheduler::SetClock(double time, double unscaledTime, uint64_t frameNumber) {
  now = time;
  nowUnscaled = unscaledTime;
  frame = frameNumber;
}

RoutineHandle RoutineScheduler::Start(Routine routine, const Component* owner, bool isDelayedCall) {
  if (!routine.Valid() || shuttingDown) return {};
  // Entries of finished routines are kept for reuse, so starting one does not allocate.
  std::unique_ptr<Entry> entry;
  if (spare.empty()) {
    entry = std::make_unique<Entry>();
  } else {
    entry = std::move(spare.back());
    spare.pop_back();
  }
  *entry = Entry{nextId++, routine.Release(), owner, isDelayedCall};
  Entry& e = *entry;
  entries.push_back(std::move(entry));
  RoutineHandle handle{e.id};
  e.handle.promise().scheduler = this;
  Resume(e);
  if (stepping == 0) Collect();
  return handle;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  if (!handle.IsSet()) return;
  for (auto& e : entries) {
    if (e->id == handle.id) e->stopped = true;
  }
  if (stepping == 0) Collect();
}

void RoutineScheduler::StopAll(const Component* owner) {
  bool any = false;
  for (auto& e : entries) {
    if (e->owner == owner && !e->isDelayedCall && !e->stopped) e->stopped = any = true;
  }
  if (any && stepping == 0) Collect();
}

void RoutineScheduler::StopDelayedCalls(const Component* owner) {
  bool any = false;
  for (auto& e : entries) {
    if (e->owner == owner && e->isDelayedCall && !e->stopped) e->stopped = any = true;
  }
  if (any && stepping == 0) Collect();
}

void RoutineScheduler::StopEverything(const Component* owner) {
  bool any = false;
  for (auto& e : entries) {
    if (e->owner == owner && !e->stopped) e->stopped = any = true;
  }
  if (any && stepping == 0) Collect();
}

bool RoutineScheduler::IsRunning(const RoutineHandle& handle) const {
  if (!handle.IsSet()) return false;
  for (auto& e : entries) {
    if (e->id == handle.id) return !e->stopped && e->handle && !e->handle.done();
  }
  return false;
}

size_t RoutineScheduler::Count() const {
  return std::count_if(entries.begin(), entries.end(),
                       [](const auto& e) { return !e->stopped && e->handle && !e->handle.done(); });
}

bool RoutineScheduler::Ready(const Entry& entry) const {
  const WaitState& wait = entry.handle.promise().wait;
  if (frame <= wait.frame) return false;  // every wait lasts at least until a later frame
  switch (wait.kind) {
    case WaitKind::None:
    case WaitKind::Frame:
      return true;
    case WaitKind::Seconds:
      return now + 1e-9 >= wait.until;
    case WaitKind::UnscaledSeconds:
      return nowUnscaled + 1e-9 >= wait.until;
    case WaitKind::Until:
      return !wait.condition || wait.condition();
    case WaitKind::While:
      return !wait.condition || !wait.condition();
    case WaitKind::Routine:
      return !IsRunning(wait.other);
  }
  return true;
}

void RoutineScheduler::Resume(Entry& entry) {
  if (entry.stopped || !entry.handle || entry.handle.done()) return;
  entry.running = true;
  ++stepping;
  entry.handle.resume();
  --stepping;
  entry.running = false;
}

void RoutineScheduler::Step(double time, double unscaledTime, uint64_t frameNumber) {
  SetClock(time, unscaledTime, frameNumber);
  ++stepping;
  // Routines started during this step are appended and wait for a later frame.
  const size_t count = entries.size();
  for (size_t i = 0; i < count && i < entries.size(); ++i) {
    Entry& e = *entries[i];
    if (e.stopped || !e.handle || e.handle.done()) continue;
    if (Ready(e)) Resume(e);
  }
  --stepping;
  Collect();
}

void RoutineScheduler::Collect() {
  auto finished = [](const std::unique_ptr<Entry>& e) {
    if (e->running) return false;
    return e->stopped || !e->handle || e->handle.done();
  };
  if (std::none_of(entries.begin(), entries.end(), finished)) return;
  // Finished entries leave the list before their frames are destroyed: a destructor in a
  // frame may start or stop routines, which changes the list and collects again. They go
  // to the end of `doomed`, which such a nested collect uses past them, like a stack.
  const size_t begin = doomed.size();
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (finished(entries[i])) {
      doomed.push_back(std::move(entries[i]));
    } else {
      if (kept != i) entries[kept] = std::move(entries[i]);
      ++kept;
    }
  }
  entries.resize(kept);
  const size_t end = doomed.size();
  for (size_t i = begin; i < end; ++i) {
    std::unique_ptr<Entry> e = std::move(doomed[i]);
    if (e->handle) std::exchange(e->handle, {}).destroy();
    spare.push_back(std::move(e));
  }
  doomed.resize(begin);
}

}  // namespace engine
