/*
 * Finds or makes the texture for a reference: a render texture by its id, a picture by its path
 * and, for SVG, its size step. Get picks the route, and Picture or Target looks in the shared map
 * first and loads or uploads only when needed. Each use stamps the entry with the current frame
 * number, which EndFrame advances and compares when it sweeps out old entries. A returned
 * reference to a map entry holds until a sweep releases that entry, so it should not be kept
 * across frames.
 */
#include "platform/sdl/gl_texture_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>

#include "engine/log.h"
#include "engine/render/sprite.h"
#include "engine/resources.h"

namespace platform {

namespace {

constexpr uint64_t KEEP_FRAMES = 600;  // about ten seconds at 60 frames a second
constexpr uint64_t SWEEP_EVERY = 120;

bool IsSvg(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".svg";
}

}  // namespace

int SvgSizeStep(float pixels) {
  // A picture drawn a sixteenth larger than a step is stretched from it: the difference
  // does not show, and the next step would take four times the memory.
  const float needed = pixels / (1.0f + 1.0f / 16.0f);
  // At 68 pixels `needed` is 64 and the step stays 64; at 69 it is about 64.9 and the step becomes
  // 128.
  int step = 16;
  while (static_cast<float>(step) < needed && step < 2048) step *= 2;
  return step;
}

SDL_Surface* LoadPicture(const std::string& fullPath, int longSide, std::string& error) {
  SDL_Surface* surface = nullptr;
  if (IsSvg(fullPath) && longSide > 0) {
    SDL_RWops* file = SDL_RWFromFile(fullPath.c_str(), "rb");
    if (file) {
      // Keep the picture's shape: give only its longer side, SDL_image derives the other.
      glm::vec2 size(0.0f);
      std::string text;
      Sint64 length = SDL_RWsize(file);
      if (length > 0) {
        text.resize(static_cast<size_t>(length));
        SDL_RWread(file, text.data(), 1, text.size());
        // Back to the start, since the SVG loader reads from the current position.
        SDL_RWseek(file, 0, RW_SEEK_SET);
      }
      // Without a readable size the picture counts as wide, so `longSide` becomes its width.
      bool wide = !engine::ReadSvgSize(text, size) || size.x >= size.y;
      surface = IMG_LoadSizedSVG_RW(file, wide ? longSide : 0, wide ? 0 : longSide);
      SDL_RWclose(file);
    }
  } else {
    surface = IMG_Load(fullPath.c_str());
  }
  if (!surface) error = SDL_GetError();
  return surface;
}

GlTextureCache::GlTextureCache() {
  const uint8_t pixel[4] = {255, 255, 255, 255};
  white = GlTexture::FromRgba(1, 1, pixel, false);
}

const GlTexture& GlTextureCache::Get(const engine::TextureRef& ref, float drawnPixels,
                                     bool anySmaller) {
  if (ref.renderTexture) return Target(*ref.renderTexture);
  if (ref.path.empty()) return white;
  return Picture(ref.path, drawnPixels, anySmaller);
}

const GlTexture& GlTextureCache::Picture(const std::string& path, float drawnPixels,
                                         bool anySmaller) {
  bool svg = IsSvg(path);
  int step = svg ? SvgSizeStep(drawnPixels) : 0;
  bool mipmaps = !svg || anySmaller;
  // An SVG has one entry per step, and separate ones with and without mipmaps: "a.svg" at step 64
  // is kept as "a.svg#64" or "a.svg#64m".
  std::string key = svg ? path + "#" + std::to_string(step) + (mipmaps ? "m" : "") : path;
  if (auto it = textures.find(key); it != textures.end()) {
    it->second.lastUsed = frame;
    return it->second.texture;
  }
  // Failures are kept by path, not by key, so one failed size stops further attempts at the other
  // sizes too.
  if (failed.contains(path)) return white;
  std::string error = "no such file";
  SDL_Surface* surface = nullptr;
  if (engine::Resources::Exists(path)) {
    surface = LoadPicture(engine::Resources::FullPath(path).string(), step, error);
  }
  // A null surface gives an empty texture, so a missing file and a failed decode both end in the
  // error branch below.
  GlTexture texture = GlTexture::FromSurface(surface, mipmaps);
  if (surface) SDL_FreeSurface(surface);
  if (!texture.IsValid()) {
    engine::Log::Error("[Render] cannot load picture \"" + path + "\": " + error);
    failed.insert(path);
    return white;
  }
  Entry& entry = textures[key];
  entry.texture = std::move(texture);
  entry.lastUsed = frame;
  return entry.texture;
}

const GlTexture& GlTextureCache::Target(const engine::RenderTexture& target) {
  std::string key = "#target" + std::to_string(target.Id());
  Entry& entry = textures[key];
  entry.lastUsed = frame;
  // A new entry is uploaded whole; after that the pixels are sent again only when the target's
  // version differs from the one stored here.
  if (!entry.texture.IsValid()) {
    entry.texture =
        GlTexture::FromRgba(target.Width(), target.Height(), target.Pixels().data(), false);
    entry.version = target.Version();
  } else if (entry.version != target.Version()) {
    entry.texture.Update(target.Width(), target.Height(), target.Pixels().data());
    entry.version = target.Version();
  }
  return entry.texture;
}

void GlTextureCache::EndFrame() {
  ++frame;
  if (frame % SWEEP_EVERY != 0) return;
  // Ages are checked only every SWEEP_EVERY frames, so an entry goes 601 to 720 frames after its
  // last use. `white` lives outside the map and is not swept.
  std::erase_if(textures,
                [&](const auto& item) { return frame - item.second.lastUsed > KEEP_FRAMES; });
}

}  // namespace platform
