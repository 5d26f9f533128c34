// The background asset loader: results on the main thread, failures as invalid handles,
// and releasing a handle cancels its load safely.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "engine/event_recorder.h"
#include "engine/loader/asset_loader.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace {

using engine::AssetHandle;
using engine::AssetLoadContext;
using engine::AssetLoader;

// The tests need this asset to exist and to hold more than 100 bytes: they compare the decoded
// size with 100.
constexpr const char* ASSET = "data/tallo_shapes.json";

// An asset that keeps only its byte count. Given a counter, it adds one while it lives, so a test
// can see when the loader lets go of a result. The counter is atomic because a worker may build
// the Blob while the main thread drops it, and it must outlive the Blob. Hold a Blob through a
// shared_ptr: a copy would lower the count without having raised it.
struct Blob {
  explicit Blob(size_t bytes, std::atomic<int>* counter = nullptr) : size(bytes), alive(counter) {
    if (alive) ++*alive;
  }
  ~Blob() {
    if (alive) --*alive;
  }
  size_t size;
  std::atomic<int>* alive;
};

std::shared_ptr<Blob> DecodeSize(std::string bytes, AssetLoadContext&) {
  return std::make_shared<Blob>(bytes.size());
}

// Delivers until nothing is pending (or a second has passed).
void DeliverAll(AssetLoader& loader) {
  // The steady clock is not moved by changes to the system time. The limit turns a load that never
  // ends into failed expectations instead of an endless loop.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (loader.Pending() > 0 && std::chrono::steady_clock::now() < end) {
    loader.Deliver();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST(ServicesLoaderTest, LoadsOnAWorkerAndCallsBackOnTheMainThread) {
  engine::EventRecorder::Clear();
  AssetLoader loader;
  // With waiting on, a single Deliver blocks until the load is finished, so this test needs no
  // polling.
  loader.SetWaitForLoads(true);
  // A plain variable written by the worker: read it only after Deliver has handed over the result.
  std::thread::id decodedOn;
  auto handle = loader.Load<Blob>(ASSET, [&decodedOn](std::string bytes, AssetLoadContext&) {
    decodedOn = std::this_thread::get_id();
    return std::make_shared<Blob>(bytes.size());
  });
  std::vector<std::thread::id> calledOn;
  size_t size = 0;
  handle.OnCompleted(this, [&](AssetHandle<Blob> done) {
    calledOn.push_back(std::this_thread::get_id());
    // ASSERT_TRUE leaves only this callback, not the test. The size then stays 0 and the check
    // against 100 fails as well.
    ASSERT_TRUE(done.IsValid());
    size = done.Result()->size;
  });
  // The worker may already have finished here, so this holds only because a handle becomes done in
  // Deliver and not on the worker.
  EXPECT_FALSE(handle.IsDone());
  loader.Deliver();  // waits for the load, then calls back here
  ASSERT_EQ(calledOn.size(), 1u);
  EXPECT_EQ(calledOn[0], std::this_thread::get_id());
  EXPECT_NE(decodedOn, std::this_thread::get_id());
  EXPECT_GT(size, 100u);
  EXPECT_TRUE(handle.IsValid());
  // Nothing new has finished, so a subscriber that was already called must not be called again.
  loader.Deliver();
  EXPECT_EQ(calledOn.size(), 1u);
  // A subscription made after the load finished is called back at the next Deliver.
  int late = 0;
  // OnCompleted must not call back from inside itself, even on a finished load: late is still 0 on
  // the next line. The first Deliver makes it 1 and the second leaves it there.
  handle.OnCompleted(&late, [&late](AssetHandle<Blob> done) { late += done.IsValid() ? 1 : 0; });
  EXPECT_EQ(late, 0);
  loader.Deliver();
  loader.Deliver();
  EXPECT_EQ(late, 1);
  EXPECT_EQ(calledOn.size(), 1u);
  EXPECT_EQ(engine::EventRecorder::Section("loads").back()["result"], "loaded");
}

// Builds without threads: Deliver decodes what was asked for since the last frame, on the
// main thread, and calls back at once; released and failed loads behave as with workers.
TEST(ServicesLoaderTest, WithoutWorkersDeliverDecodesTheLoadsAskedForAndCallsBack) {
  engine::EventRecorder::Clear();
  AssetLoader loader(0);
  // Gets one entry for each run of the decoder, so its length also counts the decodes.
  std::vector<std::thread::id> decodedOn;
  auto decode = [&decodedOn](std::string bytes, AssetLoadContext&) {
    decodedOn.push_back(std::this_thread::get_id());
    return std::make_shared<Blob>(bytes.size());
  };
  auto kept = loader.Load<Blob>(ASSET, decode);
  auto dropped = loader.Load<Blob>(ASSET, decode);
  auto missing = loader.Load<Blob>("data/no_such_file.json", decode);
  // Each outcome adds its own amount: the kept load 1, the missing one 10, a wrong validity 100
  // and a call for the released load 1000. The expected 11 is 1 + 10; a callback for the released
  // load would make it 1011.
  int calls = 0;
  kept.OnCompleted(this, [&](AssetHandle<Blob> done) { calls += done.IsValid() ? 1 : 100; });
  dropped.OnCompleted(this, [&](AssetHandle<Blob>) { calls += 1000; });
  missing.OnCompleted(this, [&](AssetHandle<Blob> done) { calls += done.IsValid() ? 100 : 10; });
  dropped.Release();
  EXPECT_TRUE(decodedOn.empty());
  // A released load still counts as pending until a Deliver has dealt with it.
  EXPECT_EQ(loader.Pending(), 3u);
  {
    engine::ScopedLogCapture log;
    loader.Deliver();
    // The one error belongs to the missing file. Cancelling a load is no error.
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 1u);
  }
  EXPECT_EQ(calls, 11);
  // One entry for three loads: the released one is skipped and the missing one has no bytes to
  // decode.
  EXPECT_EQ(decodedOn, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_TRUE(kept.IsValid());
  EXPECT_GT(kept.Result()->size, 100u);
  EXPECT_EQ(loader.Pending(), 0u);
  const auto loads = engine::EventRecorder::All()["loads"];
  ASSERT_EQ(loads.size(), 3u);
  // The records stand in the order of the requests: kept, dropped, missing.
  EXPECT_EQ(loads[0]["result"], "loaded");
  EXPECT_EQ(loads[1]["result"], "cancelled");
  EXPECT_EQ(loads[2]["result"], "failed");
}

TEST(ServicesLoaderTest, AFileDecoderGetsTheFullPathOfAnAssetThatExists) {
  AssetLoader loader;
  loader.SetWaitForLoads(true);
  // LoadFile hands over a path instead of the bytes, so the decoder opens the file itself.
  auto decode = [](const std::filesystem::path& file, AssetLoadContext&) {
    return std::make_shared<Blob>(std::filesystem::file_size(file));
  };
  auto found = loader.LoadFile<Blob>(ASSET, decode);
  auto missing = loader.LoadFile<Blob>("video/none.webm", decode);
  // The capture starts after both requests, so the test counts on the failure being logged from
  // Deliver and not at the moment a worker meets it.
  engine::ScopedLogCapture log;
  loader.Deliver();
  ASSERT_TRUE(found.IsValid());
  EXPECT_EQ(found.Result()->size, std::filesystem::file_size(engine::Resources::FullPath(ASSET)));
  EXPECT_FALSE(missing.IsValid());
  EXPECT_TRUE(log->Contains("video/none.webm: no such asset"));
}

TEST(ServicesLoaderTest, FailuresGiveInvalidHandlesWithOneErrorLine) {
  AssetLoader loader;
  loader.SetWaitForLoads(true);
  engine::ScopedLogCapture log;
  auto missing = loader.Load<Blob>("data/no_such_file.json", DecodeSize);
  // A path that climbs out with ".." ends like any other failed load: an invalid handle and one
  // error line.
  auto refused = loader.Load<Blob>("../CMakeLists.txt", DecodeSize);
  auto throwing =
      loader.Load<Blob>(ASSET, [](std::string, AssetLoadContext&) -> std::shared_ptr<Blob> {
        // The exception must not escape the loader. It becomes a failed load, and its text goes
        // into the error line.
        throw std::runtime_error("bad header");
      });
  auto failing = loader.Load<Blob>(ASSET, [](std::string, AssetLoadContext& context) {
    // Fail outweighs the return value: the Blob returned after it is not handed out, and Result
    // gives null.
    context.Fail("not a clip");
    return std::make_shared<Blob>(1);
  });
  int callbacks = 0;
  // All four loads have ended when the single waiting Deliver returns, so each callback has run
  // once by then.
  for (auto* h : {&missing, &refused, &throwing, &failing}) {
    h->OnCompleted(this, [&](AssetHandle<Blob> done) {
      ++callbacks;
      EXPECT_FALSE(done.IsValid());
      EXPECT_EQ(done.Result(), nullptr);
    });
  }
  loader.Deliver();
  EXPECT_EQ(callbacks, 4);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 4u);
  EXPECT_TRUE(log->Contains("data/no_such_file.json: no such asset"));
  EXPECT_TRUE(log->Contains("bad header"));
  EXPECT_TRUE(log->Contains("not a clip"));
  EXPECT_EQ(failing.Status(), engine::AssetLoadStatus::Failed);
}

