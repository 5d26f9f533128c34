/*
 * Checks shape grids against layout and colour rules and collects each broken rule as a
 * ShapeViolation instead of stopping at the first. CheckShapeFile parses the text, reads the
 * shapes of each entry and passes the readable ones to CheckEntryShapes, which CheckTallo also
 * calls for data that is already loaded. That function applies the rules about the set of shapes,
 * then runs CheckShape on each. CheckShape builds a ShapeChecker, whose first scan gathers the
 * cubes in counting order for the later checks to share.
 */
#include "character/shape_rules.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <set>

#include <nlohmann/json.hpp>

#include "character/shape_json.h"
#include "engine/resources.h"

namespace Quillon::Tallo {

namespace {

// A cube's place in the grid. Text points at the cell inside the checked shape, so the shape must
// outlive this record and keep its cells unchanged.
struct CubeAt {
  int32_t Col = 0;
  int32_t Row = 0;
  const std::string* Text = nullptr;
};

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Pads to two digits as the cells write it: 7 becomes "07", 20 stays "20".
std::string Code(int32_t code) {
  return (code < 10 ? "0" : "") + std::to_string(code);
}

// The colour code a cube of Tallo `talloNum` must carry at position `index` of the
// counting order, or 0 when no rule applies.
int32_t WantedCode(int32_t talloNum, int32_t index) {
  // Index 0 wants code 1 and index 6 wants code 7.
  if (talloNum == 7) return index + 1;  // the rainbow, bottom to top
  if (talloNum >= 1 && talloNum <= 10) return talloNum;
  if (talloNum >= 11 && talloNum <= 19) {
    // The ten is counted first, so the lit cubes match the ten-coloured figures that are
    // counted first. Seventeen's seven ones are a rainbow, as its figures are.
    if (index < 10) return 10;
    // For 13, indices 0 to 9 want code 10 and indices 10 to 12 want 3. For 17, index 10 wants 1
    // and index 16 wants 7.
    return talloNum == 17 ? index - 9 : talloNum - 10;
  }
  if (talloNum == 20) return 20;
  return 0;
}

// Checks one shape and is meant for a single Run, which moves the results out. It keeps a
// reference to the shape, not a copy.
class ShapeChecker {
 public:
  ShapeChecker(int32_t talloNum, int32_t shapeIndex, const TalloShapeData& data)
      : n(talloNum), s(shapeIndex), shape(data) {}

  // CheckCells must come first because it fills `cubes`, which most later checks read. `out` is a
  // member, so a plain return would copy it; the move hands it over.
  std::vector<ShapeViolation> Run() {
    // With fewer rows the badge, body and ground rows would overlap, and CheckLegs reads the row
    // above the ground row, so the other checks are skipped.
    if (shape.Rows < 3) {
      Add(-1, -1,
          "the grid has " + std::to_string(shape.Rows) +
              " rows; it needs the badge row, at least one cube row and the ground row");
      return std::move(out);
    }
    CheckCells();
    CheckCubeCount();
    CheckColours();
    CheckNineShading();
    CheckFace();
    CheckBadge();
    CheckArms();
    CheckLegs();
    CheckJoined();
    CheckButtonsAndHat();
    CheckOffsets();
    return std::move(out);
  }

 private:
  // Takes the row before the column, the reverse of At and IsCube. Pass -1 for a row or column the
  // message is not about.
  void Add(int32_t row, int32_t col, std::string message) {
    out.push_back({n, s, row, col, std::move(message)});
  }

  const std::string& At(int32_t c, int32_t r) const { return shape.Cell(c, r); }
  // CheckArms, CheckJoined and the hat check also ask about positions one step outside the grid,
  // so they rely on Cell giving text there that is no cube.
  bool IsCube(int32_t c, int32_t r) const { return IsCubeCell(At(c, r)); }
  int32_t GroundRow() const { return shape.Rows - 1; }

