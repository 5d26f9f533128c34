/*
 * Checks the loading of shape files into entries, shapes, cells and offsets, and the sorting of
 * cell texts into forms. The parser keeps its first successful result for the whole process, so
 * the fixture clears that cache and redirects the asset root around each test. From there the
 * tests cover a good file, the cache itself, a missing file and a table of broken files. The cell
 * forms are tested apart, since they need neither files nor cache.
 */
#include "character/tallo_data_parser.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/log.h"
#include "engine/resources.h"

namespace {

using Quillon::Tallo::TalloAllData;
using Quillon::Tallo::TalloDataParser;

// Points the asset root at the parser fixtures and starts each test with an empty cache.
class TalloDataParserTest : public ::testing::Test {
 protected:
  // The old root has to be saved before it is replaced. Clearing the cache makes the first load of
  // a test really read its file.
  void SetUp() override {
    savedRoot = engine::Resources::Root();
    engine::Resources::SetRoot(std::filesystem::path(TALLOS_SOURCE_DIR) / "tests" / "fixtures" /
                               "shapes");
    TalloDataParser::ResetCacheForTests();
  }
  // Both settings outlive the fixture object, so they are undone here; otherwise later tests in
  // the same process would get fixture data.
  void TearDown() override {
    TalloDataParser::ResetCacheForTests();
    engine::Resources::SetRoot(savedRoot);
  }

  std::filesystem::path savedRoot;
};

// The cell texts spell out their own place, so "r2c3" at Cell(3, 2) proves that the column comes
// first. Each offset has its own pair of numbers, which exposes fields that were filled from the
// wrong entry.
TEST_F(TalloDataParserTest, ReadsEntriesShapesCellsAndOffsetsInFileOrder) {
  engine::ScopedLogCapture log;
  const TalloAllData& data = TalloDataParser::LoadAndParseData("three_shapes.json");
  ASSERT_TRUE(data.IsValid);
  EXPECT_TRUE(log->Lines().empty());
  ASSERT_EQ(data.Tallos.size(), 2u);
  EXPECT_EQ(data.Tallos[0].TalloNum, 1);
  ASSERT_EQ(data.Tallos[1].Shapes.size(), 3u);
  EXPECT_EQ(data.Tallos[1].Shapes[1].Cell(0, 0), "second");
  EXPECT_EQ(data.Tallos[1].Shapes[2].Cell(0, 0), "third");

  const auto& shape = data.Tallos[1].Shapes[0];
  EXPECT_EQ(shape.TalloNum, 2);
  EXPECT_EQ(shape.Cols, 5);
  EXPECT_EQ(shape.Rows, 4);
  // [column, row]: cell 3 of row 2, and the sixth cell of row 2 is not kept.
  EXPECT_EQ(shape.Cell(3, 2), "r2c3");
  EXPECT_EQ(shape.Cell(4, 3), "r3c4");
  EXPECT_EQ(shape.Shape.size(), 20u);
  // A column past the width must give empty text and not run on: in a flat row-by-row layout, 2 *
  // 5 + 5 = 15 would be the first cell of row 3.
  EXPECT_EQ(shape.Cell(5, 2), "");
  // Texts are kept exactly, marker character included.
  EXPECT_EQ(shape.Cell(1, 1), "F01");
  EXPECT_EQ(shape.Cell(2, 1), "C01");

  EXPECT_EQ(shape.OffsetFace, glm::vec2(0.1f, 0.2f));
  EXPECT_EQ(shape.OffsetArmLeft, glm::vec2(0.3f, 0.4f));
  EXPECT_EQ(shape.OffsetArmRight, glm::vec2(0.5f, 0.6f));
  EXPECT_EQ(shape.OffsetLegLeft, glm::vec2(0.7f, 0.8f));
  EXPECT_EQ(shape.OffsetLegRight, glm::vec2(0.9f, 1.0f));
  EXPECT_EQ(shape.OffsetPipsy, glm::vec2(1.1f, 1.2f));
}

// After one success the path is ignored. Even a file that does not exist gives the cached two
// entries and logs nothing, so a caller cannot switch files without a cache reset.
TEST_F(TalloDataParserTest, KeepsTheFirstFileWhateverPathLaterCallersPass) {
  ASSERT_TRUE(TalloDataParser::LoadAndParseData("three_shapes.json").IsValid);
  engine::ScopedLogCapture log;
  const TalloAllData& again = TalloDataParser::LoadAndParseData("other.json");
  const TalloAllData& missing = TalloDataParser::LoadAndParseData("no_such_file.json");
  EXPECT_EQ(again.Tallos.size(), 2u);
  EXPECT_EQ(missing.Tallos.size(), 2u);
  EXPECT_TRUE(log->Lines().empty());
}

TEST_F(TalloDataParserTest, MissingFileLogsFailsAndIsTriedAgainNextTime) {
  engine::ScopedLogCapture log;
  const TalloAllData& data = TalloDataParser::LoadAndParseData("data/missing.json");
  EXPECT_FALSE(data.IsValid);
  EXPECT_TRUE(data.Tallos.empty());
  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_EQ(log->Lines()[0].level, engine::LogLevel::Error);
  EXPECT_EQ(log->Lines()[0].text, "Loading data failed. Check the path=data/missing.json");

  // Works without a reset in between because the failed load was not cached. The entry number 7
  // shows that the data comes from this second file.
  const TalloAllData& retry = TalloDataParser::LoadAndParseData("other.json");
  ASSERT_TRUE(retry.IsValid);
  EXPECT_EQ(retry.Tallos[0].TalloNum, 7);
}

// Every broken file logs one error per fault and never throws. A broken shape is
// skipped; anything that would shift or empty an entry fails the whole parse, which is
// then not cached.
TEST_F(TalloDataParserTest, BrokenFilesAreReportedAndNeverCrash) {
  // The error count is exact, so a fault reported twice fails as well. The fragment is only part
  // of the message, and a case with two errors checks the wording of just one.
  struct Case {
    const char* file;
    bool valid;
    size_t errors;
    const char* fragment;
  };
  const Case cases[] = {
      {"not_json.json", false, 1, "the file is not valid JSON"},
      {"root_array.json", false, 1, "\"Tallos\" is missing or not an array"},
      {"no_tallos.json", false, 1, "\"Tallos\" is missing or not an array"},
      {"empty_tallos.json", false, 1, "\"Tallos\" holds no entries"},
      {"tallonum_text.json", false, 1, "Tallo index 0: \"TalloNum\" is missing or not an integer"},
      {"tallonum_fraction.json", false, 1, "Tallo index 0: \"TalloNum\""},
      {"no_regular.json", false, 1, "Tallo index 0: \"Regular\" is missing or not an array"},
      {"entry_not_object.json", false, 1, "Tallo index 1: the entry is not an object"},
      {"no_usable_shape.json", false, 2, "Tallo index 1, shape index 0: row 0 has no cells"},
      {"short_row.json", true, 1,
       "Tallo index 0, shape index 1: row 1 holds 2 cells, fewer than Cols=3; shape skipped"},
      {"cell_not_string.json", true, 1,
       "Tallo index 0, shape index 0: cell at row 0, column 1 is not a string"},
      {"shape_not_grid.json", true, 1, "shape index 0: \"Shape\" is missing or not an array"},
      {"offset_not_number.json", true, 1, "shape index 1: offset \"Leg_R\" is missing"},
      {"no_offsets.json", true, 1, "shape index 1: \"Offsets\" is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Needed for each case: once short_row.json has parsed, its cached result would be returned
    // for the files after it.
    TalloDataParser::ResetCacheForTests();
    engine::ScopedLogCapture log;
    std::string path = std::string("malformed/") + c.file;
    const TalloAllData& data = TalloDataParser::LoadAndParseData(path);
    EXPECT_EQ(data.IsValid, c.valid);
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), c.errors);
    // Together with the count of errors above, this rules out extra lines of any other level.
    EXPECT_EQ(log->Lines().size(), c.errors);
    EXPECT_TRUE(log->Contains(c.fragment));
    EXPECT_TRUE(log->Contains("path=" + path));
    if (c.valid) {
      // The one good shape of the entry is kept.
      ASSERT_EQ(data.Tallos.size(), 1u);
      // Skipped shapes leave no gap. In cell_not_string.json the faulty shape is index 0, so the
      // good one from behind it ends up at index 0.
      ASSERT_EQ(data.Tallos[0].Shapes.size(), 1u);
      EXPECT_EQ(data.Tallos[0].Shapes[0].Cell(0, 0), "good");
    } else {
      // A failed parse gives back no partial data: in entry_not_object.json the fault is in entry
      // 1, yet entry 0 is dropped too.
      EXPECT_TRUE(data.Tallos.empty());
    }
  }
}

