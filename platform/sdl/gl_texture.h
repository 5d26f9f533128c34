#pragma once
// An OpenGL texture owned by this object, and the upload of SDL surfaces into one.
// Textures hold premultiplied alpha (the renderer blends with ONE, ONE_MINUS_SRC_ALPHA),
// with the picture's top row first.

#include <SDL.h>

#include <cstdint>
#include <glm/vec2.hpp>

#include "platform/sdl/gl.h"

namespace platform {

class GlTexture {
 public:
  GlTexture() = default;
  ~GlTexture();
  GlTexture(GlTexture&& other) noexcept;
  GlTexture& operator=(GlTexture&& other) noexcept;
  GlTexture(const GlTexture&) = delete;
  GlTexture& operator=(const GlTexture&) = delete;

  // Rows of RGBA pixels from the top; premultiplies them.
  static GlTexture FromRgba(int width, int height, const uint8_t* rgba, bool mipmaps);
  // Any SDL surface; null or a failed conversion gives an empty texture.
  static GlTexture FromSurface(SDL_Surface* surface, bool mipmaps);
  // Replaces the pixels (same size keeps the texture, another size makes a new one).
  void Update(int width, int height, const uint8_t* rgba);

  bool IsValid() const { return id != 0; }
  GLuint Id() const { return id; }
  glm::ivec2 Size() const { return size; }

 private:
  GLuint id = 0;
  glm::ivec2 size{0};
  bool mipmapped = false;
};

}  // namespace platform
