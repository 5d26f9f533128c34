/*
 * Runs the shape rules on small grids of text cells, on whole JSON texts and on the game's own
 * data file, and compares the violations with tables of expected ones. In a valid grid, row 0
 * holds the badge, the cube rows follow, and the last row is the ground with the legs.
 * ExpectViolations demands the same number of violations as well as a match for each expected one,
 * so a surplus complaint fails a case just as a missing one does. Small helpers build the grids
 * and JSON, which lets a case differ from a valid shape in little more than the rule it breaks.
 */
#include "character/shape_rules.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "character/tallo_data_parser.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace {

using Quillon::Tallo::CheckShape;
using Quillon::Tallo::CheckShapeFile;
using Quillon::Tallo::CheckTallo;
using Quillon::Tallo::Describe;
using Quillon::Tallo::ShapeViolation;
using Quillon::Tallo::TalloShapeData;
using Grid = std::vector<std::vector<std::string>>;

// One violation a case must produce. Shape, row and column count from 0, and -1 means that the
// violation is not tied to one of them. Tallo 0 stands for a problem with the file as a whole.
struct Expected {
  int32_t tallo;
  int32_t shape;
  int32_t row;
  int32_t col;
  // Any part of the message will do, so the rest of the wording can change without breaking the
  // case.
  const char* fragment;
};

// Used for failure output, where the full list of what was found helps more than a bare count.
std::string List(const std::vector<ShapeViolation>& found) {
  std::ostringstream out;
  for (const auto& v : found) out << "\n  " << Describe(v);
  return out.str();
}

// The violations found are exactly the expected ones, each at its place.
void ExpectViolations(const std::vector<ShapeViolation>& found,
                      const std::vector<Expected>& expected) {
  // This does not stop the test, so the loop below still names the missing entries when the counts
  // differ.
  EXPECT_EQ(found.size(), expected.size()) << List(found);
  for (const Expected& e : expected) {
    bool matched = false;
    for (const auto& v : found) {
      // The order of the violations does not matter. Each expected entry is looked up on its own,
      // so two entries in one case must differ in place or fragment to stand for two violations.
      matched = matched || (v.Tallo == e.tallo && v.Shape == e.shape && v.Row == e.row &&
                            v.Col == e.col && v.Message.find(e.fragment) != std::string::npos);
    }
    EXPECT_TRUE(matched) << "missing: Tallo " << e.tallo << ", shape " << e.shape << ", row "
                         << e.row << ", column " << e.col << ": " << e.fragment << List(found);
  }
}

// A one-wide tower: badge row, `cells` top to bottom with the arms on cube row
// `armRow`, joined legs under the bottom cube.
Grid Tower(const std::vector<std::string>& cells, size_t armRow) {
  Grid grid{{"...", "NNN", "..."}};
  for (size_t i = 0; i < cells.size(); ++i) {
    // Cube i lands in grid row i + 1, below the badge row. Tower({"F02", "C02"}, 1) gives four
    // rows: badge, F02, C02 with the arms, legs. The markers are named from the figure's side:
    // "<<<" on the left of the grid is the right arm and ">>>" on the right is the left arm. An
    // armRow past the last cube gives a tower without arms.
    grid.push_back({i == armRow ? "<<<" : "...", cells[i], i == armRow ? ">>>" : "..."});
  }
  grid.push_back({"...", "]-[", "..."});
  return grid;
}

Grid EightTowerWithOneArmEachSide() {
  // The cubes, colours, badge and legs are all in order, which leaves the arm count as the one
  // thing to complain about: Tallo 8 needs three markers on each side.
  std::vector<std::string> cells(8, "C08");
  cells[0] = "F08";
  return Tower(cells, 3);
}

Grid ElevenWithItsOneAtTheBottom() {
  std::vector<std::string> cells(11, "C10");
  cells[0] = "F10";
  // Counting starts at the bottom, so this cube in grid row 11 is cube 0 and the face in row 1 is
  // cube 10. Eleven is ten and one with the ten counted first, which makes both ends wrong and the
  // nine cubes between them right.
  cells[10] = "C01";
  return Tower(cells, 1);
}

