// A data folder the game cannot write (read-only, full, missing and impossible to make):
// the game plays, says once that progress cannot be kept, keeps its progress in memory
// for the run, and loses nothing that was on the device.
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "engine/analytics/analytics.h"
#include "engine/data_folder.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "reliability_support.h"

namespace {

namespace fs = std::filesystem;
using reliability::FreshDir;
using reliability::ReadAll;
using reliability::RunGame;

const char* DATA_LINE = "[DataFolder] Write: progress cannot be kept";

// Tallo 3 counted to the end with Space: the game stores Tallo 4 and the tutorial flag,
// and writes a "tl_complete" event.
std::string PlayATallo() {
  std::string script = "wait 2\n";
  for (int i = 0; i < 10; ++i) script += "key Space\nwait 1.2\n";
  return script + "wait 6\n";
}

// A small tmpfs of its own, unmounted at the end; not there when mounting is not
// allowed (the test then skips).
class ScratchMount {
 public:
  explicit ScratchMount(const fs::path& at) : path(at) {
    fs::create_directories(path);
    mounted = ::mount("none", path.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~ScratchMount() {
    if (mounted) ::umount2(path.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted; }
  bool MakeReadOnly() {
    return ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  // Writes filler until the disk is full.
  void Fill() {
    std::ofstream out(path / "filler", std::ios::binary);
    const std::string block(512, 'x');
    while (out.write(block.data(), block.size()) && out.flush()) {
    }
  }

 private:
  fs::path path;
  bool mounted = false;
};

struct Outcome {
  reliability::GameRun run;
  size_t dataLines = 0;
  size_t otherErrors = 0;
};

Outcome Play(const fs::path& dir, const fs::path& dataDir) {
  Outcome o;
  o.run = RunGame(dir, PlayATallo(), "--scene Game", {}, dataDir);
  for (const auto& line : o.run.Lines("error")) {
    (line.rfind(DATA_LINE, 0) == 0 ? o.dataLines : o.otherErrors) += 1;
  }
  return o;
}

void ExpectPlayedOn(const Outcome& o, int talloAfter) {
  EXPECT_FALSE(o.run.crashed) << o.run.output;
  EXPECT_EQ(o.run.exitCode, 0) << o.run.output;
  EXPECT_EQ(o.otherErrors, 0u) << o.run.output;
  EXPECT_NE(o.run.output.find("eventName=tl_complete"), std::string::npos) << o.run.output;
  // The progress of the run is kept in memory: the next Tallo is up.
  EXPECT_NE(o.run.dump.dump().find("\"TALLO_NUMBER\":" + std::to_string(talloAfter)),
            std::string::npos);
}

TEST(ReliabilityDataFolder, AMissingFolderIsMadeAndAnImpossibleOneIsReportedOnce) {
  const fs::path dir = FreshDir("data_missing");
  {
    SCOPED_TRACE("missing: made on first use");
    const Outcome o = Play(dir, dir / "not" / "there");
    ExpectPlayedOn(o, 2);
    EXPECT_EQ(o.dataLines, 0u);
    EXPECT_NE(ReadAll(dir / "not" / "there" / "settings.json").find("\"KEY_TALLO_NUMBER\": 2"),
              std::string::npos);
  }
  {
    SCOPED_TRACE("missing and impossible: a file stands where the folder should be");
    std::ofstream(dir / "blocker") << "";
    const Outcome o = Play(dir, dir / "blocker" / "data");
    ExpectPlayedOn(o, 2);
    EXPECT_EQ(o.dataLines, 1u) << o.run.output;
  }
}

TEST(ReliabilityDataFolder, AReadOnlyOrFullFolderKeepsWhatItHoldsAndIsReportedOnce) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full" : "read-only");
    const fs::path dir = FreshDir(full ? "data_full" : "data_read_only");
    ScratchMount disk(dir / "disk");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    const fs::path data = dir / "disk" / "data";
    fs::create_directories(data / "analytics");
    const std::string settings = "{\"KEY_TALLO_NUMBER\": 3}\n";
    const std::string events = "{\"event\":\"app_open\"}\n";
    std::ofstream(data / "settings.json") << settings;
    std::ofstream(data / "analytics" / "events.jsonl") << events;
    if (full) {
      disk.Fill();
    } else {
      ASSERT_TRUE(disk.MakeReadOnly());
    }

    const Outcome o = Play(dir, data);
    // The stored Tallo 3 was read and played; Tallo 4 is up, in memory only.
    ExpectPlayedOn(o, 4);
    EXPECT_EQ(o.dataLines, 1u) << o.run.output;
    EXPECT_EQ(ReadAll(data / "settings.json"), settings);
    // A full disk may still take a line into the file's last block; never half of one.
    const std::string after = ReadAll(data / "analytics" / "events.jsonl");
    EXPECT_EQ(after.rfind(events, 0), 0u);
    EXPECT_EQ(after.back(), '\n');
    if (!full) {
      EXPECT_EQ(after, events);
    }
  }
}

// The write-failure seam acts out a full disk for the writers in one process: one line
// for all of them, nothing half-written, and writing resumes when space comes back.
TEST(ReliabilityDataFolder, AFullDiskMidRunLosesNothingAndWritingResumes) {
  const fs::path dir = FreshDir("data_seam");
  engine::ScopedLogCapture log;
  engine::Settings settings(dir);
  engine::Analytics analytics(dir);
  analytics.SetAnalyticsCollectionEnabled(true);
  settings.SetInt("KEY_TALLO_NUMBER", 2);
  analytics.LogEvent("tl_complete", {{"tl", 1}});
  const std::string savedSettings = ReadAll(settings.FilePath());
  const std::string savedEvents = ReadAll(analytics.FilePath());

  engine::DataFolder::SimulateWriteFailure(ENOSPC);
  for (int i = 3; i <= 6; ++i) {
    settings.SetInt("KEY_TALLO_NUMBER", i);
    analytics.LogEvent("tl_complete", {{"tl", i - 1}});
  }
  EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 6);
  EXPECT_FALSE(settings.IsSaved());
  EXPECT_EQ(ReadAll(settings.FilePath()), savedSettings);
  EXPECT_EQ(ReadAll(analytics.FilePath()), savedEvents);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 1u);
  EXPECT_EQ(log->Count(DATA_LINE), 1u);
  EXPECT_TRUE(log->Contains("No space left on device"));

  engine::DataFolder::SimulateWriteFailure(0);
  settings.Flush();
  analytics.LogEvent("tl_complete", {{"tl", 6}});
  EXPECT_TRUE(settings.IsSaved());
  EXPECT_EQ(engine::Settings(dir).GetInt("KEY_TALLO_NUMBER"), 6);
  const std::string events = ReadAll(analytics.FilePath());
  EXPECT_EQ(events.rfind(savedEvents, 0), 0u);
  EXPECT_EQ(std::count(events.begin(), events.end(), '\n'),
            std::count(savedEvents.begin(), savedEvents.end(), '\n') + 1);
}

}  // namespace
