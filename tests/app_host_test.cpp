// What a run of the game asks of its host, frame by frame.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "platform/headless/headless_host.h"

namespace {

// Counts the frames and notes the frame of each call to give memory back.
class CountingHost : public platform::HeadlessHost {
 public:
  void PaceFrame() override { ++frames; }
  void ReturnFreeMemory() override { calls.push_back(frames); }
  int frames = 0;
  std::vector<int> calls;
};

TEST(AppHost, FreeMemoryIsGivenBackOnceASceneHasSettled) {
  engine::AppOptions options;
  options.headless = true;
  options.scene = "Sample";
  options.quitAfter = 8.0;
  const auto data = std::filesystem::temp_directory_path() /
                    ("tallos_app_host_test_" + std::to_string(::getpid()));
  options.dataDir = data.string();
  CountingHost host;
  engine::AppRun run(options, host, nullptr);
  while (run.Frame()) host.PaceFrame();
  run.Finish();
  std::filesystem::remove_all(data);
  // Three seconds of frames after the load, and not again while the scene plays on.
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_GE(host.calls[0], 179);
  EXPECT_LE(host.calls[0], 181);
}

}  // namespace