  // Judges each cell by its form and its row, then lists the cubes. A misplaced cube is reported
  // but still listed, so one wrong cell can lead to reports from later checks too.
  void CheckCells() {
    for (int32_t r = 0; r < shape.Rows; ++r) {
      for (int32_t c = 0; c < shape.Cols; ++c) {
        const std::string& cell = At(c, r);
        CellForm form = ClassifyCell(cell);
        if (r == 0 && form != CellForm::Badge && form != CellForm::Empty) {
          Add(r, c,
              "the badge row (row 0) holds only " + Quoted(MARKER_BADGE) + " and filler, not " +
                  Quoted(cell));
        }
        bool isLeg =
            form == CellForm::LegLeft || form == CellForm::LegRight || form == CellForm::LegsJoined;
        if (r == GroundRow() && !isLeg && form != CellForm::Empty) {
          Add(r, c, "the ground row holds only leg markers and filler, not " + Quoted(cell));
        }
        if (isLeg && r != GroundRow()) Add(r, c, "leg marker outside the ground row");
        if (form == CellForm::Badge && r != 0) Add(r, c, "badge marker outside row 0");
        if (form == CellForm::Cube) CheckCubeCell(c, r, cell);
        // Empty covers more than the filler: text that fits no other form also arrives here. An
        // empty string skips the face test and is reported by the second one, since it differs
        // from the filler.
        if (form == CellForm::Empty) {
          if (!cell.empty() && cell[0] == MARKER_FACE) {
            Add(r, c, "face cell " + Quoted(cell) + " is not a cube cell");
          } else if (cell != SHAPE_FILLER) {
            Add(r, c,
                "cell " + Quoted(cell) + " is neither a cube, a marker nor the filler " +
                    Quoted(SHAPE_FILLER));
          }
        }
      }
    }
    // Counting order: bottom row first, left to right, then each row above.
    for (int32_t r = shape.Rows - 1; r >= 0; --r) {
      for (int32_t c = 0; c < shape.Cols; ++c) {
        // The position in this list is the index that CheckColours gives to WantedCode, so
        // changing the scan order changes which colour each cube must have.
        if (IsCube(c, r)) cubes.push_back({c, r, &At(c, r)});
      }
    }
  }

  // Reads the colour code from the second and third characters; the first is left to the face,
  // button and hat checks.
  void CheckCubeCell(int32_t c, int32_t r, const std::string& cell) {
    if (cell.size() < 3) {
      Add(r, c, "cube cell " + Quoted(cell) + " is shorter than 3 characters");
      return;
    }
    int32_t tens = cell[1] - '0';
    int32_t units = cell[2] - '0';
    int32_t code = tens * 10 + units;
    bool valid = (tens == 0 && units != 0) || (units == 0 && (tens == 1 || tens == 2));
    if (!valid) {
      Add(r, c, "colour code " + Code(code) + " is not a colour (01 to 09, 10, 20)");
    }
    // Code 09 alone takes a fourth character: a cell ending in "092" is a nine cube with row digit
    // 2. With other codes a fourth character is reported as unread.
    if (code == 9) {
      if (cell.size() < 4) {
        Add(r, c, "colour code 09 needs a fourth character, the nine-row digit 1 to 3");
      } else if (cell[3] < '1' || cell[3] > '3') {
        Add(r, c, "nine-row digit " + cell.substr(3, 1) + " is not 1 to 3");
      } else if (cell.size() > 4) {
        Add(r, c, "cube cell " + Quoted(cell) + " has characters that nothing reads");
      }
    } else if (cell.size() > 3) {
      Add(r, c, "cube cell " + Quoted(cell) + " has characters that nothing reads");
    }
    if (code == 10 || code == 20) {
      // The ten-frame edges read the second character of each neighbour.
      const int32_t steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const auto& step : steps) {
        int32_t nc = c + step[0];
        int32_t nr = r + step[1];
        if (nc < 0 || nr < 0 || nc >= shape.Cols || nr >= shape.Rows) continue;
        // The report names the neighbour, not the ten or twenty cube, so a short cell between two
        // such cubes is reported twice.
        if (At(nc, nr).size() < 2) {
          Add(nr, nc, "cell beside a ten or twenty cube needs at least two characters");
        }
      }
    }
  }