// The first character of a cube cell is not examined, so "x0000000020" counts as a cube of 20. The
// rest must be digits only and above zero: "F00", "F+1" and "F01B" are all empty. Markers must
// match in full, so "NNN" is a badge and "NNNN" is not.
TEST(TalloShapeCells, CubeCellsAreTextAfterTheMarkerReadingAsAPositiveNumber) {
  using Quillon::Tallo::CellForm;
  using Quillon::Tallo::ClassifyCell;
  struct Case {
    const char* cell;
    CellForm form;
  };
  const Case cases[] = {
      {"F01", CellForm::Cube},
      {"C01", CellForm::Cube},
      {"F091", CellForm::Cube},
      {"x0000000020", CellForm::Cube},
      {"F00", CellForm::Empty},
      {"F", CellForm::Empty},
      {"", CellForm::Empty},
      {"F+1", CellForm::Empty},
      {"F 1", CellForm::Empty},
      {"F01B", CellForm::Empty},
      {"F99999999999", CellForm::Empty},  // too large to read as a 32-bit number
      {"...", CellForm::Empty},
      {">>>", CellForm::ArmLeft},
      {"<<<", CellForm::ArmRight},
      {"[__", CellForm::LegLeft},
      {"__]", CellForm::LegRight},
      {"]-[", CellForm::LegsJoined},
      {"NNN", CellForm::Badge},
      {"NNNN", CellForm::Empty},
  };
  for (const Case& c : cases) {
    // The quotes make an empty or blank-containing cell visible in the failure message.
    EXPECT_EQ(ClassifyCell(c.cell), c.form) << '"' << c.cell << '"';
  }
}

}  // namespace
