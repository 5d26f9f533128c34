/*
 * Tells the cells of a shape grid apart by their text, and stores and reads that grid.
 * ClassifyCell tries the exact markers before the number test of IsCubeCell, and what neither
 * accepts counts as empty. FromRows lays the drawn rows out column by column and Cell finds them
 * with the same index formula, so the two must change together.
 */
#include "character/tallo_shape_data.h"

#include <charconv>

namespace Quillon::Tallo {

bool IsCubeCell(std::string_view cell) {
  if (cell.size() < 2) return false;
  // The first character may be anything: "F07" reads as 7 and is a cube, "F0" and "F-1" are not.
  std::string_view number = cell.substr(1);
  for (char ch : number) {
    if (ch < '0' || ch > '9') return false;
  }
  // Digits only, so from_chars fails only when the value does not fit: not a cube,
  // just as a number too large to read is not one.
  int32_t value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  return error == std::errc() && end == number.data() + number.size() && value > 0;
}

CellForm ClassifyCell(std::string_view cell) {
  if (cell == MARKER_ARM_LEFT) return CellForm::ArmLeft;
  if (cell == MARKER_ARM_RIGHT) return CellForm::ArmRight;
  if (cell == MARKER_LEG_LEFT) return CellForm::LegLeft;
  if (cell == MARKER_LEG_RIGHT) return CellForm::LegRight;
  if (cell == MARKER_LEGS_JOINED) return CellForm::LegsJoined;
  if (cell == MARKER_BADGE) return CellForm::Badge;
  if (IsCubeCell(cell)) return CellForm::Cube;
  return CellForm::Empty;
}

const std::string& TalloShapeData::Cell(int c, int r) const {
  // Static, because the returned reference has to outlive the call.
  static const std::string NO_CELL;
  if (c < 0 || r < 0 || c >= Cols || r >= Rows) return NO_CELL;
  // With 4 rows, column 2 of row 1 is element 2 * 4 + 1 = 9.
  size_t index = static_cast<size_t>(c) * static_cast<size_t>(Rows) + static_cast<size_t>(r);
  // The fields are public, so Shape can hold fewer cells than Cols x Rows promises.
  return index < Shape.size() ? Shape[index] : NO_CELL;
}

TalloShapeData TalloShapeData::FromRows(int32_t talloNum,
                                        const std::vector<std::vector<std::string>>& rows) {
  TalloShapeData shape;
  shape.TalloNum = talloNum;
  shape.Rows = static_cast<int32_t>(rows.size());
  shape.Cols = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
  shape.Shape.resize(static_cast<size_t>(shape.Cols) * static_cast<size_t>(shape.Rows));
  for (int32_t r = 0; r < shape.Rows; ++r) {
    const auto& row = rows[static_cast<size_t>(r)];
    for (int32_t c = 0; c < shape.Cols && c < static_cast<int32_t>(row.size()); ++c) {
      shape.Shape[static_cast<size_t>(c) * static_cast<size_t>(shape.Rows) +
                  static_cast<size_t>(r)] = row[static_cast<size_t>(c)];
    }
  }
  return shape;
}

}  // namespace Quillon::Tallo
