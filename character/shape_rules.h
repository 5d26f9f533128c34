#pragma once
// The rules that the shape data must keep, beyond being readable: the cell formats that
// the cube, limbs and attachments read, the layout of badge, arms and legs, and what
// each Tallo's shapes must show (cube count, colours, face, buttons, hat). Used by the
// check_shapes tool and the tests; the game itself trusts its data.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "character/tallo_shape_data.h"

namespace Quillon::Tallo {

// One broken rule. Tallo is the number the entry is used as (its position + 1), 0 when
// the whole file is meant; Shape, Row and Col are 0-based indices, -1 when not about
// one shape, row or column. Row 0 is the top row.
struct ShapeViolation {
  int32_t Tallo = 0;
  int32_t Shape = -1;
  int32_t Row = -1;
  int32_t Col = -1;
  std::string Message;
};

// "Tallo 3, shape 1, row 2, column 4: ..." with the parts that apply.
std::string Describe(const ShapeViolation& violation);

// The text of an empty cell in our data.
inline constexpr std::string_view SHAPE_FILLER = "...";
// The per-number colour tables run to 20.
inline constexpr int32_t SHAPE_MAX_TALLOS = MAX_TALLOS;

// The rules of one shape of Tallo `talloNum`.
std::vector<ShapeViolation> CheckShape(int32_t talloNum, int32_t shapeIndex,
                                       const TalloShapeData& shape);

// The rules of one entry: its shapes one by one and as a set (how many, no two alike,
// the shapes a number must have).
std::vector<ShapeViolation> CheckTallo(int32_t talloNum, const TalloData& entry);

// A whole file's text: readable as the game reads it, entries in number order, then
// every entry.
std::vector<ShapeViolation> CheckShapeFile(const std::string& jsonText);

}  // namespace Quillon::Tallo
