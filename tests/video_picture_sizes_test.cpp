// Clips of awkward picture sizes (narrower than the converter's blocks, odd widths, the
// game's own 854 = 8 x 106 + 6, one pixel wide or high) play through the FFmpeg backend
// into the player's texture with every pixel right, the last column and the last row
// included, and play to their end. (Converted into rows of exactly width x 4 bytes, an
// 854-wide picture lost its last 6 columns and pictures under 8 pixels wide corrupted
// the heap.) The clips are flat orange; tests/fixtures/video/make_fixtures.sh writes them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/video/video_player.h"
#include "engine/world.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"

namespace {

using engine::VideoPlayer;

constexpr float DT = 1.0f / 60.0f;
// The clips' orange (230, 140, 40) as 4:2:0 video brings it back: the encoder shifts the
// colour of the edge pixels of odd sizes, and of a 1x1 clip by up to 60 steps, so a pixel
// counts as right when it is clearly orange and opaque (not the black of a pixel that
// was never written, nor another channel order).
bool IsOrange(const engine::Color& c) {
  return c.r >= 0.67f && c.g >= 0.43f && c.g <= 0.69f && c.b <= 0.43f && c.r > c.g && c.g > c.b &&
         c.a == 1.0f;
}

struct PictureSize {
  int width;
  int height;
};

void PrintTo(const PictureSize& s, std::ostream* os) {
  *os << s.width << "x" << s.height;
}

class VideoPictureSizeTest : public ::testing::TestWithParam<PictureSize> {
 protected:
  void SetUp() override {
    services.Provide(backend);
    VideoPlayer::SetLockstep(true);
  }
  void TearDown() override { VideoPlayer::SetLockstep(false); }
  platform::FfmpegVideoBackend backend;
  engine::Services services;
};

// Counts the pixels of the texture that are not the clip's orange, and says where the
// first one is.
int WrongPixels(const engine::RenderTexture& texture, std::string& first) {
  int wrong = 0;
  for (int y = 0; y < texture.Height(); ++y) {
    for (int x = 0; x < texture.Width(); ++x) {
      const engine::Color c = texture.GetPixel(x, y);
      if (!IsOrange(c) && wrong++ == 0) {
        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                std::to_string(std::lround(c.r * 255)) + "," +
                std::to_string(std::lround(c.g * 255)) + "," +
                std::to_string(std::lround(c.b * 255));
      }
    }
  }
  return wrong;
}

TEST_P(VideoPictureSizeTest, EveryPixelOfEveryPictureArrivesAndTheClipEnds) {
  const PictureSize size = GetParam();
  const std::string file = std::string(TALLOS_SOURCE_DIR) + "/tests/fixtures/video/" +
                           std::to_string(size.width) + "x" + std::to_string(size.height) + ".webm";
  ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
  engine::ScopedLogCapture log;
  engine::World world;
  world.SetServices(services);
  auto* player = world.CreateObject("Video")->AddComponent<VideoPlayer>();
  player->PlayOnAwake = false;
  int ended = 0, errors = 0, pictures = 0, wrongPictures = 0;
  std::string firstWrong;
  player->Event_LoopPointReached.Add([&](VideoPlayer*) { ++ended; });
  player->Event_ErrorReceived.Add([&](VideoPlayer*, std::string) { ++errors; });
  player->SetUrl(file);
  player->Play();
  uint64_t seen = 0;
  for (int i = 0; i < 120 && ended == 0 && errors == 0; ++i) {
    world.Step(DT);
    const engine::RenderTexturePtr& texture = player->TargetTexture();
    if (!texture || texture->Version() == seen || player->Frame() < 0) continue;
    seen = texture->Version();
    ++pictures;
    EXPECT_EQ(texture->Width(), size.width);
    EXPECT_EQ(texture->Height(), size.height);
    if (WrongPixels(*texture, firstWrong) > 0) ++wrongPictures;
  }
  EXPECT_EQ(errors, 0) << (log->Lines().empty() ? "" : log->Lines().front().text);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(pictures, 3);
  EXPECT_EQ(wrongPictures, 0) << "first wrong pixel: " << firstWrong;
  EXPECT_EQ(player->Width(), size.width);
  EXPECT_EQ(player->Height(), size.height);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoPictureSizeTest,
    ::testing::Values(PictureSize{1, 1}, PictureSize{2, 2}, PictureSize{3, 3}, PictureSize{4, 4},
                      PictureSize{5, 5}, PictureSize{6, 6}, PictureSize{7, 7}, PictureSize{8, 8},
                      PictureSize{1, 8}, PictureSize{8, 1}, PictureSize{2, 64}, PictureSize{64, 2},
                      PictureSize{3, 5}, PictureSize{13, 7}, PictureSize{14, 8}, PictureSize{17, 9},
                      PictureSize{30, 17}, PictureSize{31, 33}, PictureSize{64, 64},
                      PictureSize{854, 480}, PictureSize{855, 481}),
    [](const auto& instance) {
      return std::to_string(instance.param.width) + "x" + std::to_string(instance.param.height);
    });

}  // namespace
