/*
 * Turns rows of RGBA pixels into OpenGL textures with premultiplied alpha, and works out their
 * smaller levels on the CPU. FromSurface converts and packs an SDL surface, then hands it to
 * FromRgba, which creates the texture name and leaves the upload to Update; later changes of the
 * pixels go through Update as well. An upload leaves the texture bound to GL_TEXTURE_2D, replacing
 * what was bound there. Uploading, and destroying or overwriting a valid texture, need the OpenGL
 * context to be current.
 */
#include "platform/sdl/gl_texture.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// `pitch` is the length of a source row in bytes; the result has no padding between rows. Adding
// 127 before the division rounds to the nearest value: a channel of 200 at alpha 128 gives (25600
// + 127) / 255 = 100.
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

// The next smaller level of a premultiplied picture: each pixel the mean of (up to) four,
// at half the size rounded down, as OpenGL sizes its levels.
std::vector<uint8_t> HalfSize(const std::vector<uint8_t>& pixels, int width, int height) {
  const int w = std::max(1, width / 2);
  const int h = std::max(1, height / 2);
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  // The clamp matters when a side is already one pixel long: 2 * x + 1 is then 1 and falls back to
  // 0. On a longer odd side the last column or row is left out: width 5 gives w = 2, which reads
  // columns 0 to 3.
  auto at = [&](int x, int y, int c) {
    x = std::min(x, width - 1);
    y = std::min(y, height - 1);
    return unsigned{pixels[(static_cast<size_t>(y) * width + x) * 4 + c]};
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) {
        // Adding 2 rounds the mean to the nearest value, halves upwards: a sum of 6 gives 2.
        unsigned sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                       at(2 * x + 1, 2 * y + 1, c);
        out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  return out;
}

// Uploads every smaller level of the bound texture, down to one pixel. Made here rather
// than by glGenerateMipmap, which on a software rasteriser builds and keeps a drawing
// pipeline of its own just for this.
void UploadMipmaps(std::vector<uint8_t> pixels, int width, int height) {
  // A 5 x 3 picture gets level 1 at 2 x 1 and level 2 at 1 x 1. The chain must reach 1 x 1, or the
  // texture is incomplete for the mipmap filter.
  for (int level = 1; width > 1 || height > 1; ++level) {
    pixels = HalfSize(pixels, width, height);
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
  }
}

// OpenGL's default minifying filter expects mipmaps, so a texture with only level 0 must be given
// GL_LINEAR to be usable.
void SetSampling(bool mipmaps) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

GlTexture::~GlTexture() {
  if (id) glDeleteTextures(1, &id);
}

GlTexture::GlTexture(GlTexture&& other) noexcept
    : id(other.id), size(other.size), mipmapped(other.mipmapped) {
  // Leaves one owner of the name; otherwise both destructors would delete it.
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
  // Set before Update, which reads it to choose the filter and whether to make the smaller levels.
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
  // A new texture has size 0 x 0, so its first upload takes the other branch, which allocates the
  // storage and sets the sampling.
  if (size == glm::ivec2(width, height)) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    SetSampling(mipmapped);
    size = {width, height};
  }
  // The smaller levels are made again on each update, or the picture drawn small would still show
  // the old pixels.
  if (mipmapped) UploadMipmaps(std::move(pixels), width, height);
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
    // Copied row by row because the surface's pitch may be larger than its width times 4, while
    // FromRgba expects packed rows.
    for (int y = 0; y < rgba->h; ++y) {
      std::copy_n(src + static_cast<size_t>(y) * rgba->pitch, static_cast<size_t>(rgba->w) * 4,
                  &packed[static_cast<size_t>(y) * rgba->w * 4]);
    }
    SDL_UnlockSurface(rgba);
    texture = FromRgba(rgba->w, rgba->h, packed.data(), mipmaps);
  }
  // Frees the converted copy only; `surface` stays the caller's.
  SDL_FreeSurface(rgba);
  return texture;
}

}  // namespace platform
