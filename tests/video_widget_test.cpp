// The trailer's video widget shows the clip's first picture in its image from the first
// frames on, before Play(), so the panel that opens around it never shows an empty
// picture; Play() then plays from that picture.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/scene_io.h"
#include "engine/ui/image.h"
#include "engine/video/video_player.h"
#include "engine/world.h"
#include "frontend/ui_video_player.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"

namespace {

// Loads a small scene with a widget whose autoPlay is off, and steps the world until the widget's
// image has a texture. It checks that this is a real picture while nothing plays yet, then starts
// playing and checks that the player begins at frame 0 and draws into the texture the image shows.
constexpr float DT = 1.0f / 60.0f;

TEST(VideoWidgetTest, TheImageShowsTheFirstPictureBeforePlay) {
  engine::ScopedLogCapture log;
  platform::FfmpegVideoBackend backend;
  engine::Services services;
  services.Provide(backend);
  engine::VideoPlayer::SetLockstep(true);
  {
    engine::World world;
    world.SetServices(services);
    // The widget sits on the same object as its RawImage and finds it by the path Canvas/Video, so
    // the names here must match that path.
    const nlohmann::json scene = {{"objects",
                                   {{{"name", "Canvas"},
                                     {"components", {{{"type", "Canvas"}}}},
                                     {"children",
                                      {{{"name", "Video"},
                                        {"components",
                                         {{{"type", "RectTransform"}},
                                          {{"type", "RawImage"}},
                                          {{"type", "UIVideoPlayer"},
                                           {"image", "Canvas/Video"},
                                           {"videoToPlay", "video/trailer.webm"},
                                           {"autoPlay", false}}}}}}}}}}};
    engine::SceneIO::LoadSceneJson(world, scene, "video widget");
    auto* image = world.Find("Canvas/Video")->GetComponent<engine::RawImage>();
    auto* widget = world.Find("Canvas/Video")->GetComponent<UIVideoPlayer>();
    // Stops at the first step that yields a texture, and after ten at the latest, so a missing
    // picture fails the check below.
    for (int i = 0; i < 10 && !image->GetRenderTexture(); ++i) world.Step(DT);
    const auto& picture = image->GetRenderTexture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 854);
    // A texture that exists but was never filled, and so is black, would fail here.
    EXPECT_GT(picture->GetPixel(20, 10).b, 0.85f);  // the sky of the first picture
    EXPECT_FALSE(widget->IsPlaying());

    widget->Play();
    world.Step(DT);
    world.Step(DT);
    EXPECT_TRUE(widget->IsPlaying());
    ASSERT_TRUE(widget->Player());
    // Still frame 0 after two steps: playing starts from the picture already shown and skips
    // nothing.
    EXPECT_EQ(widget->Player()->Frame(), 0);
    EXPECT_EQ(image->GetRenderTexture(), widget->Player()->TargetTexture());
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
  }
  // Reset after the inner block has destroyed the world, so this test's player never sees the
  // switch.
  engine::VideoPlayer::SetLockstep(false);
}

}  // namespace