  void CheckCubeCount() {
    if (static_cast<int32_t>(cubes.size()) != n) {
      Add(-1, -1,
          "has " + std::to_string(cubes.size()) + " cubes; Tallo " + std::to_string(n) + " needs " +
              std::to_string(n));
    }
  }

  void CheckColours() {
    // Cubes beyond the first n have no wanted colour; CheckCubeCount has already reported the
    // surplus.
    for (size_t k = 0; k < cubes.size() && static_cast<int32_t>(k) < n; ++k) {
      const std::string& cell = *cubes[k].Text;
      // CheckCubeCell has reported this cell. It still uses up its position, so the cubes after it
      // keep their index.
      if (cell.size() < 3) continue;
      int32_t code = (cell[1] - '0') * 10 + (cell[2] - '0');
      int32_t wanted = WantedCode(n, static_cast<int32_t>(k));
      // A wanted code of 0 means no rule, as for numbers above 20.
      if (wanted != 0 && code != wanted) {
        Add(cubes[k].Row, cubes[k].Col,
            "cube " + std::to_string(k) + " of the counting order has colour code " + Code(code) +
                "; Tallo " + std::to_string(n) + " wants " + Code(wanted));
      }
    }
  }

  // Nine's cubes are shaded by row: one digit per grid row, from 1 (light) at the top
  // to 3 (dark) at the bottom.
  void CheckNineShading() {
    // Keyed by row because `cubes` runs from the bottom up, while the comparison below needs the
    // rows sorted from the top down.
    std::map<int32_t, char> rowDigit;
    for (const CubeAt& cube : cubes) {
      const std::string& cell = *cube.Text;
      // Cells with another colour or without a usable digit are passed over here, as CheckCubeCell
      // and CheckColours deal with them.
      if (cell.size() < 4 || cell[1] != '0' || cell[2] != '9') continue;
      char digit = cell[3];
      if (digit < '1' || digit > '3') continue;
      // The first cube met in a row sets the digit that the rest of the row must match.
      auto [it, inserted] = rowDigit.emplace(cube.Row, digit);
      if (!inserted && it->second != digit) {
        Add(cube.Row, cube.Col, "nine-row digit differs from the rest of its row");
      }
    }
    char above = '1';
    for (const auto& [row, digit] : rowDigit) {  // top row first
      // Equal digits in neighbouring rows are accepted: 1, 1, 2 passes, while 1, 3, 2 is reported
      // at the third row.
      if (digit < above) {
        Add(row, -1, "nine shade is lighter than the row above; shades go 1 (top) to 3");
      }
      // Keeps the darkest digit so far, so with 2, 1, 1 both lower rows are reported, not just the
      // first of them.
      above = std::max(above, digit);
    }
  }

  void CheckFace() {
    // The box starts inside out, so the first face cube sets all four limits, and a maxC still at
    // -1 means there was none.
    int32_t minC = shape.Cols, maxC = -1, minR = shape.Rows, maxR = -1;
    for (const CubeAt& cube : cubes) {
      if ((*cube.Text)[0] != MARKER_FACE) continue;
      minC = std::min(minC, cube.Col);
      maxC = std::max(maxC, cube.Col);
      minR = std::min(minR, cube.Row);
      maxR = std::max(maxR, cube.Row);
    }
    if (maxC < 0) {
      Add(-1, -1, "no face cell (a cube cell starting with \"F\")");
      return;
    }
    // The face template covers the bounding box of the face cells.
    for (int32_t r = minR; r <= maxR; ++r) {
      for (int32_t c = minC; c <= maxC; ++c) {
        // Face cubes at column 1, row 2 and column 2, row 3 span a box of four cells, so the other
        // two must be face cubes as well.
        if (!IsCube(c, r) || At(c, r)[0] != MARKER_FACE) {
          Add(r, c, "cell inside the face area is not a face cube");
        }
      }
    }
  }

