/*
 * Keeps a picture as a flat RGBA byte buffer whose length is width x height x 4. Each successful
 * write raises the version, which is how a renderer learns to upload again; a rejected write
 * changes neither picture nor version.
 */
#include "engine/render/render_texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
// Ids start at 1, and the atomic counter keeps them distinct when textures are made on several
// threads.
uint64_t NextTextureId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}
// Clamps, then rounds to nearest: 0.5 gives 127.5 and so 128.
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

RenderTexture::RenderTexture(int w, int h)
    : width(std::max(w, 1)),
      height(std::max(h, 1)),
      pixels(static_cast<size_t>(width) * height * 4, 0),
      id(NextTextureId()) {}

void RenderTexture::Clear(const Color& color) {
  const uint8_t rgba[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
  for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], rgba, 4);
  ++version;
}

void RenderTexture::SetPixels(int newWidth, int newHeight, const uint8_t* rgba) {
  if (newWidth <= 0 || newHeight <= 0 || !rgba) return;
  width = newWidth;
  height = newHeight;
  pixels.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
  ++version;
}

void RenderTexture::SetPixels(int newWidth, int newHeight, std::vector<uint8_t>&& rgba) {
  if (newWidth <= 0 || newHeight <= 0) return;
  // The length must match exactly, since GetPixel indexes by width and height alone.
  if (rgba.size() != static_cast<size_t>(newWidth) * newHeight * 4) return;
  width = newWidth;
  height = newHeight;
  pixels = std::move(rgba);
  ++version;
}

Color RenderTexture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  // In a picture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return Color::Bytes(p[0], p[1], p[2], p[3]);
}

}  // namespace engine
