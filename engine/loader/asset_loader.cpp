/*
 * Runs load jobs on worker threads, or inside Deliver when there are none, and hands their
 * outcomes to callbacks on the main thread. A job goes from `queue` through Run to `done`; Deliver
 * empties `done`, sets the status and raises the callbacks. The mutex guards both lists, the
 * running count and the stop flag, and is not held while a decoder or a callback runs. The status,
 * the `released` flag and the late list belong to the main thread and have no lock.
 */
#include "engine/loader/asset_loader.h"

#include <chrono>

#include "engine/event_recorder.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace engine {

namespace {

// The largest asset read whole (the videos are a few megabytes).
constexpr size_t MAX_ASSET_BYTES = size_t{1} << 30;

// Reads the whole file; false (with the reason) when it cannot. Regular files only, so a
// pipe or device in an asset's place never holds the loading thread (and the exit that
// joins it).
bool ReadAsset(const std::string& assetPath, std::string& bytes, std::string& error) {
  if (!Resources::Exists(assetPath)) {
    error = "no such asset";
    return false;
  }
  TextFile file = ReadTextFile(Resources::FullPath(assetPath), MAX_ASSET_BYTES);
  if (!file.text) {
    error = "the file cannot be read: " + file.detail;
    return false;
  }
  bytes = std::move(*file.text);
  return true;
}

// One list for the whole process, not one per loader. The pointers are weak, so waiting here does
// not keep a load alive once its handles are gone.
std::vector<std::weak_ptr<loader_detail::LoadState>>& LateDeliveries() {
  static std::vector<std::weak_ptr<loader_detail::LoadState>> late;
  return late;
}

}  // namespace

void loader_detail::QueueLateDelivery(const std::shared_ptr<LoadState>& state) {
  LateDeliveries().push_back(state);
}

std::string_view AssetLoadStatusName(AssetLoadStatus status) {
  switch (status) {
    case AssetLoadStatus::None:
      return "None";
    case AssetLoadStatus::Loading:
      return "Loading";
    case AssetLoadStatus::Succeeded:
      return "Succeeded";
    case AssetLoadStatus::Failed:
      return "Failed";
  }
  return "None";
}

// The thread that constructs the loader becomes the main thread, the only one Deliver accepts.
AssetLoader::AssetLoader(int workers) : mainThread(std::this_thread::get_id()) {
  for (int i = 0; i < workers; ++i) threads.emplace_back([this] { WorkerLoop(); });
}

AssetLoader::~AssetLoader() {
  {
    std::lock_guard lock(mutex);
    // Set under the lock, so a worker cannot miss it between testing its wait condition and going
    // to sleep. Queued jobs are dropped, but one already running is not cancelled here: join waits
    // for its decoder to return.
    stopping = true;
    for (Job& job : queue) job.state->cancelled = true;
    queue.clear();
  }
  wake.notify_all();
  for (auto& t : threads) t.join();
}

void AssetLoader::Submit(std::shared_ptr<loader_detail::LoadState> state, Work work) {
  {
    std::lock_guard lock(mutex);
    queue.push_back({std::move(state), std::move(work)});
  }
  wake.notify_one();
}

size_t AssetLoader::Pending() const {
  std::lock_guard lock(mutex);
  // A worker moves its job between these three places under the lock, so each such load is counted
  // once.
  return queue.size() + running + done.size();
}

void AssetLoader::WorkerLoop() {
  std::unique_lock lock(mutex);
  while (true) {
    wake.wait(lock, [this] { return stopping || !queue.empty(); });
    if (stopping) return;
    Job job = std::move(queue.front());
    queue.pop_front();
    ++running;
    // Decoding happens unlocked, so that Submit and Deliver can go on meanwhile.
    lock.unlock();
    Run(job);
    lock.lock();
    --running;
    // Handing the state over under the lock is what makes its result and error visible to the main
    // thread.
    done.push_back(std::move(job.state));
    finished.notify_all();
  }
}

