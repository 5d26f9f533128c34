// A data folder the game cannot write (read-only, full, missing and impossible to make),
// or holding a pipe or device where a file should be, or in use by another instance: the
// game plays, says once for each kind what cannot be kept, keeps its progress in memory
// for the run, and loses nothing that was on the device.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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
const char* ANALYTICS_LINE = "[DataFolder] Write: analytics events cannot be kept";
const char* CRASH_LINE = "[DataFolder] Write: crash reports cannot be kept";
const char* LOST_LINE = "[Settings] Exit: the progress of this run could not be saved";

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
  size_t dataLines = 0;       // progress cannot be kept
  size_t analyticsLines = 0;  // analytics events cannot be kept
  size_t crashLines = 0;      // crash reports cannot be kept
  size_t lostLines = 0;       // the run's progress was not saved, said at its end
  size_t otherErrors = 0;
};

Outcome Play(const fs::path& dir, const fs::path& dataDir,
             const std::string& script = PlayATallo()) {
  Outcome o;
  o.run = RunGame(dir, script, "--scene Game", {}, dataDir);
  for (const auto& line : o.run.Lines("error")) {
    const auto starts = [&](const char* text) { return line.rfind(text, 0) == 0; };
    (starts(DATA_LINE)        ? o.dataLines
     : starts(ANALYTICS_LINE) ? o.analyticsLines
     : starts(CRASH_LINE)     ? o.crashLines
     : starts(LOST_LINE)      ? o.lostLines
                              : o.otherErrors) += 1;
  }
  return o;
}

void ExpectPlayedOn(const Outcome& o, int talloAfter) {
  EXPECT_FALSE(o.run.hung) << o.run.output;
  EXPECT_FALSE(o.run.crashed) << o.run.output;
  EXPECT_EQ(o.run.exitCode, 0) << o.run.output;
  EXPECT_EQ(o.otherErrors, 0u) << o.run.output;
  EXPECT_NE(o.run.output.find("eventName=tl_complete"), std::string::npos) << o.run.output;
  // The progress of the run is kept in memory: the next Tallo is up.
  EXPECT_NE(o.run.dump.dump().find("\"TALLO_NUMBER\":" + std::to_string(talloAfter)),
            std::string::npos);
}

TEST(ReliabilityDataFolder, AMissingFolderIsMadeAndAnImpossibleOneIsReportedOnce) {
  const auto dir = FreshDir("data_missing");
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
    EXPECT_EQ(o.analyticsLines, 1u) << o.run.output;
    EXPECT_EQ(o.lostLines, 1u) << o.run.output;
  }
}

TEST(ReliabilityDataFolder, AReadOnlyOrFullFolderKeepsWhatItHoldsAndIsReportedOnce) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full" : "read-only");
    const auto dir = FreshDir(full ? "data_full" : "data_read_only");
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
    EXPECT_EQ(o.lostLines, 1u) << o.run.output;
    // A full disk may still take the analytics lines into the file's last block.
    EXPECT_EQ(o.analyticsLines, full ? o.analyticsLines : 1u) << o.run.output;
    EXPECT_LE(o.analyticsLines + o.crashLines, 2u) << o.run.output;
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
  const auto dir = FreshDir("data_seam");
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
  // One line for each kind that failed, each naming what cannot be kept.
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 2u);
  EXPECT_EQ(log->Count(DATA_LINE), 1u);
  EXPECT_EQ(log->Count(ANALYTICS_LINE), 1u);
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

  // A save lost after writing had come back is said again.
  engine::DataFolder::SimulateWriteFailure(ENOSPC);
  settings.SetInt("KEY_TALLO_NUMBER", 7);
  engine::DataFolder::SimulateWriteFailure(0);
  EXPECT_EQ(log->Count(DATA_LINE), 2u);
}

