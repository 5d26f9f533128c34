// What a run of the game asks of its host, frame by frame.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/headless_renderer.h"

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

// A window's host: the run shows its first picture before it loads anything.
class WindowedHost : public CountingHost {
 public:
  engine::RenderBackend& Renderer() override { return recorder; }
  bool IsHeadless() const override { return false; }
  class Recorder : public platform::HeadlessRenderer {
   public:
    void Render(const engine::RenderFrame& frame) override {
      if (!first) first = frame.camera.clearColor;
      HeadlessRenderer::Render(frame);
    }
    std::optional<engine::Color> first;
  } recorder;
};

// The first picture takes the colour the executable handed on (read once for its window),
// else the start scene's camera colour.
TEST(AppHost, TheFirstPictureUsesTheStartColourHandedOn) {
  engine::Color sample;
  ASSERT_TRUE(engine::Color::FromHex("#BDE7FF", sample));
  engine::Color handed;
  ASSERT_TRUE(engine::Color::FromHex("#102030", handed));
  const auto data = std::filesystem::temp_directory_path() /
                    ("tallos_app_host_colour_" + std::to_string(::getpid()));
  for (const std::optional<engine::Color>& given :
       {std::optional<engine::Color>(handed), std::optional<engine::Color>()}) {
    engine::AppOptions options;
    options.scene = "Sample";
    options.dataDir = data.string();
    options.startColor = given;
    WindowedHost host;
    engine::AppRun run(options, host, nullptr);
    ASSERT_TRUE(host.recorder.first.has_value());
    EXPECT_EQ(*host.recorder.first, given.value_or(sample));
    run.Finish();
  }
  std::filesystem::remove_all(data);
}

}  // namespace
