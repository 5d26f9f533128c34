/*
 * Turns one cell of a shape grid into a coloured cube, with an optional edge frame, sprite overlay
 * and glow. Init comes first: it finds the child parts, hides them, reads the colour code from the
 * cell text and then switches on what the number calls for. In that text, character 1 is the tens
 * digit, character 2 the units digit and character 3 a row digit used by nines. The colour index
 * and nine row are kept, so a glow can later be undone by colouring the cube again. A missing part
 * is logged when it is looked up, and later steps that need it do nothing.
 */
#include "character/tallo_cube.h"

#include <array>
#include <optional>

#include "character/cube_ten_edges.h"
#include "character/tallo_globals.h"
#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace Quillon::Tallo {

namespace {
const engine::RegisterComponent<TalloCube> REGISTER{"TalloCube", "Quillon.Tallo.TalloCube"};

constexpr const char* OVERLAY_NAME = "Sprite - Six Dots";
constexpr const char* GLOW_NAME = "Glow";
// Dice dots are drawn partly transparent over the cube's colour, while paint uses full alpha.
constexpr float DICE_ALPHA = 0.4f;
constexpr float PAINT_ALPHA = 1.0f;
// Seventeen paints the cubes of its ten with these creation indices, one sprite each.
constexpr std::array<int32_t, 7> SEVENTEEN_PAINTED_CUBES{1, 2, 4, 5, 6, 8, 9};

// The decimal digit at `index` of `text`, if there is one.
std::optional<int> DigitAt(const std::string& text, size_t index) {
  // The length test comes first, so text that is too short gives no digit instead of a read past
  // its end.
  if (index >= text.size() || text[index] < '0' || text[index] > '9') return std::nullopt;
  return text[index] - '0';
}

// A neighbour's tens digit, 0 when it has none: cells of a ten or a twenty have 1 or 2.
int TensOf(const std::string& cell) {
  return DigitAt(cell, 1).value_or(0);
}
}  // namespace

void BlockCubeData::Init(int32_t rowValue, int32_t colValue, int32_t totalRowsValue,
                         int32_t totalColsValue, glm::vec3 pos) {
  row = rowValue;
  col = colValue;
  totalRows = totalRowsValue;
  totalCols = totalColsValue;
  position = pos;
}

// Can be run again on the same cube: the colour index, nine row and cell data are reset before
// use, and the Find steps hide the overlay, frame and glow again.
void TalloCube::Init(int32_t talloNumValue, const std::string& rawCellValue,
                     const std::string& blockCellValueText, int32_t cubeIndexValue,
                     const TalloShapeData& shapeData, int32_t row, int32_t col,
                     const std::vector<engine::AssetRef>& diceTextures,
                     const std::vector<engine::AssetRef>& paintTextures) {
  talloNum = talloNumValue;
  cubeIndex = cubeIndexValue;
  cellValue = rawCellValue;
  blockCellValue = blockCellValueText;
  rendererer = GetGameObject().GetComponent<engine::Renderer>();
  if (!rendererer) {
    engine::Log::Error("[TalloCube] Init: the cube has no renderer to colour. Gameobject=" +
                       GetGameObject().Name());
  }

  // These lookups must come before the frame and overlay steps below. They fill the references
  // those steps use, and they switch the parts off, so running them later would hide a frame or
  // sprite that had just been shown.
  FindCubeSpriteOverlay();
  FindCubeFrameEdges();
  FindGlow();

  cubeColorIndex = 0;
  const std::optional<int> tensDigit = DigitAt(cellValue, 1);
  const std::optional<int> unitsDigit = DigitAt(cellValue, 2);
  const int tens = tensDigit.value_or(0);
  // With tens and units at characters 1 and 2, "007" gives index 7, "010" gives 10 and "020" gives
  // 20. A code with both digits set, such as "013", names no colour, so it is logged and the index
  // stays 0.
  if (!tensDigit || !unitsDigit) {
    // Outside the cell format: no colour code to read, so the cube ends up black.
    engine::Log::Error("[TalloCube] Cell Value '" + cellValue +
                       "' has no two-digit colour code. Tallo=" + std::to_string(talloNum));
  } else if (const int units = *unitsDigit; units != 0 && tens == 0) {
    cubeColorIndex = units;
  } else if (units == 0 && tens == 1) {
    cubeColorIndex = 10;
  } else if (units == 0 && tens == 2) {
    cubeColorIndex = 20;
  } else if (units != 0) {
    engine::Log::Error("[TalloCube] color not set because it could not find a value.");
  } else if (tens == 0) {
    engine::Log::Error("[TalloCube] Cell Value is 00. It sould be a number. Tallo=" +
                       std::to_string(talloNum));
  }

  // For a nine, "0093" gives row 3, and a missing fourth digit gives 0. Other colours keep 0
  // whatever follows their code.
  cubeNineRow = 0;
  if (cubeColorIndex == 9) cubeNineRow = DigitAt(cellValue, 3).value_or(0);

  SetColor(cubeColorIndex, 0, cubeNineRow, cellValue);

  // Frames mark whole tens, so only cells with a tens digit get one. In a Thirteen, a "010" cell
  // is framed and a "003" cell is not.
  if (talloNum >= 10 && tens >= 1) {
    if (tens == 2) {
      SetFrameEdges(true, cellValue, shapeData, row, col, TalloGlobals::GetColor(2, 1), 2);
    } else if (tens == 1) {
      SetFrameEdges(true, cellValue, shapeData, row, col, TalloGlobals::GetColor(1, 1), 1);
    }
    // Being inside the tens test, this never paints a units cube, even if its index is in the
    // list.
    if (talloNum == 17) {
      // The place in the list, not the cube index, picks the sprite: cube 4 is at place 2 and gets
      // paint sprite 2.
      for (size_t p = 0; p < SEVENTEEN_PAINTED_CUBES.size(); ++p) {
        if (SEVENTEEN_PAINTED_CUBES[p] == cubeIndex) {
          SetOverlayTexture(static_cast<int32_t>(p), paintTextures, PAINT_ALPHA);
          break;
        }
      }
    }
  }

  // Every cube of a Six shows the same first dice sprite.
  if (talloNum == 6) SetOverlayTexture(0, diceTextures, DICE_ALPHA);

  data = BlockCubeData();
  // The row and column stored here are the ones passed in by the caller; the position is left at
  // zero.
  data.Init(row, col, shapeData.Rows, shapeData.Cols, glm::vec3(0.0f));
}