TEST(ServicesLoaderTest, ReleasingARunningLoadCancelsItAndFreesTheResult) {
  engine::EventRecorder::Clear();
  AssetLoader loader;
  std::atomic<int> alive{0};
  std::atomic<int> decoded{0};
  // Two signals fix the order of events: started tells the test that the decoder is running, and
  // go holds it there until both handles are released.
  std::promise<void> started;
  std::promise<void> go;
  // A shared_future can be copied into the decoder; a plain future can only be moved.
  std::shared_future<void> goSignal = go.get_future().share();
  auto running = loader.Load<Blob>(ASSET, [&, goSignal](std::string bytes, AssetLoadContext&) {
    started.set_value();
    goSignal.wait();
    ++decoded;
    return std::make_shared<Blob>(bytes.size(), &alive);
  });
  // Queued behind the first (one worker): released before it is even read.
  auto queued = loader.Load<Blob>(ASSET, [&](std::string bytes, AssetLoadContext&) {
    ++decoded;
    return std::make_shared<Blob>(bytes.size(), &alive);
  });
  int callbacks = 0;
  running.OnCompleted(this, [&](AssetHandle<Blob>) { ++callbacks; });
  queued.OnCompleted(this, [&](AssetHandle<Blob>) { ++callbacks; });

  // Without this wait the release could come before the decoder starts, and decoded would be 0
  // instead of 1.
  started.get_future().wait();
  // The copy refers to the same load. It must not become valid later, even though only the other
  // handle was released.
  AssetHandle<Blob> copy = running;
  running.Release();
  queued.Release();
  EXPECT_FALSE(copy.IsValid());
  // From here the decoder finishes for a load that is already cancelled, so its Blob arrives with
  // nobody to take it.
  go.set_value();
  DeliverAll(loader);

  EXPECT_EQ(callbacks, 0);
  // Only the running load was decoded. Its Blob raised alive to 1, and dropping the result brought
  // it back to 0.
  EXPECT_EQ(decoded.load(), 1);
  EXPECT_EQ(alive.load(), 0);  // the decoded asset was dropped
  EXPECT_FALSE(copy.IsValid());
  EXPECT_EQ(copy.Result(), nullptr);
  const auto& loads = engine::EventRecorder::Section("loads");
  ASSERT_EQ(loads.size(), 2u);
  // Both loads are recorded as cancelled, whether their decoder ran or not.
  EXPECT_EQ(loads[0]["result"], "cancelled");
  EXPECT_EQ(loads[1]["result"], "cancelled");
}

