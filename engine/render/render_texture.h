#pragma once
// An offscreen picture that code writes into (video frames) and that images and
// materials can show. The pixels live here, on the CPU side; the renderer uploads them
// again whenever the version changes.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/color.h"

namespace engine {

class RenderTexture {
 public:
  RenderTexture(int width, int height);

  int Width() const { return width; }
  int Height() const { return height; }
  // RGBA, 8 bits per channel, rows from the top.
  const std::vector<uint8_t>& Pixels() const { return pixels; }

  // Fills every pixel with the colour.
  void Clear(const Color& color);
  // Replaces the picture (and its size) with rows of RGBA pixels from the top.
  void SetPixels(int newWidth, int newHeight, const uint8_t* rgba);
  // Same, taking over the buffer (newWidth x newHeight x 4 bytes) without a copy.
  void SetPixels(int newWidth, int newHeight, std::vector<uint8_t>&& rgba);
  Color GetPixel(int x, int y) const;

  // Unique per texture, for the renderer's caches.
  uint64_t Id() const { return id; }
  // Goes up with every change of the pixels.
  uint64_t Version() const { return version; }

 private:
  int width;
  int height;
  std::vector<uint8_t> pixels;
  uint64_t id;
  uint64_t version = 1;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace engine