void TalloCube::FindCubeSpriteOverlay() {
  engine::Transform* overlay = GetTransform().Find(OVERLAY_NAME);
  engine::SpriteRenderer* sprite =
      overlay ? overlay->GetGameObject().GetComponent<engine::SpriteRenderer>() : nullptr;
  // May be set to null, in which case SetOverlayTexture returns early. The child itself is still
  // hidden below if it exists.
  spriteOverlayRenderer = sprite;
  if (!sprite) {
    engine::Log::Error("[BlockCube3D] Could not find spriteRenderer." + GetGameObject().Name());
  }
  if (overlay) overlay->GetGameObject().SetActive(false);
}

void TalloCube::FindCubeFrameEdges() {
  cubeTenEdges = GetGameObject().GetComponentInChildren<CubeTenEdges>(true);
  if (!cubeTenEdges) {
    engine::Log::Error("[BlockCube3D] Could not find CubeTenEdges." + GetGameObject().Name());
    return;
  }
  // Stays hidden until SetFrameEdges shows it.
  cubeTenEdges->GetGameObject().SetActive(false);
}

void TalloCube::FindGlow() {
  cubeGlow = GetTransform().Find(GLOW_NAME);
  if (!cubeGlow) {
    engine::Log::Error(
        "[BlockCube3D] Could not find cubeGlow. Child should be named: 'Glow'. Gameobject=" +
        GetGameObject().Name());
    return;
  }
  // Every part on, the holder off: showing the holder later shows the whole glow.
  for (engine::Transform* part : cubeGlow->Children()) part->GetGameObject().SetActive(true);
  cubeGlow->GetGameObject().SetActive(false);
}

// Sets the body colour and also refreshes the highlight that Glow uses. Index 0 is logged but
// still applied. The highlight is updated even when there is no renderer to colour.
void TalloCube::SetColor(int32_t colorIndex, int32_t /*cubeIndex*/, int32_t nineRow,
                         const std::string& /*cellValue*/) {
  if (colorIndex == 0) {
    engine::Log::Error("[BlockCube3D] SetColour() colorIndex is 0. It needs to be at least 1.");
  }
  const engine::Color body = TalloGlobals::GetColor(colorIndex, nineRow);
  highlightColor = TalloGlobals::GetColorGlow(colorIndex, nineRow);
  engine::Renderer* renderer = rendererer.Get();
  if (!renderer) return;
  // The cube's own copy, made on the first call, so no colour change ever reaches
  // another cube; later calls (every glow reset) recolour that copy.
  if (ownMaterial && renderer->SharedMaterial() == ownMaterial) {
    ownMaterial->SetColor(body);
    return;
  }
  // Reached on the first call, and again if the renderer's material has since been replaced by
  // another; the new one is then cloned and takes over as the cube's own.
  const engine::MaterialPtr shared = renderer->SharedMaterial();
  ownMaterial = shared ? shared->Clone() : engine::Material::Default()->Clone();
  ownMaterial->SetColor(body);
  renderer->SetMaterial(ownMaterial);
}