  // Each marker in row 0 is judged by its own column, where a cube at any depth below will do.
  // Several markers are accepted; having none is reported.
  void CheckBadge() {
    bool found = false;
    for (int32_t c = 0; c < shape.Cols; ++c) {
      if (At(c, 0) != MARKER_BADGE) continue;
      found = true;
      bool overBody = false;
      for (int32_t r = 1; r < shape.Rows; ++r) overBody = overBody || IsCube(c, r);
      if (!overBody) Add(0, c, "badge marker over a column without cubes");
    }
    if (!found) Add(0, -1, "no badge marker " + Quoted(MARKER_BADGE) + " in the badge row");
  }

  // Counts the arm markers over the whole grid and checks the cells on both sides of each. A ">>>"
  // in column 4 needs a cube in column 3 and none in column 5; "<<<" is the mirror image.
  void CheckArms() {
    int32_t left = 0, right = 0;
    for (int32_t r = 0; r < shape.Rows; ++r) {
      for (int32_t c = 0; c < shape.Cols; ++c) {
        const std::string& cell = At(c, r);
        if (cell == MARKER_ARM_LEFT) {
          ++left;
          // The left arm hangs on the cube to the marker's left.
          if (!IsCube(c - 1, r)) Add(r, c, "left-arm marker \">>>\" needs a cube to its left");
          if (IsCube(c + 1, r)) Add(r, c, "left-arm marker \">>>\" has a cube on its outer side");
        } else if (cell == MARKER_ARM_RIGHT) {
          ++right;
          if (!IsCube(c + 1, r)) Add(r, c, "right-arm marker \"<<<\" needs a cube to its right");
          if (IsCube(c - 1, r)) Add(r, c, "right-arm marker \"<<<\" has a cube on its outer side");
        }
      }
    }
    // Eight's six tentacles take the first three markers of each side; everyone else has
    // one arm a side, and a second marker would only override the first.
    int32_t wanted = n == 8 ? 3 : 1;
    if (left != wanted) {
      Add(-1, -1,
          "has " + std::to_string(left) + " left-arm markers \">>>\"; Tallo " + std::to_string(n) +
              " needs " + std::to_string(wanted));
    }
    if (right != wanted) {
      Add(-1, -1,
          "has " + std::to_string(right) + " right-arm markers \"<<<\"; Tallo " +
              std::to_string(n) + " needs " + std::to_string(wanted));
    }
  }

  // Accepts two layouts, one joined marker or one left and one right marker, and wants a cube
  // right above each marker.
  void CheckLegs() {
    int32_t r = GroundRow();
    int32_t joined = 0, left = 0, right = 0, leftCol = -1, rightCol = -1;
    for (int32_t c = 0; c < shape.Cols; ++c) {
      CellForm form = ClassifyCell(At(c, r));
      if (form != CellForm::LegLeft && form != CellForm::LegRight && form != CellForm::LegsJoined) {
        continue;
      }
      if (!IsCube(c, r - 1)) Add(r, c, "leg marker needs a cube directly above");
      if (form == CellForm::LegsJoined) ++joined;
      if (form == CellForm::LegLeft) ++left, leftCol = c;
      if (form == CellForm::LegRight) ++right, rightCol = c;
    }
    bool together = joined == 1 && left == 0 && right == 0;
    // The stored columns are those of the last marker of each kind, which is enough because they
    // matter only when each count is 1.
    bool apart = joined == 0 && left == 1 && right == 1 && leftCol < rightCol;
    if (!together && !apart) {
      Add(r, -1, "the ground row needs either one \"]-[\" or one \"[__\" left of one \"__]\"");
    }
  }

