#pragma once
// Reads the shape data file once per process and hands the same parsed data to every
// Tallo.

#include <optional>
#include <string>

#include "character/tallo_shape_data.h"

namespace Quillon::Tallo {

class TalloDataParser {
 public:
  // The cached data once a file has been read successfully; `path` is then not looked
  // at, so every caller gets the first file's data. Until then each call tries to load
  // and parse `path`; on failure the result is not valid and has no entries. A path that
  // failed is not read again, so a broken file logs once, not once per Tallo.
  // The reference stays valid for the whole process.
  static const TalloAllData& LoadAndParseData(const std::string& path);

  // Empties the cache so that a test can load another file. Never called by the game.
  static void ResetCacheForTests();

  // The data of a shape file's text, uncached; `path` names it in the error lines. Not
  // valid (and without entries) when the text breaks the format.
  static TalloAllData ParseData(const std::string& text, const std::string& path);

 private:
  static std::optional<std::string> LoadJson(const std::string& path);

  static TalloAllData tldata;
  static std::string failedPath;
};

}  // namespace Quillon::Tallo
