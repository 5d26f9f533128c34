/*
 * Chooses a cell's outline sprite by testing which of its four neighbours are filled. Filled
 * answers for one neighbour and treats everything outside the grid as empty, so GetSprite needs no
 * special case for border cells. The cell itself is not tested.
 */
#include "character/ghost_sprite_helper.h"

#include "engine/component_registry.h"

namespace {
const engine::RegisterComponent<GhostSpriteHelper> REGISTER{"GhostSpriteHelper",
                                                            "GhostSpriteHelper"};

bool Filled(const std::vector<std::vector<bool>>& data, int32_t row, int32_t col, int32_t rows,
            int32_t cols) {
  if (row < 0 || row >= rows || col < 0 || col >= cols) return false;
  const auto r = static_cast<size_t>(row);
  const auto c = static_cast<size_t>(col);
  // The rows are checked against their real lengths too, since data may be smaller than rows and
  // cols say or have uneven rows.
  return r < data.size() && c < data[r].size() && data[r][c];
}
}  // namespace

engine::AssetRef GhostSpriteHelper::GetSprite(const std::vector<std::vector<bool>>& data,
                                              int32_t row, int32_t col, int32_t rows,
                                              int32_t cols) const {
  const bool t = Filled(data, row - 1, col, rows, cols);
  const bool b = Filled(data, row + 1, col, rows, cols);
  const bool r = Filled(data, row, col + 1, rows, cols);
  const bool l = Filled(data, row, col - 1, rows, cols);
  // Tested in this order; the first match wins.
  if (t && b && r && l) return squareNone;
  // The cases with no neighbour or just one come before the pairs. A cell with only a left
  // neighbour also has no top and no right one, so it would otherwise end as squareTR.
  if (!t && !b && !r && !l) return squareTBLR;
  if (l && !t && !b && !r) return squareTBR;
  if (r && !t && !b && !l) return squareTBL;
  if (b && !t && !r && !l) return squareTRL;
  if (t && !b && !r && !l) return squareBRL;
  // From here at least two neighbours exist, so two empty sides name the sprite fully. The top
  // left cell of a filled 2 by 2 grid lacks top and left and gets squareTL.
  if (!t && !r) return squareTR;
  if (!t && !l) return squareTL;
  if (!b && !r) return squareBR;
  if (!b && !l) return squareBL;
  if (!t && !b) return squareTB;
  if (!r && !l) return squareRL;
  // Exactly one side is empty by now, which leaves the right side for the final return.
  if (!t) return squareT;
  if (!l) return squareL;
  if (!b) return squareB;
  return squareR;
}

void GhostSpriteHelper::Fields(engine::FieldIO& io) {
  io("squareTBLR", squareTBLR);
  io("squareNone", squareNone);
  io("squareTBL", squareTBL);
  io("squareTBR", squareTBR);
  io("squareTRL", squareTRL);
  io("squareBRL", squareBRL);
  io("squareTR", squareTR);
  io("squareTL", squareTL);
  io("squareBR", squareBR);
  io("squareBL", squareBL);
  io("squareTB", squareTB);
  io("squareRL", squareRL);
  io("squareT", squareT);
  io("squareB", squareB);
  io("squareR", squareR);
  io("squareL", squareL);
  io("colorTargets", colorTargets);
}
