#pragma once
// What the drawing tools (the Tallo sheet, the icons, the reward videos) share: the row
// scene they stage Tallos from, a fixed-size window with the game's renderer, and PNG
// output.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_manager.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"

namespace tools {

constexpr const char* ROW_SCENE = "scenes/row.json";

// The services a staged Tallo asks for: an audio manager without a device (the tools
// draw, they make no sound). Made before the world it serves, so it outlives it.
class StageServices {
 public:
  StageServices() {
    services.Provide(audio);
    services.MakeRunCurrent();
  }
  void Serve(engine::World& world) { world.SetServices(services); }

 private:
  engine::AudioManager audio;
  engine::Services services;
};

// The row scene's file, or nothing (with a line naming the tool) when it has no objects.
inline std::optional<nlohmann::json> LoadRowScene(const char* tool) {
  const auto text = engine::Resources::LoadText(ROW_SCENE);
  if (!text) return std::nullopt;
  std::optional<nlohmann::json> scene = engine::ParseJson(*text);
  if (!scene || !scene->is_object() || !scene->contains("objects")) {
    std::fprintf(stderr, "%s: %s has no objects\n", tool, ROW_SCENE);
    return std::nullopt;
  }
  return scene;
}

// An object's name in a scene file ("" when it has none or it is not text).
inline std::string ObjectName(const nlohmann::json& object) {
  const auto it = object.find("name");
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The row scene's objects other than the row itself: camera, light, ground.
inline nlohmann::json StageObjects(const nlohmann::json& rowScene) {
  nlohmann::json stage = nlohmann::json::array();
  for (const auto& object : rowScene["objects"]) {
    const std::string name = ObjectName(object);
    if (name == "Row" || name == "Tallo Row") continue;
    stage.push_back(object);
  }
  return stage;
}

// A window of exactly `size` drawing pixels with the game's renderer on it; false (with a
// line naming the tool) when there is no display or the screen cannot hold it.
inline bool OpenDrawingWindow(const char* tool, glm::ivec2 size,
                              std::unique_ptr<platform::SdlWindow>& window,
                              std::unique_ptr<platform::GlRenderer>& renderer) {
  platform::WindowOptions options;
  options.title = tool;
  options.size = size;
  options.vsync = false;
  options.resizable = false;
  window = std::make_unique<platform::SdlWindow>(options);
  if (!window->IsOpen()) {
    std::fprintf(stderr, "%s: no window (run it under xvfb-run -a)\n", tool);
    return false;
  }
  renderer = std::make_unique<platform::GlRenderer>(*window);
  if (!renderer->IsReady() || renderer->DrawableSize() != size) {
    std::fprintf(stderr, "%s: no %dx%d drawing area (is the screen big enough?)\n", tool, size.x,
                 size.y);
    return false;
  }
  return true;
}

// Writes 8-bit RGBA rows, top row first.
inline bool SavePng(std::vector<uint8_t>& rgba, int width, int height, const std::string& path) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32,
                                                            width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return saved;
}

}  // namespace tools
