#pragma once
// Picks the outline sprite of a grid cell from its four neighbours: the sprite is named
// after the sides that have no neighbour, so that joined cells draw one outline.

#include <cstdint>
#include <vector>

#include "engine/fields.h"
#include "engine/object.h"

class GhostSpriteHelper : public engine::Component {
 public:
  // `data` is indexed [row][column]; row 0 is the top. A cell outside the grid (or
  // outside `data`) is no neighbour. Returns an empty reference when the sprite is unset.
  engine::AssetRef GetSprite(const std::vector<std::vector<bool>>& data, int32_t row, int32_t col,
                             int32_t rows, int32_t cols) const;

  void Fields(engine::FieldIO& io) override;

 private:
  // Set in the scene.
  engine::AssetRef squareTBLR;
  engine::AssetRef squareNone;
  engine::AssetRef squareTBL;
  engine::AssetRef squareTBR;
  engine::AssetRef squareTRL;
  engine::AssetRef squareBRL;
  engine::AssetRef squareTR;
  engine::AssetRef squareTL;
  engine::AssetRef squareBR;
  engine::AssetRef squareBL;
  engine::AssetRef squareTB;
  engine::AssetRef squareRL;
  engine::AssetRef squareT;
  engine::AssetRef squareB;
  engine::AssetRef squareR;
  engine::AssetRef squareL;
  bool colorTargets = false;
};
