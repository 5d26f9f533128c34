// tallo_sheet [out.png]: a contact sheet of every Tallo in every shape of the shape data,
// drawn by the game's OpenGL renderer, one labelled cell per shape ("7 · 2 square": Tallo
// 7, shape index 2, the shape's name). Each cell is a fresh world with the row scene's
// camera, light and ground and one Tallo built from the real prefab, half a second
// into its idle animation, the camera fitted to the Tallo's bounds. Writes
// docs/tallos.png of the source tree unless given a path. Needs a display; from the
// source tree, after a build:
//
//   ninja -C build/<name> tallo_sheet && xvfb-run -a build/<name>/tallo_sheet
//
// Build errors of a Tallo (missing props and the like) are printed as they happen.
// Exits 0 when the sheet is written, 1 when a cell could not be built or the file not
// written, 2 without a display or readable scene and shape data.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>

#include "character/tallo.h"
#include "character/tallo_data_parser.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/world.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "tools/support/offscreen.h"

namespace {

constexpr const char* SHAPES = "data/tallo_shapes.json";
constexpr const char* TALLO_PREFAB = "prefabs/tallo/tallo.json";
constexpr int CELL_WIDTH = 240;
constexpr int CELL_HEIGHT = 300;
constexpr int COLUMNS = 8;
constexpr int LABEL_HEIGHT = 30;
constexpr float LABEL_TEXT_SIZE = 20.0f;
constexpr float MIN_LABEL_TEXT_SIZE = 12.0f;
constexpr float LABEL_PADDING = 4.0f;
constexpr float FRAME_MARGIN = 1.12f;  // room around the Tallo's bounds
// Half a second: past the first blink (0.3 s to 0.38 s), so every face has its eyes open.
constexpr int SETTLE_FRAMES = 30;
constexpr uint64_t SEED = 7;

struct Cell {
  int talloNum = 0;
  int shapeIndex = 0;
  std::string name;
};

// Every Tallo and shape of the parsed data, with the shape names of the file.
std::vector<Cell> Cells(const Quillon::Tallo::TalloAllData& data, const nlohmann::json& file) {
  std::vector<Cell> cells;
  for (size_t t = 0; t < data.Tallos.size(); ++t) {
    const Quillon::Tallo::TalloData& tallo = data.Tallos[t];
    for (size_t s = 0; s < tallo.Shapes.size(); ++s) {
      Cell cell{static_cast<int>(t + 1), static_cast<int>(s), ""};
      const nlohmann::json* regular = nullptr;
      if (file.contains("Tallos") && t < file["Tallos"].size()) {
        regular = &file["Tallos"][t]["Regular"];
      }
      if (regular && regular->is_array() && s < regular->size() && (*regular)[s].is_object()) {
        cell.name = (*regular)[s].value("Name", "");
      }
      cells.push_back(cell);
    }
  }
  return cells;
}

// Backs the camera along its view until the bounds fit below the label band, centred.
void FitCamera(engine::Camera& camera, const engine::Bounds& bounds, glm::ivec2 size) {
  engine::Transform& t = camera.GetGameObject().GetTransform();
  const float tanHalf = std::tan(glm::radians(camera.FieldOfView) * 0.5f);
  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  const float band = static_cast<float>(LABEL_HEIGHT) / static_cast<float>(size.y);
  const glm::vec3 extents = bounds.Extents();
  const float distance =
      std::max(extents.y / ((1.0f - band) * tanHalf), extents.x / (tanHalf * aspect)) *
          FRAME_MARGIN +
      extents.z;
  // Raise the view by half the band so the Tallo sits in the middle of what is left.
  const glm::vec3 at = bounds.center + t.Up() * (band * distance * tanHalf);
  t.SetPosition(at - t.Forward() * distance);
}

void AddLabel(engine::RenderFrame& frame, platform::GlRenderer& renderer, const Cell& cell,
              glm::ivec2 size) {
  const float w = static_cast<float>(size.x);
  const float h = static_cast<float>(size.y);
  const engine::Rect band{0, h - LABEL_HEIGHT, w, static_cast<float>(LABEL_HEIGHT)};
  const engine::Color lineColor(0.4f, 0.4f, 0.45f);
  // Each Add may move the overlay list, so every item is filled in before the next.
  engine::OverlayQuad& back = frame.AddQuad({});
  back.rect = band;
  back.color = engine::Color(1, 1, 1, 0.8f);
  const std::string label = std::to_string(cell.talloNum) + " \xC2\xB7 " +
                            std::to_string(cell.shapeIndex) +
                            (cell.name.empty() ? "" : " " + cell.name);
  // Long shape names get a smaller type rather than being cut at the cell's side.
  float textSize = LABEL_TEXT_SIZE;
  while (textSize > MIN_LABEL_TEXT_SIZE &&
         renderer.MeasureText("", textSize, label).x > w - 2 * LABEL_PADDING) {
    textSize -= 1.0f;
  }
  engine::OverlayText& text = frame.AddText({});
  text.text = label;
  text.size = textSize;
  text.color = engine::Color(0.1f, 0.1f, 0.15f);
  text.rect = band;
  text.align = engine::TextAlign::Center;
  text.verticalAlign = engine::TextVerticalAlign::Middle;
  text.wrap = false;
  // Thin lines between the cells.
  engine::OverlayQuad& right = frame.AddQuad({});
  right.rect = {w - 1, 0, 1, h};
  right.color = lineColor;
  engine::OverlayQuad& bottom = frame.AddQuad({});
  bottom.rect = {0, 0, w, 1};
  bottom.color = lineColor;
}

// Builds and draws one cell; returns its pixels (RGBA rows from the bottom), or nothing
// when the Tallo could not be built.
std::vector<uint8_t> DrawCell(platform::GlRenderer& renderer, const nlohmann::json& stage,
                              const Cell& cell) {
  engine::Random::Seed(SEED);
  tools::StageServices services;
  engine::World world;
  services.Serve(world);
  nlohmann::json objects = stage;
  objects.push_back(
      {{"prefab", TALLO_PREFAB},
       {"name", "Tallo " + std::to_string(cell.talloNum)},
       {"overrides",
        {{"", {{"Tallo", {{"talloNum", cell.talloNum}, {"shapeIndex", cell.shapeIndex}}}}}}}});
  const std::string label =
      "sheet cell " + std::to_string(cell.talloNum) + "/" + std::to_string(cell.shapeIndex);
  const engine::LoadResult loaded =
      engine::SceneIO::LoadSceneJson(world, nlohmann::json{{"objects", objects}}, label);
  Quillon::Tallo::Tallo* tallo = world.FindObjectOfType<Quillon::Tallo::Tallo>();
  engine::Camera* camera = engine::Camera::Main(world);
  if (loaded.errors > 0 || !tallo || !camera) return {};
  tallo->Init(1.0f);
  if (!tallo->IsCreated()) return {};
  for (int i = 0; i < SETTLE_FRAMES; ++i) world.Step(1.0f / 60);

  const glm::ivec2 size = renderer.DrawableSize();
  FitCamera(*camera, Quillon::Tallo::Tallo::GetBounds(tallo->GetGameObject()), size);
  engine::RenderFrame frame = engine::BuildRenderFrame(world, size);
  AddLabel(frame, renderer, cell, size);
  renderer.Render(frame);
  return renderer.ReadPixels();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: tallo_sheet [out.png]\n");
    return 2;
  }
  const std::string out = argc == 2 ? argv[1] : std::string(TALLOS_SOURCE_DIR) + "/docs/tallos.png";
  engine::Log::AddSink(std::make_shared<engine::TerminalLogSink>());

