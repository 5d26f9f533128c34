#include "character/tallo_data_parser.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "character/shape_json.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace Quillon::Tallo {

// How a file that breaks the format is treated (the reader never throws):
// - Not JSON, no "Tallos" array, or no entries at all: the parse fails. One error line,
//   nothing is cached, and the next call tries again, as for a missing file.
// - A broken entry (not an object, "TalloNum" missing or not an integer, "Regular"
//   missing or not an array) also fails the parse: entries are taken by position, so
//   dropping one would hand every later Tallo the shapes of its neighbour.
// - A broken shape ("Shape" missing, empty or not an array of rows, a row that is not an
//   array or holds fewer cells than the first row, a cell that is not a string,
//   "Offsets" or one of its pairs missing or not two numbers) is skipped with one error
//   line naming the Tallo index, the shape index and the fault. An entry left without
//   any shape fails the parse, since a Tallo cannot be built from nothing.
// The cells themselves are not judged here: whatever text a cell holds is stored.

// Constant-initialized where the standard library's strings allow it, so that no other
// static initializer can see it before its own.
#if __cpp_lib_constexpr_string >= 201907L
constinit
#endif
    TalloAllData TalloDataParser::tldata;
std::string TalloDataParser::failedPath;

namespace {

using nlohmann::json;

void ParseError(const std::string& what, const std::string& path) {
  engine::Log::Error("[TalloDataParser] ParseData: " + what + ". path=" + path);
}

std::string TalloAt(size_t talloIndex) {
  return "Tallo index " + std::to_string(talloIndex);
}

}  // namespace

const TalloAllData& TalloDataParser::LoadAndParseData(const std::string& path) {
  if (tldata.IsValid || path == failedPath) return tldata;
  auto text = LoadJson(path);
  TalloAllData parsed = text ? ParseData(*text, path) : TalloAllData{};
  if (parsed.IsValid) {
    tldata = std::move(parsed);
  } else {
    failedPath = path;
  }
  return tldata;
}

void TalloDataParser::ResetCacheForTests() {
  tldata = TalloAllData{};
  failedPath.clear();
}

std::optional<std::string> TalloDataParser::LoadJson(const std::string& path) {
  auto text = engine::Resources::TryLoadText(path);
  if (!text) engine::Log::Error("Loading data failed. Check the path=" + path);
  return text;
}

TalloAllData TalloDataParser::ParseData(const std::string& text, const std::string& path) {
  std::string why;
  std::optional<json> parsed = engine::ParseJson(text, &why);
  if (!parsed) {
    ParseError(why.starts_with("not valid JSON") ? "the file is " + why : "the file's " + why,
               path);
    return {};
  }
  const json& root = *parsed;
  const json* tallos = FindMember(root, "Tallos");
  if (!tallos || !tallos->is_array()) {
    ParseError("\"Tallos\" is missing or not an array", path);
    return {};
  }
  if (tallos->empty()) {
    ParseError("\"Tallos\" holds no entries", path);
    return {};
  }

  const size_t count = std::min(tallos->size(), static_cast<size_t>(MAX_TALLOS));
  if (tallos->size() > count) {
    ParseError("\"Tallos\" holds " + std::to_string(tallos->size()) +
                   " entries; the per-number tables run to " + std::to_string(MAX_TALLOS) +
                   ", the rest are left out",
               path);
  }

  TalloAllData result;
  result.Tallos.reserve(count);
  for (size_t t = 0; t < count; ++t) {
    const json& entry = (*tallos)[t];
    if (!entry.is_object()) {
      ParseError(TalloAt(t) + ": the entry is not an object", path);
      return {};
    }
    TalloData data;
    const json* number = FindMember(entry, "TalloNum");
    if (!number || !ReadInt32(*number, data.TalloNum)) {
      ParseError(TalloAt(t) + ": \"TalloNum\" is missing or not an integer", path);
      return {};
    }
    const json* regular = FindMember(entry, "Regular");
    if (!regular || !regular->is_array()) {
      ParseError(TalloAt(t) + ": \"Regular\" is missing or not an array", path);
      return {};
    }
    for (size_t s = 0; s < regular->size(); ++s) {
      TalloShapeData shape;
      std::string fault = ReadShapeJson((*regular)[s], data.TalloNum, shape);
      if (!fault.empty()) {
        ParseError(
            TalloAt(t) + ", shape index " + std::to_string(s) + ": " + fault + "; shape skipped",
            path);
        continue;
      }
      data.Shapes.push_back(std::move(shape));
    }
    if (data.Shapes.empty()) {
      ParseError(TalloAt(t) + ": no usable shape", path);
      return {};
    }
    result.Tallos.push_back(std::move(data));
  }
  result.IsValid = true;
  return result;
}

}  // namespace Quillon::Tallo
