// A reward clip on screen: the video player's render texture shown by a full-screen
// RawImage through the OpenGL renderer, the right way up, and following the clip.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/render/render_frame.h"
#include "engine/render/screen.h"
#include "engine/scene_io.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "engine/video/video_player.h"
#include "engine/world.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "tests/render/gl_test_window.h"

namespace {

// Colour of one pixel without its alpha, as plain ints that can be added and subtracted freely.
struct Rgb {
  int r, g, b;
};

TEST(VideoRenderTest, RawImageShowsTheClipUprightAndUpdated) {
  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
  const std::string why = render_test::OpenGlWindow("video", 427, 240, window, renderer);
  if (!why.empty()) GTEST_SKIP() << why;
  const glm::ivec2 size = renderer->DrawableSize();
  const glm::ivec2 previous = engine::Screen::Size();
  // The screen size is shared by the whole process, so the old one is kept and put back at the
  // end. The interface must be laid out for the same size that the frame is drawn at.
  engine::Screen::SetSize(size);

  engine::ScopedLogCapture log;
  platform::FfmpegVideoBackend backend;
  engine::Services services;
  services.Provide(backend);
  // Lockstep is a setting of all players, not of one, so it is set before the scene makes its
  // player and cleared after that world is gone.
  engine::VideoPlayer::SetLockstep(true);
  {
    // The inner block ends the world, and the player in it, while the backend, services and
    // renderer it uses still live.
    engine::World world;
    world.SetServices(services);
    const auto scene = nlohmann::json::parse(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Screen", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "RawImage"},
          {"type": "VideoPlayer", "clip": "video/tallo_03.webm", "playOnAwake": true}]}]}]})");
    engine::SceneIO::LoadSceneJson(world, scene, "video screen");
    auto* player = world.Find("Canvas/Screen")->GetComponent<engine::VideoPlayer>();
    auto* image = world.Find("Canvas/Screen")->GetComponent<engine::RawImage>();
    auto draw = [&] {
      world.Step(1.0f / 60);
      // The texture is handed over after each step and before the overlay is built, so the image
      // shows what the player holds in this frame.
      image->SetRenderTexture(player->TargetTexture());
      engine::RenderFrame frame;
      frame.size = size;
      engine::BuildUiOverlay(world, frame);
      renderer->Render(frame);
      return renderer->ReadPixels();
    };
    // Rows of the read pixels run from the bottom.
    auto at = [&](const std::vector<uint8_t>& pixels, float fx, float fy) {
      const int x = static_cast<int>(fx * static_cast<float>(size.x - 1));
      const int y = static_cast<int>(fy * static_cast<float>(size.y - 1));
      // Four bytes a pixel, row by row. In a 427 x 240 drawing, (0.03, 0.97) is x = 12, y = 231,
      // so byte (231 * 427 + 12) * 4 = 394596.
      const uint8_t* p = &pixels[(static_cast<size_t>(y) * size.x + x) * 4];
      return Rgb{p[0], p[1], p[2]};
    };
    const std::vector<uint8_t> first = draw();
    ASSERT_EQ(player->Frame(), 0);
    // Row 0 is the bottom one, so 0.97 lies near the top. A clip shown upside down would swap sky
    // and grass and fail the colour checks below.
    const Rgb sky = at(first, 0.03f, 0.97f);
    const Rgb grass = at(first, 0.03f, 0.03f);
    EXPECT_GT(sky.b, 200);
    EXPECT_GT(sky.b, sky.r + 20);
    EXPECT_GT(grass.g, grass.b + 40);
    // The numeral has popped up beside the Tallo a second in.
    const Rgb before = at(first, 0.74f, 0.5f);
    std::vector<uint8_t> later;
    // Sixty steps of 1/60 make one second, in which the clip must move from frame 0 to frame 30.
    // Only the last picture is kept.
    for (int i = 0; i < 60; ++i) later = draw();
    EXPECT_EQ(player->Frame(), 30);
    const Rgb after = at(later, 0.74f, 0.5f);
    EXPECT_GT(
        std::abs(after.r - before.r) + std::abs(after.g - before.g) + std::abs(after.b - before.b),
        60);
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
  }
  engine::VideoPlayer::SetLockstep(false);
  engine::Screen::SetSize(previous);
}

}  // namespace
