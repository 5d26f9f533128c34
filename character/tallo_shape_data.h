#pragma once
// The parsed shape data: one record per shape, per Tallo and for the whole file, plus
// the cell forms that every reader of a shape tells apart.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace Quillon::Tallo {

// Cell markers. A marker cell is exactly one of these texts.
inline constexpr std::string_view MARKER_ARM_LEFT = ">>>";   // left arm on the cube at column - 1
inline constexpr std::string_view MARKER_ARM_RIGHT = "<<<";  // right arm on the cube at column + 1
inline constexpr std::string_view MARKER_LEG_LEFT = "[__";   // left leg under the cube above
inline constexpr std::string_view MARKER_LEG_RIGHT = "__]";  // right leg under the cube above
inline constexpr std::string_view MARKER_LEGS_JOINED = "]-[";  // both legs under the cube above
inline constexpr std::string_view MARKER_BADGE = "NNN";        // badge centred over these columns
// First character of a cube cell that puts the cube into the face area.
inline constexpr char MARKER_FACE = 'F';

// Sizes the game's meaning bounds, checked when the data is read: the per-number tables
// run to 20 Tallos, and a shape of at most 20 cubes with its markers fits in 32 x 32.
inline constexpr int32_t MAX_TALLOS = 20;
inline constexpr int32_t MAX_SHAPE_SIDE = 32;

enum class CellForm { Cube, ArmLeft, ArmRight, LegLeft, LegRight, LegsJoined, Badge, Empty };

// A cube cell is one whose text after the first character is all decimal digits and
// reads as an integer greater than 0 (leading zeros allowed, no sign, no spaces).
bool IsCubeCell(std::string_view cell);
CellForm ClassifyCell(std::string_view cell);

// One shape of a Tallo: a Cols x Rows grid of cells plus six offsets in cube units.
// A value record; copied whole wherever it is handed on.
struct TalloShapeData {
  int32_t TalloNum = 0;
  int32_t Cols = 0;
  int32_t Rows = 0;
  // The cells, indexed [column, row]: element c * Rows + r is cell c of row r (row 0 is
  // the top of the Tallo). Read through Cell().
  std::vector<std::string> Shape;
  glm::vec2 OffsetFace{0.0f};
  glm::vec2 OffsetArmLeft{0.0f};
  glm::vec2 OffsetArmRight{0.0f};
  glm::vec2 OffsetLegLeft{0.0f};
  glm::vec2 OffsetLegRight{0.0f};
  glm::vec2 OffsetPipsy{0.0f};

  // Cell at column c, row r. Outside the grid it is an empty text (an empty cell), so
  // neighbour lookups at the edge never read past the storage.
  const std::string& Cell(int c, int r) const;

  // Builds the grid from rows written top row first, the way the data file draws it.
  // Cols comes from the first row; cells beyond Cols are dropped, and a shorter row is
  // padded with empty cells (the parser rejects such rows before it gets here).
  static TalloShapeData FromRows(int32_t talloNum,
                                 const std::vector<std::vector<std::string>>& rows);
};

// One Tallo's entry: its number and its shapes in file order.
struct TalloData {
  int32_t TalloNum = 0;
  std::vector<TalloShapeData> Shapes;
};

// The whole file. The default value has no entries and is not valid.
struct TalloAllData {
  std::vector<TalloData> Tallos;
  bool IsValid = false;
};

// The face templates of one Tallo, set up in the scene. Templates are asset paths of
// face prefabs ordered by face area: 1 x 1, 2 x 2, 3 x 3, then any other size.
struct FaceTemplates {
  std::string Name;  // a label for whoever sets up the scene; read by nothing
  std::vector<std::string> Templates;
};

}  // namespace Quillon::Tallo