// Changes only what is displayed. The stored colour index and nine row are untouched, which is
// what lets ResetGlow bring the body colour back, and repeated calls have no added effect.
void TalloCube::Glow(int32_t /*count*/, int32_t /*talloNum*/, bool /*isRainbow*/) {
  if (engine::Renderer* renderer = rendererer.Get()) {
    if (engine::MaterialPtr material = renderer->Material()) material->SetColor(highlightColor);
  }
  if (engine::Transform* glow = cubeGlow.Get()) glow->GetGameObject().SetActive(true);
}

// Recomputes the colour from the values Init stored, so it needs no memory of what was shown
// before the glow.
void TalloCube::ResetGlow() {
  SetColor(cubeColorIndex, 0, cubeNineRow, cellValue);
  if (engine::Transform* glow = cubeGlow.Get()) glow->GetGameObject().SetActive(false);
}

void TalloCube::SetOverlayTexture(int32_t id, const std::vector<engine::AssetRef>& textures,
                                  float alpha) {
  engine::SpriteRenderer* overlay = spriteOverlayRenderer.Get();
  if (!overlay) return;
  // An id past the end, or any id with an empty list, is logged and leaves the overlay as it was,
  // hidden after a fresh Init.
  if (id < 0 || static_cast<size_t>(id) >= textures.size()) {
    engine::Log::Error("[TalloCube] SetOverlayTexture: no sprite " + std::to_string(id) +
                       " among " + std::to_string(textures.size()) +
                       " overlay sprites. Tallo=" + std::to_string(talloNum));
    return;
  }
  overlay->SetSprite(textures[static_cast<size_t>(id)].path);
  // The colour is read back first so that only its alpha changes and the sprite's own tint is
  // kept.
  engine::Color color = overlay->GetColor();
  color.a = alpha;
  overlay->SetColor(color);
  overlay->GetGameObject().SetActive(true);
}

// Draws an edge only where the ten ends: at the grid's border or beside a cell with no tens digit.
// Neighbours inside the same ten share no line, so the cubes read as one framed block.
void TalloCube::SetFrameEdges(bool visible, const std::string& /*cellValue*/,
                              const TalloShapeData& shapeData, int32_t row, int32_t col,
                              const engine::Color& color, int32_t tenIndex) {
  CubeTenEdges* edges = cubeTenEdges.Get();
  if (!edges) return;
  edges->GetGameObject().SetActive(visible);
  // In a ten two columns wide, the cube at column 0 gets a left edge and, with "010" to its right,
  // no right edge. With tenIndex 2 both sides are always drawn, which frames each column
  // separately. The border tests come first so that Cell is not asked for a column outside the
  // grid.
  const bool isLeft = col == 0 || TensOf(shapeData.Cell(col - 1, row)) < 1 || tenIndex > 1;
  const bool isRight =
      col + 1 == shapeData.Cols || tenIndex > 1 || TensOf(shapeData.Cell(col + 1, row)) < 1;
  // Row 0 is the top of the grid, so up means row - 1. The tenIndex plays no part here: vertical
  // neighbours with a tens digit stay joined in a twenty too.
  const bool isUp = row == 0 || TensOf(shapeData.Cell(col, row - 1)) < 1;
  const bool isDown = row + 1 == shapeData.Rows || TensOf(shapeData.Cell(col, row + 1)) < 1;
  edges->ShowEdges(isUp, isDown, isLeft, isRight, color);
}

void TalloCube::State(engine::FieldIO& io) {
  io("cellValue", cellValue);
  io("talloNum", talloNum);
  io("cubeIndex", cubeIndex);
  io("cubeColorIndex", cubeColorIndex);
  io("cubeNineRow", cubeNineRow);
  io("highlightColor", highlightColor);
  // Row and column come from the cell data, which Init fills in its last step.
  io("row", data.Row());
  io("col", data.Col());
}

}  // namespace Quillon::Tallo
