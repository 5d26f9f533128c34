#pragma once
// The textures the renderer draws with: PNG pictures (read once), SVG pictures
// (rasterised at the size they are drawn, one texture per power-of-two size step) and
// render textures (uploaded again when their pixels change). Textures that have not been
// drawn for a while are released (a picture that pulses across a size step keeps both).
// A picture that cannot be read logs one line and draws as plain white.
//
// An SVG picture at its size step is drawn at half to all of its size, so it needs no
// smaller levels; those drawn at any size (on meshes, and other pictures) get mipmaps.

#include <SDL.h>

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/render/render_frame.h"
#include "platform/sdl/gl_texture.h"

namespace platform {

// The square size an SVG picture drawn `pixels` wide (its longer side) is rasterised at:
// the next power of two, from 16 to 2048, or the one below when that is at most a
// sixteenth smaller than `pixels`.
int SvgSizeStep(float pixels);

// Reads a picture file (PNG or SVG) into a surface; SVG at `longSide` pixels for its
// longer side (0: its own size). Null with SDL's reason in `error` on failure.
SDL_Surface* LoadPicture(const std::string& fullPath, int longSide, std::string& error);

class GlTextureCache {
 public:
  GlTextureCache();

  // The texture for `ref` drawn at about `drawnPixels` (longer side) on screen, or at any
  // size below that when `anySmaller` (a mesh's texture).
  const GlTexture& Get(const engine::TextureRef& ref, float drawnPixels, bool anySmaller = false);
  const GlTexture& White() const { return white; }
  // Counts frames and releases what has not been used for a few seconds.
  void EndFrame();
  size_t Count() const { return textures.size(); }

 private:
  struct Entry {
    GlTexture texture;
    uint64_t lastUsed = 0;
    uint64_t version = 0;  // of a render texture
  };
  const GlTexture& Picture(const std::string& path, float drawnPixels, bool anySmaller);
  bool Superseded(const Entry& entry,
                  const std::unordered_map<std::string, uint64_t>& newest) const;
  const GlTexture& Target(const engine::RenderTexture& target);

  GlTexture white;
  std::unordered_map<std::string, Entry> textures;
  std::unordered_set<std::string> failed;
  uint64_t frame = 0;
};

}  // namespace platform