  // Flood fill from the first cube of the counting order, going left, right, up and down. Cubes
  // that touch only at a corner do not count as joined.
  void CheckJoined() {
    if (cubes.empty()) return;
    std::set<std::pair<int32_t, int32_t>> reached{{cubes[0].Col, cubes[0].Row}};
    std::queue<std::pair<int32_t, int32_t>> open;
    open.push({cubes[0].Col, cubes[0].Row});
    while (!open.empty()) {
      auto [c, r] = open.front();
      open.pop();
      const int32_t steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const auto& step : steps) {
        std::pair<int32_t, int32_t> next{c + step[0], r + step[1]};
        // The insert succeeds once per position, so no cube is queued twice and the loop ends.
        if (IsCube(next.first, next.second) && reached.insert(next).second) open.push(next);
      }
    }
    // The starting cube counts as the body: if it is the stray one, the other cubes are the ones
    // reported.
    for (const CubeAt& cube : cubes) {
      if (!reached.count({cube.Col, cube.Row})) {
        Add(cube.Row, cube.Col, "cube is not joined to the rest of the Tallo");
      }
    }
  }

  void CheckButtonsAndHat() {
    int32_t buttons = 0, hats = 0;
    bool oneRow = true;
    for (const CubeAt& cube : cubes) {
      // Stays true while the cubes share the row of the first one, which means the shape lies
      // down.
      oneRow = oneRow && cube.Row == cubes[0].Row;
      if (cube.Text->find('B') != std::string::npos) {
        ++buttons;
        if (n != 3) Add(cube.Row, cube.Col, "\"B\" marks Three's buttons; this Tallo wears none");
      }
      if (cube.Text->find('H') != std::string::npos) {
        ++hats;
        if (n != 20) Add(cube.Row, cube.Col, "\"H\" marks Twenty's hat; this Tallo wears none");
        // Row 0 is the top, so the cell above the hat cube is at Row - 1.
        if (IsCube(cube.Col, cube.Row - 1))
          Add(cube.Row, cube.Col, "the hat cube has a cube on top");
      }
    }
    if (n == 3 && buttons == 0) Add(-1, -1, "Three needs a cube marked \"B\" for its buttons");
    // An upright Three may have several "B" cubes; this limit is only for the lying shape.
    if (n == 3 && oneRow && buttons > 1) {
      Add(-1, -1, "lying down, Three turns only its last buttons; mark one cube with \"B\"");
    }
    if (n == 20 && hats == 0) Add(-1, -1, "Twenty needs a cube marked \"H\" for its hat");
  }

  void CheckOffsets() {
    struct Named {
      const char* key;
      glm::vec2 value;
    };
    const Named offsets[] = {{"Face", shape.OffsetFace},      {"Arm_L", shape.OffsetArmLeft},
                             {"Arm_R", shape.OffsetArmRight}, {"Leg_L", shape.OffsetLegLeft},
                             {"Leg_R", shape.OffsetLegRight}, {"Pip", shape.OffsetPipsy}};
    for (const Named& offset : offsets) {
      for (float v : {offset.value.x, offset.value.y}) {
        // The finite test is needed for NaN, which compares false with 1.0 and would slip past the
        // size test. An offset of exactly 1 or -1 passes.
        if (!std::isfinite(v) || std::fabs(v) > 1.0f) {
          Add(-1, -1, std::string("offset \"") + offset.key + "\" moves more than one cube");
          // Leaves the loop over x and y, so a pair with both parts out of range is reported once.
          break;
        }
      }
    }
  }

  int32_t n;
  int32_t s;
  const TalloShapeData& shape;
  std::vector<CubeAt> cubes;
  std::vector<ShapeViolation> out;
};

