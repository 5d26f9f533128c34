#include "engine/routine.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/log.h"

namespace engine {

namespace {
RoutineScheduler*& CurrentScheduler() {
  static RoutineScheduler* current = nullptr;
  return current;
}

void Begin(std::coroutine_handle<Routine::promise_type> h, WaitKind kind) {
  auto& wait = h.promise().wait;
  wait = WaitState{};
  wait.kind = kind;
  if (auto* s = RoutineScheduler::Current()) wait.frame = s->Frame();
}
}  // namespace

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
  auto* s = RoutineScheduler::Current();
  h.promise().wait.until = (s ? s->NowScaled() : 0.0) + seconds;
}

void WaitForSecondsUnscaled::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  Begin(h, WaitKind::UnscaledSeconds);
  auto* s = RoutineScheduler::Current();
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
    std::vector<std::unique_ptr<Entry>> doomed;
    doomed.swap(entries);
    for (auto& e : doomed) {
      if (e->handle) std::exchange(e->handle, {}).destroy();
    }
  }
  if (CurrentScheduler() == this) CurrentScheduler() = nullptr;
}

RoutineScheduler* RoutineScheduler::Current() {
  return CurrentScheduler();
}

void RoutineScheduler::MakeCurrent(double time, double unscaledTime, uint64_t frameNumber) {
  now = time;
  nowUnscaled = unscaledTime;
  frame = frameNumber;
  CurrentScheduler() = this;
}

RoutineHandle RoutineScheduler::Start(Routine routine, const Component* owner, bool isDelayedCall) {
  if (!routine.Valid() || shuttingDown) return {};
  auto entry = std::make_unique<Entry>();
  entry->id = nextId++;
  entry->handle = routine.Release();
  entry->owner = owner;
  entry->isDelayedCall = isDelayedCall;
  Entry& e = *entry;
  entries.push_back(std::move(entry));
  RoutineHandle handle{e.id};
  RoutineScheduler* previous = CurrentScheduler();
  CurrentScheduler() = this;
  Resume(e);
  CurrentScheduler() = previous ? previous : this;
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
  for (auto& e : entries) {
    if (e->owner == owner && !e->isDelayedCall) e->stopped = true;
  }
  if (stepping == 0) Collect();
}

void RoutineScheduler::StopDelayedCalls(const Component* owner) {
  for (auto& e : entries) {
    if (e->owner == owner && e->isDelayedCall) e->stopped = true;
  }
  if (stepping == 0) Collect();
}

void RoutineScheduler::StopEverything(const Component* owner) {
  for (auto& e : entries) {
    if (e->owner == owner) e->stopped = true;
  }
  if (stepping == 0) Collect();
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
  MakeCurrent(time, unscaledTime, frameNumber);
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
  // Finished entries leave the list before their frames are destroyed: a destructor in a
  // frame may start or stop routines, which changes the list and collects again.
  auto split = std::stable_partition(entries.begin(), entries.end(),
                                     [&](const std::unique_ptr<Entry>& e) { return !finished(e); });
  if (split == entries.end()) return;
  std::vector<std::unique_ptr<Entry>> doomed(std::make_move_iterator(split),
                                             std::make_move_iterator(entries.end()));
  entries.erase(split, entries.end());
  for (auto& e : doomed) {
    if (e->handle) std::exchange(e->handle, {}).destroy();
  }
}

}  // namespace engine
