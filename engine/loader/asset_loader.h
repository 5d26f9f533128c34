#pragma once
// Loads supplied assets by path in the background: the file is read and decoded on a
// worker thread, and the result comes back on the main thread.
//
//   auto handle = GetServices().Loader().Load<Clip>("video/tallo_04.webm", DecodeClip);
//   handle.OnCompleted(this, [this](engine::AssetHandle<Clip> done) {
//     if (done.IsValid()) Play(done.Result());
//   });
//   ...
//   handle.Release();  // drops the asset; a load still running is cancelled
//
// LoadFile hands the decoder the full path of the file instead of its bytes, for
// decoders that read it themselves (streaming media).
//
// A decoder turns the file's bytes into the asset. It runs on a worker thread, so it
// may only touch what it is given; it reports a failure through the context (or by
// returning null) and may stop early when the context says the load was cancelled.
// Anything it throws counts as a failed load.
//
// Completion callbacks run on the main thread only, from Deliver(), which the runner
// calls once per frame. A load started during a frame completes on a later frame, so
// a subscription made right after Load never misses its callback; a callback is never
// run for a released handle. A callback added after the load finished runs at the
// next Deliver. A failed load (missing file, decoder error) calls back
// with an invalid handle after one error line naming the asset and the reason.
//
// Each load is recorded in the "loads" section of the event recorder when it is
// delivered: {"asset", "result": "loaded" | "failed" | "cancelled"}.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/build_features.h"
#include "engine/event.h"

namespace engine {

enum class AssetLoadStatus { None, Loading, Succeeded, Failed };
std::string_view AssetLoadStatusName(AssetLoadStatus status);

// What a decoder sees of its load.
class AssetLoadContext {
 public:
  AssetLoadContext(const std::string& path, const std::atomic<bool>& cancelFlag)
      : assetPath(path), cancelled(cancelFlag) {}
  const std::string& AssetPath() const { return assetPath; }
  // The handle was released: the decoder may stop, its result will be dropped.
  bool Cancelled() const { return cancelled.load(std::memory_order_relaxed); }
  // Marks the load as failed; the reason goes into the error line.
  void Fail(std::string reason) { error = std::move(reason); }
  const std::string& Error() const { return error; }

 private:
  const std::string& assetPath;
  const std::atomic<bool>& cancelled;
  std::string error;
};

template <class T>
using AssetDecoder = std::function<std::shared_ptr<T>(std::string bytes, AssetLoadContext&)>;
// For decoders that read the file themselves (e.g. streaming media): the full path of
// an asset that exists.
template <class T>
using AssetFileDecoder =
    std::function<std::shared_ptr<T>(const std::filesystem::path& file, AssetLoadContext&)>;

namespace loader_detail {

// Shared by the handles of one load and the worker. The worker writes result and
// error before it hands the state back (under the loader's lock); the main thread
// reads them only after that.
struct LoadState {
  std::string assetPath;
  bool readsItself = false;  // the decoder gets the full path, not the bytes
  std::atomic<bool> cancelled{false};
  std::shared_ptr<void> result;
  std::string error;
  // Main thread only.
  AssetLoadStatus status = AssetLoadStatus::Loading;
  bool released = false;
  Event<> completed;
};

// Handles subscribed after their load was delivered; the next Deliver calls them back.
// Main thread only.
void QueueLateDelivery(const std::shared_ptr<LoadState>& state);

}  // namespace loader_detail

template <class T>
class AssetHandle {
 public:
  AssetHandle() = default;
  explicit AssetHandle(std::shared_ptr<loader_detail::LoadState> load) : state(std::move(load)) {}

  // The load finished and the asset is here (not released).
  bool IsValid() const {
    return state && !state->released && state->status == AssetLoadStatus::Succeeded;
  }
  bool IsDone() const {
    return state && (state->status == AssetLoadStatus::Succeeded ||
                     state->status == AssetLoadStatus::Failed);
  }
  AssetLoadStatus Status() const {
    return state && !state->released ? state->status : AssetLoadStatus::None;
  }
  std::string AssetPath() const { return state ? state->assetPath : std::string(); }
  // Why the load failed (empty otherwise).
  std::string Error() const { return state ? state->error : std::string(); }
  std::shared_ptr<T> Result() const {
    return IsValid() ? std::static_pointer_cast<T>(state->result) : nullptr;
  }