TEST(ShapeRules, EachBrokenRuleIsNamedAtItsCell) {
  struct Case {
    const char* name;
    // The number the grid is checked as. It sets the cube count, the colours and the arm markers
    // required, so the same grid can be right for one number and wrong for another.
    int32_t tallo;
    Grid grid;
    // Empty for a grid that keeps every rule. One mistake can break several rules at once, and
    // then all of them are listed.
    std::vector<Expected> expected;
  };
  // The first case is a valid shape, to show that the rules stay silent when they should. Some of
  // the others need a closer look. Swapped arm markers break two rules each, as each then has its
  // cube on the outer side and none on the inner side. In the rainbow case the bottom row reads
  // 02, 01, 03 from the left, so cube 0 is at row 3, column 1 and wants 01. In the nine shaded
  // from 3 at the top to 1 at the bottom, rows 2 and 3 are each lighter than the row above, while
  // row 1 has nothing to compare with.
  const Case cases[] = {
      {"a good One", 1, {{"...", "NNN", "..."}, {"<<<", "F01", ">>>"}, {"...", "]-[", "..."}}, {}},
      {"too many cubes",
       1,
       {{"...", "NNN", "NNN", "..."}, {"<<<", "F01", "F01", ">>>"}, {"...", "[__", "__]", "..."}},
       {{1, 0, -1, -1, "has 2 cubes; Tallo 1 needs 1"}}},
      {"arm markers on the wrong sides",
       1,
       {{"...", "NNN", "..."}, {">>>", "F01", "<<<"}, {"...", "]-[", "..."}},
       {{1, 0, 1, 0, "\">>>\" needs a cube to its left"},
        {1, 0, 1, 0, "\">>>\" has a cube on its outer side"},
        {1, 0, 1, 2, "\"<<<\" needs a cube to its right"},
        {1, 0, 1, 2, "\"<<<\" has a cube on its outer side"}}},
      {"no right arm",
       1,
       {{"...", "NNN", "..."}, {"...", "F01", ">>>"}, {"...", "]-[", "..."}},
       {{1, 0, -1, -1, "has 0 right-arm markers"}}},
      {"feet swapped",
       2,
       {{"...", "NNN", "NNN", "..."}, {"<<<", "F02", "F02", ">>>"}, {"...", "__]", "[__", "..."}},
       {{2, 0, 2, -1, "one \"[__\" left of one \"__]\""}}},
      {"leg under nothing",
       1,
       {{"...", "NNN", "..."}, {"<<<", "F01", ">>>"}, {"]-[", "...", "..."}},
       {{1, 0, 2, 0, "needs a cube directly above"}}},
      {"no badge",
       1,
       {{"...", "...", "..."}, {"<<<", "F01", ">>>"}, {"...", "]-[", "..."}},
       {{1, 0, 0, -1, "no badge marker"}}},
      {"badge beside the body",
       1,
       {{"NNN", "...", "..."}, {"<<<", "F01", ">>>"}, {"...", "]-[", "..."}},
       {{1, 0, 0, 0, "over a column without cubes"}}},
      {"short cube cell and a typo for a marker",
       1,
       {{"...", "NNN", "..."}, {"<<<", "F1", ">>"}, {"...", "]-[", "..."}},
       {{1, 0, 1, 1, "shorter than 3 characters"},
        {1, 0, 1, 2, "\">>\" is neither a cube, a marker nor the filler"},
        {1, 0, -1, -1, "has 0 left-arm markers"}}},
      {"colour code of two non-zero digits",
       1,
       {{"...", "NNN", "..."}, {"<<<", "F11", ">>>"}, {"...", "]-[", "..."}},
       {{1, 0, 1, 1, "colour code 11 is not a colour"}, {1, 0, 1, 1, "Tallo 1 wants 01"}}},
      {"face area with a hole",
       4,
       {{"...", "NNN", "NNN", "..."},
        {"<<<", "F04", "F04", ">>>"},
        {"...", "F04", "C04", "..."},
        {"...", "[__", "__]", "..."}},
       {{4, 0, 2, 2, "inside the face area is not a face cube"}}},
      {"no face",
       1,
       {{"...", "NNN", "..."}, {"<<<", "C01", ">>>"}, {"...", "]-[", "..."}},
       {{1, 0, -1, -1, "no face cell"}}},
      {"a face cell that is no cube",
       1,
       {{"...", "NNN", "...", "..."}, {"<<<", "F01", ">>>", "F.."}, {"...", "]-[", "...", "..."}},
       {{1, 0, 1, 3, "face cell \"F..\" is not a cube cell"}}},
      {"cube in the badge row",
       2,
       {{"...", "F02", "..."}, {"<<<", "C02", ">>>"}, {"...", "]-[", "..."}},
       {{2, 0, 0, 1, "the badge row (row 0) holds only"}, {2, 0, 0, -1, "no badge marker"}}},
      {"cube in the ground row",
       1,
       {{"...", "NNN", "..."}, {"<<<", "F01", ">>>"}, {"...", "]-[", "C01"}},
       {{1, 0, 2, 2, "the ground row holds only leg markers"},
        {1, 0, -1, -1, "has 2 cubes"},
        {1, 0, 1, 1, "not joined to the rest"}}},
      {"floating cube",
       2,
       {{"...", "NNN", "..."},
        {"<<<", "F02", ">>>"},
        {"...", "...", "..."},
        {"...", "C02", "..."},
        {"...", "]-[", "..."}},
       {{2, 0, 1, 1, "not joined to the rest"}}},
      {"nine-row digit missing",
       9,
       {{"...", "NNN", "..."}, {"<<<", "F09", ">>>"}, {"...", "]-[", "..."}},
       {{9, 0, 1, 1, "needs a fourth character"}, {9, 0, -1, -1, "has 1 cubes"}}},
      {"nine-row digit out of range",
       9,
       {{"...", "NNN", "..."}, {"<<<", "F094", ">>>"}, {"...", "]-[", "..."}},
       {{9, 0, 1, 1, "nine-row digit 4 is not 1 to 3"}, {9, 0, -1, -1, "has 1 cubes"}}},
      {"nine shaded dark on top",
       9,
       {{"...", "...", "NNN", "...", "..."},
        {"...", "C093", "F093", "C093", "..."},
        {"<<<", "C092", "C092", "C092", ">>>"},
        {"...", "C091", "C091", "C091", "..."},
        {"...", "[__", "...", "__]", "..."}},
       {{9, 0, 2, -1, "lighter than the row above"}, {9, 0, 3, -1, "lighter than the row above"}}},
      {"nine row of mixed shades",
       9,
       {{"...", "...", "NNN", "...", "..."},
        {"...", "C091", "F091", "C091", "..."},
        {"<<<", "C092", "C091", "C092", ">>>"},
        {"...", "C093", "C093", "C093", "..."},
        {"...", "[__", "...", "__]", "..."}},
       {{9, 0, 2, 2, "differs from the rest of its row"}}},
      {"rainbow out of counting order",
       7,
       {{"...", "...", "NNN", "...", "..."},
        {"...", "...", "F07", "...", "..."},
        {"<<<", "C04", "C05", "C06", ">>>"},
        {"...", "C02", "C01", "C03", "..."},
        {"...", "[__", "...", "__]", "..."}},
       {{7, 0, 3, 1, "cube 0 of the counting order has colour code 02; Tallo 7 wants 01"},
        {7, 0, 3, 2, "cube 1 of the counting order has colour code 01; Tallo 7 wants 02"}}},
      {"the ten counted after a one",
       11,
       ElevenWithItsOneAtTheBottom(),
       {{11, 0, 11, 1, "cube 0 of the counting order has colour code 01; Tallo 11 wants 10"},
        {11, 0, 1, 1, "cube 10 of the counting order has colour code 10; Tallo 11 wants 01"}}},
      {"Eight with one arm a side",
       8,
       EightTowerWithOneArmEachSide(),
       {{8, 0, -1, -1, "has 1 left-arm markers \">>>\"; Tallo 8 needs 3"},
        {8, 0, -1, -1, "has 1 right-arm markers \"<<<\"; Tallo 8 needs 3"}}},
      {"Three without buttons",
       3,
       Tower({"F03", "C03", "C03"}, 1),
       {{3, 0, -1, -1, "Three needs a cube marked \"B\""}}},
      {"lying Three with two buttons",
       3,
       {{"...", "...", "NNN", "...", "..."},
        {"<<<", "F03", "B03", "B03", ">>>"},
        {"...", "[__", "...", "__]", "..."}},
       {{3, 0, -1, -1, "mark one cube with \"B\""}}},
      {"buttons on Two", 2, Tower({"F02", "B02"}, 1), {{2, 0, 2, 1, "marks Three's buttons"}}},
      {"hat on Two", 2, Tower({"H02", "F02"}, 1), {{2, 0, 1, 1, "marks Twenty's hat"}}},
      {"hat under a cube",
       20,
       Tower({"F20", "H20"}, 1),
       {{20, 0, 2, 1, "the hat cube has a cube on top"}, {20, 0, -1, -1, "has 2 cubes"}}},
      {"short cell beside a ten",
       10,
       {{"...", "NNN", ".", "..."}, {"<<<", "F10", "F10", ">>>"}, {"...", "[__", "__]", "..."}},
       {{10, 0, 0, 2, "beside a ten or twenty cube needs at least two characters"},
        {10, 0, 0, 2, "\".\" is neither a cube"},
        {10, 0, -1, -1, "has 2 cubes"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument is the shape index, which is passed through to the violations; this is
    // why each expected entry in the table has shape 0.
    ExpectViolations(CheckShape(c.tallo, 0, TalloShapeData::FromRows(c.tallo, c.grid)), c.expected);
  }
}

nlohmann::json ShapeJson(const Grid& grid) {
  // Braces around two numbers make a JSON array here, whereas pairs that start with a string, as
  // below, make an object. One zero offset serves all six parts.
  nlohmann::json zero = {0, 0};
  return {{"Shape", grid},
          {"Offsets",
           {{"Face", zero},
            {"Arm_L", zero},
            {"Arm_R", zero},
            {"Leg_L", zero},
            {"Leg_R", zero},
            {"Pip", zero}}}};
}

nlohmann::json Entry(int32_t number, std::vector<nlohmann::json> shapes) {
  // The number is written as given and not derived from the position, which allows a case where
  // the two disagree. A vector stays a JSON array even when it holds a single shape.
  return {{"TalloNum", number}, {"Regular", shapes}};
}

const Grid ONE = {{"...", "NNN", "..."}, {"<<<", "F01", ">>>"}, {"...", "]-[", "..."}};
// Two needs at least two different shapes, so the valid file uses this upright one together with
// the lying one below.
const Grid TWO_TOWER = Tower({"F02", "C02"}, 1);
const Grid TWO_LYING = {
    {"...", "NNN", "NNN", "..."}, {"<<<", "F02", "F02", ">>>"}, {"...", "[__", "__]", "..."}};

TEST(ShapeRules, FileRulesNameTheEntryAndShape) {
  nlohmann::json farOffset = ShapeJson(ONE);
  // Starts from a valid shape and changes one offset. A move of 3 is more than the one cube
  // allowed, so no other rule is involved.
  farOffset["Offsets"]["Pip"] = {0, 3};
  // Row 1 has two cells where row 0 has three. The ground row is absent as well, yet the short row
  // is the one violation expected: a grid that is not rectangular is not checked cell by cell.
  nlohmann::json shortRow = ShapeJson({{"...", "NNN", "..."}, {"<<<", "F01"}});

  struct Case {
    const char* name;
    std::string text;
    std::vector<Expected> expected;
  };
  // Text that cannot be parsed, or has no entries, gives one violation for the whole file and
  // nothing further. The entry out of order is reported under its position, 1, not under the 2 it
  // claims, and its one-cube grid draws no second complaint. For a repeated grid the later shape,
  // index 1, is blamed.
  const Case cases[] = {
      {"not JSON", "{\"Tallos\": [", {{0, -1, -1, -1, "not valid JSON"}}},
      {"nested past the limit",
       "{\"Tallos\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       {{0, -1, -1, -1, "nest deeper than"}}},
      {"no entries", R"({"Tallos": []})", {{0, -1, -1, -1, "\"Tallos\" is missing, not an array"}}},
      {"good",
       nlohmann::json{
           {"Tallos",
            {Entry(1, {ShapeJson(ONE)}), Entry(2, {ShapeJson(TWO_TOWER), ShapeJson(TWO_LYING)})}}}
           .dump(),
       {}},
      {"entry out of order",
       nlohmann::json{{"Tallos", {Entry(2, {ShapeJson(ONE)})}}}.dump(),
       {{1, -1, -1, -1, "\"TalloNum\" is 2 but the entry stands at position 1"}}},
      {"Two with one shape",
       nlohmann::json{{"Tallos", {Entry(1, {ShapeJson(ONE)}), Entry(2, {ShapeJson(TWO_TOWER)})}}}
           .dump(),
       {{2, -1, -1, -1, "has one shape"}}},
      {"the same shape twice",
       nlohmann::json{
           {"Tallos",
            {Entry(1, {ShapeJson(ONE)}), Entry(2, {ShapeJson(TWO_TOWER), ShapeJson(TWO_TOWER)})}}}
           .dump(),
       {{2, 1, -1, -1, "same grid as shape 0"}}},
      {"short row",
       nlohmann::json{{"Tallos", {Entry(1, {ShapeJson(ONE), shortRow})}}}.dump(),
       {{1, 1, -1, -1, "row 1 holds 2 cells, fewer than Cols=3"}}},
      {"offset too far",
       nlohmann::json{{"Tallos", {Entry(1, {farOffset})}}}.dump(),
       {{1, 0, -1, -1, "offset \"Pip\" moves more than one cube"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectViolations(CheckShapeFile(c.text), c.expected);
  }
}

TEST(ShapeRules, ThreeMustLieDownOnceAndNineMustBeASquareOnce) {
  // Both shapes are valid towers with the button on a different cube. They are neither alone nor
  // equal, so the missing lying shape is the one thing left to report.
  Quillon::Tallo::TalloData three{3,
                                  {TalloShapeData::FromRows(3, Tower({"F03", "B03", "C03"}, 1)),
                                   TalloShapeData::FromRows(3, Tower({"F03", "C03", "B03"}, 1))}};
  ExpectViolations(CheckTallo(3, three), {{3, -1, -1, -1, "Three needs a shape lying down"}});

  // The fourth character runs from 1 to 3 going down, three cubes each, so the shading rule is
  // kept. What remains wrong is that the shape is the only one and is not a square.
  std::vector<std::string> nineTower = {"F091", "C091", "C091", "C092", "C092",
                                        "C092", "C093", "C093", "C093"};
  Quillon::Tallo::TalloData nine{9, {TalloShapeData::FromRows(9, Tower(nineTower, 1))}};
  ExpectViolations(CheckTallo(9, nine), {{9, -1, -1, -1, "has one shape"},
                                         {9, -1, -1, -1, "Nine needs a three-by-three square"}});
}

// The game's own shape data keeps every rule and reads without a single complaint.
TEST(ShapeRules, TheGamesShapeFileKeepsEveryRule) {
  const std::string PATH = "data/tallo_shapes.json";
  auto text = engine::Resources::LoadText(PATH);
  ASSERT_TRUE(text.has_value());
  // The rules read the raw text themselves, independently of the game's parser, which is tested on
  // the same file below.
  auto violations = CheckShapeFile(*text);
  EXPECT_TRUE(violations.empty()) << List(violations);

  // The parser keeps its result between calls. Without this reset, data cached by an earlier test
  // could be returned without parsing, and an empty log would prove nothing.
  Quillon::Tallo::TalloDataParser::ResetCacheForTests();
  engine::ScopedLogCapture log;
  const auto& data = Quillon::Tallo::TalloDataParser::LoadAndParseData(PATH);
  EXPECT_TRUE(log->Lines().empty());
  ASSERT_TRUE(data.IsValid);
  ASSERT_EQ(data.Tallos.size(), 20u);
  for (size_t i = 0; i < data.Tallos.size(); ++i) {
    // Entries must stand in counting order: index 0 holds number 1 and index 19 holds number 20.
    EXPECT_EQ(data.Tallos[i].TalloNum, static_cast<int32_t>(i) + 1);
  }
  // Leaves no cached data behind for tests that run later in the same process.
  Quillon::Tallo::TalloDataParser::ResetCacheForTests();
}

}  // namespace
