#pragma once
// One unit cube of a Tallo: its colour from its cell, the ten-frame edges, the dice or
// paint overlay of a few Tallos, and the glow that counting switches on and off.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "character/tallo_shape_data.h"
#include "engine/color.h"
#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/render/material.h"

namespace engine {
class Renderer;
class SpriteRenderer;
}  // namespace engine

namespace Quillon::Tallo {

class CubeTenEdges;

// Where in its shape's grid a cube came from.
class BlockCubeData {
 public:
  void Init(int32_t row, int32_t col, int32_t totalRows, int32_t totalCols, glm::vec3 pos);

  int32_t Row() const { return row; }
  int32_t Col() const { return col; }
  int32_t TotalRows() const { return totalRows; }
  int32_t TotalCols() const { return totalCols; }
  const glm::vec3& Position() const { return position; }

 private:
  int32_t row = 0;
  int32_t col = 0;
  int32_t totalRows = 0;
  int32_t totalCols = 0;
  glm::vec3 position{0.0f};
};

class TalloCube : public engine::Component {
 public:
  // Called once, right after the cube template is cloned. `shapeData` is the Tallo's
  // current shape; `row` and `col` the cube's cell in it.
  void Init(int32_t talloNum, const std::string& rawCellValue, const std::string& blockCellValue,
            int32_t cubeIndex, const TalloShapeData& shapeData, int32_t row, int32_t col,
            const std::vector<engine::AssetRef>& diceTextures,
            const std::vector<engine::AssetRef>& paintTextures);

  // Gives the cube a fresh material of its own in the colour of the index. Only
  // `colorIndex` and `nineRow` matter.
  void SetColor(int32_t colorIndex, int32_t cubeIndex, int32_t nineRow,
                const std::string& cellValue);
  // Lights the cube; the look is the same whatever the arguments.
  void Glow(int32_t count, int32_t talloNum, bool isRainbow);
  // Back to the body colour with the glow hidden.
  void ResetGlow();

  const BlockCubeData& Data() const { return data; }
  void SetData(const BlockCubeData& value) { data = value; }
  // The raw cell text, marker character included.
  const std::string& CellValue() const { return cellValue; }
  int32_t CubeIndex() const { return cubeIndex; }
  int32_t TalloNum() const { return talloNum; }

  void State(engine::FieldIO& io) override;

 private:
  void FindCubeSpriteOverlay();
  void FindCubeFrameEdges();
  void FindGlow();
  void SetOverlayTexture(int32_t id, const std::vector<engine::AssetRef>& textures, float alpha);
  void SetFrameEdges(bool visible, const std::string& cellValue, const TalloShapeData& shapeData,
                     int32_t row, int32_t col, const engine::Color& color, int32_t tenIndex);

  BlockCubeData data;
  std::string cellValue;
  std::string blockCellValue;
  engine::Ref<engine::Renderer> rendererer;
  engine::MaterialPtr ownMaterial;
  engine::Ref<engine::SpriteRenderer> spriteOverlayRenderer;
  engine::Ref<CubeTenEdges> cubeTenEdges;
  engine::Ref<engine::Transform> cubeGlow;
  int32_t talloNum = 0;
  int32_t cubeIndex = 0;
  int32_t cubeColorIndex = 0;
  int32_t cubeNineRow = 0;
  engine::Color highlightColor;
};

}  // namespace Quillon::Tallo