// True when the cubes all share one row. `row` stays -1 until a cube is found, so a grid without
// cubes does not count as lying.
bool LiesDown(const TalloShapeData& shape) {
  int32_t row = -1;
  for (int32_t r = 0; r < shape.Rows; ++r) {
    for (int32_t c = 0; c < shape.Cols; ++c) {
      if (!IsCubeCell(shape.Cell(c, r))) continue;
      if (row >= 0 && row != r) return false;
      row = r;
    }
  }
  return row >= 0;
}

// Nine cubes in a box three wide and three high must fill it, so counting and measuring replace a
// test of each cell. Columns 2 to 4 give 4 - 2 = 2.
bool IsThreeByThree(const TalloShapeData& shape) {
  int32_t count = 0, minC = shape.Cols, maxC = -1, minR = shape.Rows, maxR = -1;
  for (int32_t r = 0; r < shape.Rows; ++r) {
    for (int32_t c = 0; c < shape.Cols; ++c) {
      if (!IsCubeCell(shape.Cell(c, r))) continue;
      ++count;
      minC = std::min(minC, c), maxC = std::max(maxC, c);
      minR = std::min(minR, r), maxR = std::max(maxR, r);
    }
  }
  return count == 9 && maxC - minC == 2 && maxR - minR == 2;
}

// Entry rules over the shapes that could be read; `indices` holds their positions in
// the entry and `declared` how many shapes the entry lists.
void CheckEntryShapes(int32_t n, const std::vector<TalloShapeData>& shapes,
                      const std::vector<int32_t>& indices, size_t declared,
                      std::vector<ShapeViolation>& out) {
  if (declared == 0) out.push_back({n, -1, -1, -1, "has no shapes"});
  // Uses the declared count, so that an unreadable shape, already reported as such, does not also
  // make the entry look short of shapes.
  if (n >= 2 && declared == 1) {
    out.push_back({n, -1, -1, -1, "has one shape; every Tallo from 2 on needs at least two"});
  }
  for (size_t i = 0; i < shapes.size(); ++i) {
    // Compares each pair once and reports the later shape. If shapes 0, 1 and 2 are alike, shape 1
    // is reported once and shape 2 twice. Offsets are not compared, so differing offsets do not
    // make two shapes distinct.
    for (size_t j = 0; j < i; ++j) {
      if (shapes[i].Cols == shapes[j].Cols && shapes[i].Shape == shapes[j].Shape) {
        out.push_back({n, indices[i], -1, -1,
                       "has the same grid as shape " + std::to_string(indices[j]) +
                           ", so changing shape would show no change"});
      }
    }
  }
  bool lying = false, square = false;
  // Looks only at shapes that could be read, so an unreadable lying or square shape also leads to
  // the reports below.
  for (const TalloShapeData& shape : shapes) {
    lying = lying || LiesDown(shape);
    square = square || IsThreeByThree(shape);
  }
  if (n == 3 && !lying) out.push_back({n, -1, -1, -1, "Three needs a shape lying down"});
  if (n == 9 && !square) {
    out.push_back({n, -1, -1, -1, "Nine needs a three-by-three square shape"});
  }
  for (size_t i = 0; i < shapes.size(); ++i) {
    // `indices` turns the position in the vector back into the one in the file: if shape 1 was
    // unreadable, shapes[1] is reported as shape 2.
    auto found = CheckShape(n, indices[i], shapes[i]);
    out.insert(out.end(), found.begin(), found.end());
  }
}

}  // namespace

// Joins the parts whose index is not negative: {9, 1, 3, -1} begins "Tallo 9, shape 1, row 3: ".
// Number 0 reads "file".
std::string Describe(const ShapeViolation& v) {
  std::string where = v.Tallo > 0 ? "Tallo " + std::to_string(v.Tallo) : "file";
  if (v.Shape >= 0) where += ", shape " + std::to_string(v.Shape);
  if (v.Row >= 0) where += ", row " + std::to_string(v.Row);
  if (v.Col >= 0) where += ", column " + std::to_string(v.Col);
  return where + ": " + v.Message;
}