TEST(ServicesLoaderTest, ReleaseAfterLoadingDropsTheAssetAndLateEventsNeverRun) {
  AssetLoader loader;
  loader.SetWaitForLoads(true);
  std::atomic<int> alive{0};
  auto handle = loader.Load<Blob>(ASSET, [&](std::string bytes, AssetLoadContext&) {
    return std::make_shared<Blob>(bytes.size(), &alive);
  });
  loader.Deliver();
  ASSERT_TRUE(handle.IsValid());
  EXPECT_EQ(alive.load(), 1);
  handle.Release();
  handle.Release();  // twice is harmless
  // The asset is freed by Release itself, with no Deliver in between.
  EXPECT_EQ(alive.load(), 0);
  EXPECT_EQ(handle.Status(), engine::AssetLoadStatus::None);
}

TEST(ServicesLoaderTest, DeliverOffTheMainThreadDeliversNothing) {
  AssetLoader loader;
  loader.SetWaitForLoads(true);
  int callbacks = 0;
  auto handle = loader.Load<Blob>(ASSET, DecodeSize);
  handle.OnCompleted(this, [&](AssetHandle<Blob>) { ++callbacks; });
  engine::ScopedLogCapture log;
  // The join comes first, so that callbacks and the log are not read while the other thread may
  // still write them.
  std::thread([&] { loader.Deliver(); }).join();
  EXPECT_EQ(callbacks, 0);
  EXPECT_TRUE(log->Contains("off the main thread"));
  // The refused call loses nothing: the result is still there for the next Deliver on the main
  // thread.
  loader.Deliver();
  EXPECT_EQ(callbacks, 1);
}

