/*
 * Reads a Tallo's shape grid and part offsets from JSON and checks each value before using it.
 * ReadShapeJson handles the grid first, builds the shape from it and then fills in the offsets
 * through ReadPair. Problems in the data come back as a text that names the place, and an empty
 * text means success. FindMember and ReadInt32 are small checked readers that other code can use
 * as well.
 */
#include "character/shape_json.h"

#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

namespace Quillon::Tallo {

using nlohmann::json;

namespace {

bool ReadPair(const json& offsets, const char* key, glm::vec2& out) {
  const json* pair = FindMember(offsets, key);
  if (!pair || !pair->is_array() || pair->size() != 2) return false;
  // Checked first because get throws on a value of the wrong type; out stays untouched on failure.
  if (!(*pair)[0].is_number() || !(*pair)[1].is_number()) return false;
  out = {(*pair)[0].get<float>(), (*pair)[1].get<float>()};
  return true;
}

}  // namespace

// The pointer leads into value itself, so it is good only while value exists unchanged.
const json* FindMember(const json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

bool ReadInt32(const json& value, int32_t& out) {
  // The unsigned case must come first, because the library counts unsigned values as integers too.
  // 3000000000 is refused here, -1 goes on to the signed branch, and 3.0 is a float and fails
  // both.
  if (value.is_number_unsigned()) {
    auto v = value.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  if (value.is_number_integer()) {
    auto v = value.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    out = static_cast<int32_t>(v);
    return true;
  }
  return false;
}

// Use out only when the returned text is empty: a grid error leaves it unchanged, but an offset
// error comes after the shape has been stored.
std::string ReadShapeJson(const json& element, int32_t talloNum, TalloShapeData& out) {
  const json* grid = FindMember(element, "Shape");
  if (!grid || !grid->is_array()) return "\"Shape\" is missing or not an array";
  if (grid->empty()) return "\"Shape\" has no rows";
  const size_t side = MAX_SHAPE_SIDE;
  if (grid->size() > side) {
    return "\"Shape\" has " + std::to_string(grid->size()) + " rows, at most " +
           std::to_string(side);
  }
  std::vector<std::vector<std::string>> rows;
  rows.reserve(grid->size());
  size_t cols = 0;
  for (size_t r = 0; r < grid->size(); ++r) {
    const json& row = (*grid)[r];
    if (!row.is_array()) return "row " + std::to_string(r) + " is not an array";
    // Row 0 sets the width for all rows. With rows of 3, 4 and 2 cells, the fourth cell of row 1
    // is ignored and row 2 is refused.
    if (r == 0) {
      cols = row.size();
      if (cols == 0) return "row 0 has no cells";
      if (cols > side) {
        return "row 0 has " + std::to_string(cols) + " cells, at most " + std::to_string(side);
      }
    } else if (row.size() < cols) {
      return "row " + std::to_string(r) + " holds " + std::to_string(row.size()) +
             " cells, fewer than Cols=" + std::to_string(cols);
    }
    // Cells beyond Cols are not read, whatever they hold.
    std::vector<std::string> cells;
    cells.reserve(cols);
    for (size_t c = 0; c < cols; ++c) {
      if (!row[c].is_string()) {
        return "cell at row " + std::to_string(r) + ", column " + std::to_string(c) +
               " is not a string";
      }
      cells.push_back(row[c].get<std::string>());
    }
    rows.push_back(std::move(cells));
  }
  // This replaces the whole of out, so it has to come before the offsets are written into it.
  out = TalloShapeData::FromRows(talloNum, rows);

  const json* offsets = FindMember(element, "Offsets");
  if (!offsets || !offsets->is_object()) return "\"Offsets\" is missing or not an object";
  struct Slot {
    const char* key;
    glm::vec2* value;
  };
  // Each entry ties a JSON key to the field it fills, so one loop can read all the offsets and
  // name the one that fails.
  const Slot slots[] = {{"Face", &out.OffsetFace},      {"Arm_L", &out.OffsetArmLeft},
                        {"Arm_R", &out.OffsetArmRight}, {"Leg_L", &out.OffsetLegLeft},
                        {"Leg_R", &out.OffsetLegRight}, {"Pip", &out.OffsetPipsy}};
  for (const Slot& slot : slots) {
    if (!ReadPair(*offsets, slot.key, *slot.value)) {
      return std::string("offset \"") + slot.key + "\" is missing or not two numbers";
    }
  }
  return {};
}

}  // namespace Quillon::Tallo
