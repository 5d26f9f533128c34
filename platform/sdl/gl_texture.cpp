#include "platform/sdl/gl_texture.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

std::vector<uint8_t> Premultiplied(int width, int height, const uint8_t* rgba, int pitch) {
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = rgba + static_cast<size_t>(y) * pitch;
    uint8_t* dst = &out[static_cast<size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x, src += 4, dst += 4) {
      unsigned a = src[3];
      dst[0] = static_cast<uint8_t>((src[0] * a + 127) / 255);
      dst[1] = static_cast<uint8_t>((src[1] * a + 127) / 255);
      dst[2] = static_cast<uint8_t>((src[2] * a + 127) / 255);
      dst[3] = static_cast<uint8_t>(a);
    }
  }
  return out;
}

void SetSampling(bool mipmaps) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The next smaller mipmap level of premultiplied RGBA pixels: each pixel the mean of the
// two by two it covers (of an odd count of rows or columns the last is left out; a side of
// one pixel stays one).
std::vector<uint8_t> HalfSize(const std::vector<uint8_t>& pixels, int width, int height) {
  const int w = std::max(1, width / 2);
  const int h = std::max(1, height / 2);
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  auto at = [&](int x, int y, int c) {
    return static_cast<unsigned>(pixels[(static_cast<size_t>(y) * width + x) * 4 + c]);
  };
  for (int y = 0; y < h; ++y) {
    const int y0 = std::min(2 * y, height - 1);
    const int y1 = std::min(2 * y + 1, height - 1);
    for (int x = 0; x < w; ++x) {
      const int x0 = std::min(2 * x, width - 1);
      const int x1 = std::min(2 * x + 1, width - 1);
      for (int c = 0; c < 4; ++c) {
        const unsigned sum = at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c);
        out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  return out;
}

}  // namespace

GlTexture::~GlTexture() {
  if (id) glDeleteTextures(1, &id);
}

GlTexture::GlTexture(GlTexture&& other) noexcept
    : id(other.id), size(other.size), mipmapped(other.mipmapped) {
  other.id = 0;
}

GlTexture& GlTexture::operator=(GlTexture&& other) noexcept {
  if (this != &other) {
    if (id) glDeleteTextures(1, &id);
    id = other.id;
    size = other.size;
    mipmapped = other.mipmapped;
    other.id = 0;
  }
  return *this;
}

GlTexture GlTexture::FromRgba(int width, int height, const uint8_t* rgba, bool mipmaps) {
  GlTexture texture;
  if (width <= 0 || height <= 0 || !rgba) return texture;
  texture.mipmapped = mipmaps;
  glGenTextures(1, &texture.id);
  texture.Update(width, height, rgba);
  return texture;
}

void GlTexture::Update(int width, int height, const uint8_t* rgba) {
  if (!id || width <= 0 || height <= 0 || !rgba) return;
  std::vector<uint8_t> pixels = Premultiplied(width, height, rgba, width * 4);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool sameSize = size == glm::ivec2(width, height);
  if (!sameSize) size = {width, height};
  // The mipmaps are made here rather than by the driver: a software driver makes them by
  // drawing, which first finishes every draw of the frame under way.
  for (int level = 0;; ++level) {
    if (sameSize) {
      glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixels.data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   pixels.data());
    }
    if (!mipmapped || (width == 1 && height == 1)) break;
    pixels = HalfSize(pixels, width, height);
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
  }
  if (!sameSize) SetSampling(mipmapped);
}

GlTexture GlTexture::FromSurface(SDL_Surface* surface, bool mipmaps) {
  if (!surface) return {};
  // ABGR8888 is R, G, B, A in memory order on little-endian machines; RGBA32 names that
  // byte order on any machine.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return {};
  GlTexture texture;
  if (SDL_LockSurface(rgba) == 0) {
    std::vector<uint8_t> packed(static_cast<size_t>(rgba->w) * rgba->h * 4);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
      std::copy_n(src + static_cast<size_t>(y) * rgba->pitch, static_cast<size_t>(rgba->w) * 4,
                  &packed[static_cast<size_t>(y) * rgba->w * 4]);
    }
    SDL_UnlockSurface(rgba);
    texture = FromRgba(rgba->w, rgba->h, packed.data(), mipmaps);
  }
  SDL_FreeSurface(rgba);
  return texture;
}

}  // namespace platform