  const std::optional<nlohmann::json> rowScene = tools::LoadRowScene("tallo_sheet");
  const auto shapesText = engine::Resources::LoadText(SHAPES);
  if (!rowScene || !shapesText) return 2;
  const nlohmann::json shapesFile = engine::ParseJson(*shapesText).value_or(nlohmann::json());
  const Quillon::Tallo::TalloAllData& data =
      Quillon::Tallo::TalloDataParser::LoadAndParseData(SHAPES);
  if (!data.IsValid) return 2;

  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> drawing;
  if (!tools::OpenDrawingWindow("tallo_sheet", {CELL_WIDTH, CELL_HEIGHT}, window, drawing)) {
    return 2;
  }
  platform::GlRenderer& renderer = *drawing;
  const glm::ivec2 cellSize = renderer.DrawableSize();

  const nlohmann::json stage = tools::StageObjects(*rowScene);
  const std::vector<Cell> cells = Cells(data, shapesFile);
  const int rows = (static_cast<int>(cells.size()) + COLUMNS - 1) / COLUMNS;
  const int width = cellSize.x * COLUMNS;
  const int height = cellSize.y * rows;
  std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 4, 255);
  int failed = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    std::vector<uint8_t> pixels = DrawCell(renderer, stage, cells[i]);
    if (pixels.size() != static_cast<size_t>(cellSize.x) * cellSize.y * 4) {
      std::fprintf(stderr, "tallo_sheet: Tallo %d shape %d could not be drawn\n", cells[i].talloNum,
                   cells[i].shapeIndex);
      ++failed;
      continue;
    }
    const int x0 = static_cast<int>(i % COLUMNS) * cellSize.x;
    const int y0 = static_cast<int>(i / COLUMNS) * cellSize.y;
    // The renderer's rows run from the bottom, the PNG's from the top.
    for (int y = 0; y < cellSize.y; ++y) {
      const uint8_t* from = &pixels[static_cast<size_t>(cellSize.y - 1 - y) * cellSize.x * 4];
      uint8_t* to = &sheet[(static_cast<size_t>(y0 + y) * width + x0) * 4];
      std::copy(from, from + static_cast<size_t>(cellSize.x) * 4, to);
    }
  }
  if (!tools::SavePng(sheet, width, height, out)) {
    std::fprintf(stderr, "tallo_sheet: cannot write %s: %s\n", out.c_str(), IMG_GetError());
    return 1;
  }
  std::printf("%s: %zu cells of %d Tallos, %dx%d\n", out.c_str(), cells.size(),
              static_cast<int>(data.Tallos.size()), width, height);
  return failed > 0 ? 1 : 0;
}