void AssetLoader::RunQueued() {
  std::deque<Job> jobs;
  {
    std::lock_guard lock(mutex);
    jobs.swap(queue);
  }
  for (Job& job : jobs) {
    Run(job);
    std::lock_guard lock(mutex);
    done.push_back(std::move(job.state));
  }
}

// Leaves a result, an error, or neither when the load was cancelled. Deliver takes a missing
// result of an unreleased load as a failure, so each failing path here sets the error text for its
// log line.
void AssetLoader::Run(Job& job) {
  loader_detail::LoadState& state = *job.state;
  if (state.cancelled) return;
  std::string bytes;
  if (state.readsItself) {
    if (!Resources::Exists(state.assetPath)) {
      state.error = "no such asset";
      return;
    }
    // The path travels in the string meant for the bytes; the wrapper made by LoadFile turns it
    // back into a path.
    bytes = Resources::FullPath(state.assetPath).string();
  } else if (!ReadAsset(state.assetPath, bytes, state.error)) {
    return;
  }
  if (state.cancelled) return;
  AssetLoadContext context(state.assetPath, state.cancelled);
  try {
    std::shared_ptr<void> result = job.work(std::move(bytes), context);
    // A reason given through Fail wins even when the decoder also returned an asset.
    if (!context.Error().empty()) {
      state.error = context.Error();
    } else if (!result) {
      state.error = "the decoder gave nothing";
    } else if (!state.cancelled) {
      state.result = std::move(result);
    }
  } catch (const std::exception& e) {
    state.error = std::string("the decoder failed: ") + e.what();
  } catch (...) {
    state.error = "the decoder failed";
  }
}

void AssetLoader::Deliver() {
  if (std::this_thread::get_id() != mainThread) {
    Log::Error("[AssetLoader] Deliver: called off the main thread; nothing delivered");
    return;
  }
  // Comes before `done` is taken below, so loads queued since the last call are delivered in this
  // one.
  if (threads.empty()) RunQueued();
  std::vector<std::shared_ptr<loader_detail::LoadState>> ready;
  {
    std::unique_lock lock(mutex);
    auto idle = [this] { return queue.empty() && running == 0; };
    if (waitForLoads && !waitSuspended && !finished.wait_for(lock, waitLimit, idle)) {
      // One stuck load must not stall every frame: stop waiting until all are done.
      waitSuspended = true;
      Log::Warning("[AssetLoader] Deliver: loads outran the wait; not waiting for them");
    }
    // Waiting resumes only after a moment with nothing queued or running, not as soon as the slow
    // load ends.
    if (waitSuspended && idle()) waitSuspended = false;
    // Taken out under the lock and walked without it, because a callback may start another load
    // and Submit locks the same mutex. Such a load is delivered by a later call.
    ready.swap(done);
  }
  for (auto& state : ready) {
    if (state->released) {
      // Release leaves the result alone while the status is Loading, since a worker may be writing
      // it, so it is dropped here.
      state->result.reset();
      EventRecorder::Record("loads", {{"asset", state->assetPath}, {"result", "cancelled"}});
      continue;
    }
    if (state->result) {
      // Set before the callbacks run, because the handle they get reads its validity from the
      // status.
      state->status = AssetLoadStatus::Succeeded;
      EventRecorder::Record("loads", {{"asset", state->assetPath}, {"result", "loaded"}});
    } else {
      state->status = AssetLoadStatus::Failed;
      Log::Error("[AssetLoader] Load: the asset could not be loaded. Detail=" + state->assetPath +
                 ": " + state->error);
      EventRecorder::Record("loads", {{"asset", state->assetPath}, {"result", "failed"}});
    }
    state->completed.Raise();
    state->completed.Clear();
  }
  std::vector<std::weak_ptr<loader_detail::LoadState>> late;
  // Swapped out first, so a subscription made in a callback below waits for the next Deliver
  // instead of growing the list being walked. A load queued twice runs its callbacks on the first
  // entry and finds none on the second.
  late.swap(LateDeliveries());
  for (auto& weak : late) {
    auto state = weak.lock();
    if (!state || state->released) continue;
    state->completed.Raise();
    state->completed.Clear();
  }
}

}  // namespace engine
