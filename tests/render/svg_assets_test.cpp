// Every SVG picture we ship loads through SDL_image, whose SVG reader has limits (no
// <text>, trouble with <defs>): a picture that draws nothing fails here.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/sprite.h"
#include "engine/resources.h"
#include "platform/sdl/gl_texture_cache.h"
#include "tests/render/test_assets.h"

namespace {

// Looks for one pixel with an alpha above zero, whatever its colour, and stops at the first. A
// failed conversion counts as no ink. The caller still owns the surface passed in; just the
// converted copy is freed here.
bool HasInk(SDL_Surface* surface) {
  // RGBA32 means the bytes lie in the order R, G, B, A on any machine, which is why alpha is at
  // offset 3 below.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return false;
  bool ink = false;
  const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h && !ink; ++y) {
    // Rows are pitch bytes apart, which can be more than w * 4 when SDL pads them.
    for (int x = 0; x < rgba->w && !ink; ++x) ink = pixels[y * rgba->pitch + x * 4 + 3] > 0;
  }
  SDL_FreeSurface(rgba);
  return ink;
}

TEST(SvgAssetsTest, EverySvgUnderAssetsLoadsAndDrawsSomething) {
  namespace fs = std::filesystem;
  const fs::path root = engine::Resources::Root();
  ASSERT_TRUE(fs::is_directory(root)) << root;
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".svg") continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    glm::vec2 size;
    // These two checks read the source text and let the test go on, so one run can report several
    // faults of a picture.
    EXPECT_TRUE(engine::ReadSvgSize(text.str(), size)) << "needs width/height or a viewBox";
    EXPECT_EQ(text.str().find("<text"), std::string::npos) << "SDL_image draws no <text>";
    std::string error;
    SDL_Surface* surface = platform::LoadPicture(entry.path().string(), 64, error);
    // A null surface ends the whole test here, since HasInk can't be given one.
    ASSERT_NE(surface, nullptr) << error;
    EXPECT_TRUE(HasInk(surface)) << "the picture is empty when drawn";
    SDL_FreeSurface(surface);
    ++checked;
  }
  RecordProperty("svg_files", checked);
}

TEST(SvgAssetsTest, SvgIsRasterisedAtTheSizeItIsDrawn) {
  // The steps are powers of two held between 16 and 2048, which is why 1 rises to 16 and a million
  // stops at 2048.
  EXPECT_EQ(platform::SvgSizeStep(1), 16);
  EXPECT_EQ(platform::SvgSizeStep(100), 128);
  EXPECT_EQ(platform::SvgSizeStep(128), 128);
  EXPECT_EQ(platform::SvgSizeStep(136), 128);  // a sixteenth larger is stretched
  // 128 plus a sixteenth is 136, so 137 is the first whole size to move up a step.
  EXPECT_EQ(platform::SvgSizeStep(137), 256);
  EXPECT_EQ(platform::SvgSizeStep(1e6f), 2048);

  render_test::TempAssets assets;
  assets.Write("wide.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20">)"
                           R"(<rect width="40" height="20" fill="#F00"/></svg>)");
  std::string error;
  // The picture has a viewBox but no width or height, so its pixel size comes from the side asked
  // for: 64 gives 64x32 and 256 gives 256x128.
  for (int side : {64, 256}) {
    SDL_Surface* surface =
        platform::LoadPicture((assets.Root() / "wide.svg").string(), side, error);
    ASSERT_NE(surface, nullptr) << error;
    EXPECT_EQ(surface->w, side);
    EXPECT_EQ(surface->h, side / 2);
    SDL_FreeSurface(surface);
  }
}

}  // namespace