// The checker lives only for this statement, but the violations own their text and stay valid
// after it.
std::vector<ShapeViolation> CheckShape(int32_t talloNum, int32_t shapeIndex,
                                       const TalloShapeData& shape) {
  return ShapeChecker(talloNum, shapeIndex, shape).Run();
}

std::vector<ShapeViolation> CheckTallo(int32_t talloNum, const TalloData& entry) {
  std::vector<ShapeViolation> out;
  std::vector<int32_t> indices;
  // All shapes here are already read, so each index equals its position and the declared count is
  // the vector's size.
  for (size_t i = 0; i < entry.Shapes.size(); ++i) indices.push_back(static_cast<int32_t>(i));
  CheckEntryShapes(talloNum, entry.Shapes, indices, entry.Shapes.size(), out);
  return out;
}

std::vector<ShapeViolation> CheckShapeFile(const std::string& jsonText) {
  using nlohmann::json;
  std::vector<ShapeViolation> out;
  std::string why;
  std::optional<json> parsed = engine::ParseJson(jsonText, &why);
  if (!parsed) {
    // The reason is compared by its opening words and otherwise placed after "the file's ", so the
    // wording of ParseJson shapes this message.
    out.push_back({0, -1, -1, -1,
                   why.starts_with("not valid JSON") ? std::string("the file is not valid JSON")
                                                     : "the file's " + why});
    return out;
  }
  const json& root = *parsed;
  const json* tallos = FindMember(root, "Tallos");
  if (!tallos || !tallos->is_array() || tallos->empty()) {
    out.push_back({0, -1, -1, -1, "\"Tallos\" is missing, not an array or empty"});
    return out;
  }
  // Too many entries do not end the check; the surplus ones are still examined below, though
  // WantedCode has no colour for them.
  if (tallos->size() > static_cast<size_t>(SHAPE_MAX_TALLOS)) {
    out.push_back({0, -1, -1, -1,
                   "holds " + std::to_string(tallos->size()) +
                       " entries; the colour tables end at " + std::to_string(SHAPE_MAX_TALLOS)});
  }
  for (size_t t = 0; t < tallos->size(); ++t) {
    const json& entry = (*tallos)[t];
    // Entries are used by position, so entry t is Tallo t + 1 whatever it says.
    int32_t n = static_cast<int32_t>(t) + 1;
    int32_t number = 0;
    const json* numberJson = FindMember(entry, "TalloNum");
    if (!numberJson || !ReadInt32(*numberJson, number)) {
      out.push_back({n, -1, -1, -1, "\"TalloNum\" is missing or not an integer"});
    } else if (number != n) {
      out.push_back({n, -1, -1, -1,
                     "\"TalloNum\" is " + std::to_string(number) + " but the entry stands at " +
                         "position " + std::to_string(n) + "; entries go 1, 2, 3, ... in order"});
    }
    const json* regular = FindMember(entry, "Regular");
    if (!regular || !regular->is_array()) {
      out.push_back({n, -1, -1, -1, "\"Regular\" is missing or not an array"});
      // Without an array there are no shapes to count, so the set rules are skipped and the next
      // entry is checked.
      continue;
    }
    std::vector<TalloShapeData> shapes;
    std::vector<int32_t> indices;
    for (size_t s = 0; s < regular->size(); ++s) {
      TalloShapeData shape;
      std::string fault = ReadShapeJson((*regular)[s], number, shape);
      if (!fault.empty()) {
        // The faulty shape is dropped, but its index stays used. With three shapes listed and the
        // middle one faulty, `shapes` holds two, `indices` holds 0 and 2, and the declared count
        // passed on is 3.
        out.push_back({n, static_cast<int32_t>(s), -1, -1, fault});
        continue;
      }
      shapes.push_back(std::move(shape));
      indices.push_back(static_cast<int32_t>(s));
    }
    CheckEntryShapes(n, shapes, indices, regular->size(), out);
  }
  return out;
}

}  // namespace Quillon::Tallo
