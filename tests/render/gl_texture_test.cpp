// Textures with mipmaps: every smaller level is uploaded, each pixel the mean of the
// (premultiplied) pixels it covers, down to one pixel, for odd sizes too.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/sdl/gl.h"
#include "platform/sdl/gl_texture.h"
#include "tests/render/gl_test_window.h"

namespace {

std::vector<uint8_t> Level(const platform::GlTexture& texture, int level, glm::ivec2& size) {
  glBindTexture(GL_TEXTURE_2D, texture.Id());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &size.x);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &size.y);
  std::vector<uint8_t> pixels(static_cast<size_t>(size.x) * size.y * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (!pixels.empty())
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

TEST(GlTextureTest, MipmapsAreMeansOfThePixelsTheyCoverDownToOnePixel) {
  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
  const std::string skip = render_test::OpenGlWindow("texture", 64, 64, window, renderer);
  if (!skip.empty()) GTEST_SKIP() << skip;

  // 5 x 3: opaque red and blue columns, and a transparent last column.
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const bool red = x % 2 == 0;
      const uint8_t a = x == 4 ? 0 : 255;
      rgba.insert(rgba.end(), {uint8_t(red ? 200 : 0), 0, uint8_t(red ? 0 : 100), a});
    }
  }
  platform::GlTexture texture = platform::GlTexture::FromRgba(5, 3, rgba.data(), true);
  ASSERT_TRUE(texture.IsValid());

  glm::ivec2 size;
  std::vector<uint8_t> one = Level(texture, 1, size);
  ASSERT_EQ(size, glm::ivec2(2, 1));
  // Each covers a red and a blue column, fully opaque.
  for (int x = 0; x < 2; ++x) {
    EXPECT_EQ(one[x * 4 + 0], 100);
    EXPECT_EQ(one[x * 4 + 2], 50);
    EXPECT_EQ(one[x * 4 + 3], 255);
  }
  std::vector<uint8_t> two = Level(texture, 2, size);
  ASSERT_EQ(size, glm::ivec2(1, 1));
  EXPECT_EQ(two[0], 100);
  EXPECT_EQ(two[3], 255);
  // The one-pixel level is the last.
  Level(texture, 3, size);
  EXPECT_EQ(size, glm::ivec2(0, 0));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Four by two, red rising along x, green along y; blue the pixel's number.
  rgba.clear();
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      rgba.insert(rgba.end(), {static_cast<uint8_t>(40 * x), static_cast<uint8_t>(100 * y),
                               static_cast<uint8_t>(4 * y + x), 255});
    }
  }
  texture = platform::GlTexture::FromRgba(4, 2, rgba.data(), true);
  ASSERT_TRUE(texture.IsValid());
  // (0,1,4,5) and (2,3,6,7), then all eight.
  EXPECT_EQ(Level(texture, 1, size), (std::vector<uint8_t>{20, 50, 3, 255, 100, 50, 5, 255}));
  EXPECT_EQ(Level(texture, 2, size), (std::vector<uint8_t>{60, 50, 4, 255}));
  EXPECT_EQ(size.x, 1);
}

}  // namespace