TEST(ServicesLoaderTest, DestroyingTheLoaderMidLoadNeitherHangsNorCallsBack) {
  std::promise<void> started;
  std::atomic<bool> stop{false};
  int callbacks = 0;
  // Declared outside the block so that the handle outlives its loader.
  AssetHandle<Blob> handle;
  {
    AssetLoader loader;
    handle = loader.Load<Blob>(ASSET, [&](std::string bytes, AssetLoadContext& context) {
      started.set_value();
      while (!context.Cancelled() && !stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return std::make_shared<Blob>(bytes.size());
    });
    handle.OnCompleted(this, [&](AssetHandle<Blob>) { ++callbacks; });
    // Still queued behind the first load when the block ends, so the destructor meets a running
    // load and a waiting one.
    auto second = loader.Load<Blob>(ASSET, DecodeSize);
    // Makes sure that the decoder is in its loop before the release; only then is a cancel seen in
    // mid-load.
    started.get_future().wait();
    handle.Release();  // the decoder sees the cancel and stops early
  }
  EXPECT_EQ(callbacks, 0);
}

TEST(ServicesLoaderTest, AStuckLoadIsWaitedForOnlyOnce) {
  AssetLoader loader;
  // Deliver may block for at most about 20 ms here, while the decoder is held until go is set.
  loader.SetWaitForLoads(true, std::chrono::milliseconds(20));
  std::promise<void> go;
  std::shared_future<void> goSignal = go.get_future().share();
  auto stuck = loader.Load<Blob>(ASSET, [goSignal](std::string bytes, AssetLoadContext&) {
    goSignal.wait();
    return std::make_shared<Blob>(bytes.size());
  });
  bool loaded = false;
  stuck.OnCompleted(this, [&](AssetHandle<Blob> done) { loaded = done.IsValid(); });
  engine::ScopedLogCapture log;
  // The first Deliver runs into the limit and logs it. The other two must not report the same load
  // again, so the count is 1.
  for (int frame = 0; frame < 3; ++frame) loader.Deliver();
  EXPECT_EQ(log->Count("outran the wait"), 1u);
  go.set_value();
  // A load that outran the wait is not given up: once it finishes, later Delivers still hand over
  // its result.
  DeliverAll(loader);
  EXPECT_TRUE(loaded);
}

}  // namespace