// Something other than a file where the game keeps one (a pipe, a device, a socket, a
// folder; or a file where a folder should be): nothing waits on it, it stays as it is,
// and the one line said names what cannot be kept.
TEST(ReliabilityDataFolder, WhatStandsInAFilesPlaceNeverBlocksAndIsNamed) {
  enum class Thing { Pipe, DeviceLink, Socket, Folder, PlainFile };
  struct Case {
    const char* name;
    const char* at;  // in the data folder
    Thing thing;
    const char* line;  // the error line expected, once
  };
  const std::vector<Case> cases = {
      {"settings are a pipe", "settings.json", Thing::Pipe, "[Settings] Load: cannot read"},
      {"settings are a device", "settings.json", Thing::DeviceLink, "[Settings] Load: cannot read"},
      {"events are a pipe", "analytics/events.jsonl", Thing::Pipe, ANALYTICS_LINE},
      {"events are a device", "analytics/events.jsonl", Thing::DeviceLink, ANALYTICS_LINE},
      {"events are a socket", "analytics/events.jsonl", Thing::Socket, ANALYTICS_LINE},
      {"events are a folder", "analytics/events.jsonl", Thing::Folder, ANALYTICS_LINE},
      {"analytics is a file", "analytics", Thing::PlainFile, ANALYTICS_LINE},
      {"crash reports are a file", "crash_reports", Thing::PlainFile, CRASH_LINE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = FreshDir("special");
    const fs::path data = dir / "data";
    const fs::path at = data / c.at;
    fs::create_directories(at.parent_path());
    int listener = -1;
    switch (c.thing) {
      case Thing::Pipe:
        ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
        break;
      case Thing::DeviceLink:
        fs::create_symlink("/dev/zero", at);
        break;
      case Thing::Socket: {
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(at.string().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, at.c_str());
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::listen(listener, 1);
        break;
      }
      case Thing::Folder:
        fs::create_directories(at);
        break;
      case Thing::PlainFile:
        std::ofstream(at) << "not a folder\n";
        break;
    }
    const fs::file_type before = fs::symlink_status(at).type();
    const Outcome o = Play(dir, data, "wait 2\n");
    if (listener >= 0) ::close(listener);
    EXPECT_FALSE(o.run.hung) << o.run.output;
    EXPECT_FALSE(o.run.crashed) << o.run.output;
    EXPECT_EQ(o.run.exitCode, 0) << o.run.output;
    size_t named = 0;
    for (const auto& line : o.run.Lines("error")) named += line.rfind(c.line, 0) == 0;
    EXPECT_EQ(named, 1u) << o.run.output;
    if (std::string(c.line) != DATA_LINE) {
      EXPECT_EQ(o.dataLines, 0u) << "progress is kept: " << o.run.output;
    }
    EXPECT_EQ(fs::symlink_status(at).type(), before) << "left as it was";
  }
}

// A second instance on the same data folder (a double click on the icon) plays on the
// stored progress and keeps its own in memory only, saying so once; the folder's one
// writer is the instance that holds it.
TEST(ReliabilityDataFolder, ASecondInstanceNeverWritesTheFolder) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "another instance holds the folder" : "the folder is free");
    const auto dir = FreshDir(held ? "second" : "first");
    const fs::path data = dir / "data";
    fs::create_directories(data / "analytics");
    const std::string settings = "{\"KEY_TALLO_NUMBER\": 3}\n";
    const std::string events = "{\"event\":\"app_open\"}\n";
    std::ofstream(data / "settings.json") << settings;
    std::ofstream(data / "analytics" / "events.jsonl") << events;
    // Stands for the first instance: a lock of another open folder.
    const int first = ::open(data.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(first, 0);
    if (held) {
      ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
    }

    const Outcome o = Play(dir, data);
    ::close(first);
    ExpectPlayedOn(o, 4);
    EXPECT_EQ(o.dataLines + o.analyticsLines + o.lostLines, 0u) << o.run.output;
    const std::string lockLine = "[DataFolder] Lock: another Tallos is using";
    EXPECT_EQ(o.run.output.find(lockLine) != std::string::npos, held) << o.run.output;
    EXPECT_EQ(o.run.output.find(lockLine), o.run.output.rfind(lockLine)) << "one line";
    if (held) {
      EXPECT_EQ(ReadAll(data / "settings.json"), settings);
      EXPECT_EQ(ReadAll(data / "analytics" / "events.jsonl"), events);
    } else {
      EXPECT_NE(ReadAll(data / "settings.json").find("\"KEY_TALLO_NUMBER\": 4"), std::string::npos);
      EXPECT_NE(ReadAll(data / "analytics" / "events.jsonl"), events);
    }
    for (const auto& entry : fs::directory_iterator(data)) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