  // Runs `fn` on the main thread when the load finishes (loaded or failed). Keyed by
  // `token` for RemoveCompleted.
  void OnCompleted(const void* token, std::function<void(AssetHandle<T>)> fn) {
    if (!state || state->released) return;
    std::weak_ptr<loader_detail::LoadState> weak = state;
    state->completed.Add(token, [weak, fn = std::move(fn)] {
      if (auto s = weak.lock()) fn(AssetHandle<T>(s));
    });
    if (IsDone()) loader_detail::QueueLateDelivery(state);
  }
  void RemoveCompleted(const void* token) {
    if (state) state->completed.Remove(token);
  }

  // Drops the asset (for every copy of this handle) and cancels a load still running;
  // no completion callback runs afterwards. Releasing an empty handle does nothing.
  void Release() {
    if (!state) return;
    state->released = true;
    state->cancelled.store(true, std::memory_order_relaxed);
    state->completed.Clear();
    if (state->status != AssetLoadStatus::Loading) state->result.reset();
    state.reset();
  }

 private:
  std::shared_ptr<loader_detail::LoadState> state;
};

class AssetLoader {
 public:
  // With no workers (the default in builds without threads), Deliver itself decodes the
  // loads asked for since the last frame, before it delivers them: a load still completes
  // on a later frame than the one that asked for it.
  explicit AssetLoader(int workers = THREADS_AVAILABLE ? 1 : 0);
  ~AssetLoader();
  AssetLoader(const AssetLoader&) = delete;
  AssetLoader& operator=(const AssetLoader&) = delete;

  // Starts loading the asset at `assetPath` (relative to the assets root).
  template <class T>
  AssetHandle<T> Load(const std::string& assetPath, AssetDecoder<T> decode) {
    auto state = std::make_shared<loader_detail::LoadState>();
    state->assetPath = assetPath;
    Submit(state, [decode = std::move(decode)](std::string bytes, AssetLoadContext& context) {
      return std::static_pointer_cast<void>(decode(std::move(bytes), context));
    });
    return AssetHandle<T>(std::move(state));
  }

  // Same, but the decoder gets the file's full path instead of its bytes.
  template <class T>
  AssetHandle<T> LoadFile(const std::string& assetPath, AssetFileDecoder<T> decode) {
    auto state = std::make_shared<loader_detail::LoadState>();
    state->assetPath = assetPath;
    state->readsItself = true;
    Submit(state, [decode = std::move(decode)](std::string fullPath, AssetLoadContext& context) {
      return std::static_pointer_cast<void>(decode(std::filesystem::path(fullPath), context));
    });
    return AssetHandle<T>(std::move(state));
  }

  // Main thread, once per frame: runs the callbacks of the loads that finished.
  void Deliver();
  // Headless runs: Deliver first waits (up to `limit`) for the loads already started, so
  // a load always completes on the frame after it was asked for and runs repeat exactly.
  // A load that outruns the limit is warned about once and not waited for again.
  void SetWaitForLoads(bool wait, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    waitForLoads = wait;
    waitLimit = limit;
  }
  // Loads started and not yet delivered.
  size_t Pending() const;

 private:
  using Work = std::function<std::shared_ptr<void>(std::string, AssetLoadContext&)>;
  struct Job {
    std::shared_ptr<loader_detail::LoadState> state;
    Work work;
  };

  void Submit(std::shared_ptr<loader_detail::LoadState> state, Work work);
  void WorkerLoop();
  // Without workers: runs every queued job on this thread.
  void RunQueued();
  static void Run(Job& job);

  mutable std::mutex mutex;
  std::condition_variable wake;      // workers: a job arrived or stop
  std::condition_variable finished;  // Deliver: a job finished
  std::deque<Job> queue;
  std::vector<std::shared_ptr<loader_detail::LoadState>> done;
  size_t running = 0;
  bool stopping = false;
  bool waitForLoads = false;
  std::chrono::milliseconds waitLimit{5000};
  bool waitSuspended = false;  // a load outran the wait; until all are done
  std::thread::id mainThread;
  std::vector<std::thread> threads;
};

}  // namespace engine
