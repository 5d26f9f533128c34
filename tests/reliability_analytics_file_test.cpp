// The analytics file as the game finds it: far over its cap, or cut short at its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/analytics/analytics.h"
#include "engine/log.h"
#include "reliability_support.h"

namespace {

namespace fs = std::filesystem;
using engine::Analytics;

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A file found far over the cap (grown by another program, or by an older game) costs
// only its newer half: that half is kept, whole lines only, with the new event after it.
TEST(ReliabilityAnalyticsFile, AFileFarOverTheCapKeepsItsNewestLines) {
  struct Case {
    const char* name;
    size_t lines;          // numbered lines of the old file
    size_t lineBytes;      // about this long each
    bool endsInHalfALine;  // the old file ends without its line end
  };
  const std::vector<Case> cases = {
      {"just over the cap", 1100, 1000, false},
      {"three times the cap", 3200, 1000, false},
      {"one huge line", 1, 3 << 20, true},
      {"cut short at its end", 2000, 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = reliability::FreshDir("tail");
    fs::create_directories(dir / "analytics");
    {
      std::ofstream out(dir / "analytics" / "events.jsonl", std::ios::binary);
      for (size_t i = 0; i < c.lines; ++i) {
        const std::string pad(c.lineBytes, 'x');
        out << "{\"event\":\"old\",\"parameters\":{\"n\":" << i << ",\"pad\":\"" << pad << "\"}}";
        if (i + 1 < c.lines || !c.endsInHalfALine) out << "\n";
      }
    }
    engine::ScopedLogCapture log;
    Analytics analytics(dir);
    analytics.SetAnalyticsCollectionEnabled(true);
    analytics.LogEvent("newest");
    const auto lines = Lines(analytics.FilePath());
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(fs::file_size(analytics.FilePath()), Analytics::MAX_FILE_BYTES / 2 + 2000);
    EXPECT_EQ(nlohmann::json::parse(lines.back(), nullptr, false).value("event", ""), "newest");
    size_t kept = 0;
    int previous = -1;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      const auto event = nlohmann::json::parse(lines[i], nullptr, false);
      if (event.value("event", "") != "old") continue;  // the session's start
      const int n = event["parameters"]["n"];
      if (previous >= 0) {
        EXPECT_EQ(n, previous + 1);
      }
      previous = n;
      ++kept;
    }
    if (c.lineBytes < Analytics::MAX_FILE_BYTES / 4) {
      // About half the cap's worth of the newest old lines, up to the last whole one.
      EXPECT_GT(kept, Analytics::MAX_FILE_BYTES / 2 / (c.lineBytes + 60) - 3);
      EXPECT_EQ(previous, static_cast<int>(c.lines) - (c.endsInHalfALine ? 2 : 1));
    }
    for (const auto& line : lines) {
      EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded())
          << "a broken line: " << line.substr(0, 60);
    }
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
    fs::remove_all(dir);
  }
}

}  // namespace
