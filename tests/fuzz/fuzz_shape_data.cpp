// The shape data file, read as the Tallos read it, then judged by the shape checker.
#include "character/shape_rules.h"
#include "character/tallo_data_parser.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CleanSlate slate;
  const std::string text = fuzz::Text(data, size);
  Quillon::Tallo::TalloAllData parsed =
      Quillon::Tallo::TalloDataParser::ParseData(text, "fuzz/tallo_shapes.json");
  for (const Quillon::Tallo::TalloData& tallo : parsed.Tallos) {
    for (const Quillon::Tallo::TalloShapeData& shape : tallo.Shapes) {
      for (int c = -1; c <= shape.Cols; ++c) {
        for (int r = -1; r <= shape.Rows; ++r) Quillon::Tallo::ClassifyCell(shape.Cell(c, r));
      }
    }
  }
  for (const Quillon::Tallo::ShapeViolation& v : Quillon::Tallo::CheckShapeFile(text)) {
    Quillon::Tallo::Describe(v);
  }
  return 0;
}
