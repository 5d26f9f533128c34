// Crash reports: a child process that crashes on purpose leaves a report (only with
// collection on), and the next start of the game says that one is waiting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/crash/crash_reporter.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

// Hands back an existing, empty directory, even if an earlier process with the same id left files
// there.
fs::path TempDir(const std::string& name) {
  fs::path dir =
      fs::temp_directory_path() / ("tallos_crash_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// With the error code, a missing crash_reports directory gives an empty list and not an exception;
// the tests use that to show that no report was written.
std::vector<fs::path> Reports(const fs::path& dataDir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(dataDir / "crash_reports", ec), end; !ec && it != end; ++it) {
    out.push_back(it->path());
  }
  return out;
}

// Runs `body` in a child process and returns its wait status.
template <class Body>
int InChild(Body body) {
  // The body runs in a copy of the test program, so its signal, its handlers and its log lines do
  // not reach the tests that follow.
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    // Ends the child at once, without running the test program's exit handlers in the copy. The
    // caller then sees a normal exit, and its check for a signal fails.
    _exit(3);  // the body should not return
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(ServicesCrashTest, AFatalSignalWritesAReportWithCollectionOn) {
  for (int signal : {SIGSEGV, SIGABRT}) {
    const fs::path dir = TempDir("on_" + std::to_string(signal));
    const int status = InChild([&] {
      // Installed inside the child, so the crash handlers disappear with it.
      engine::CrashReporter::Install(dir, "9.9.9");
      engine::CrashReporter::SetCollectionEnabled(true);
      for (int i = 0; i < 20; ++i) engine::Log::Info("line " + std::to_string(i));
      engine::Log::Warning("the last thing before the crash");
      raise(signal);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);  // the process still ends by its signal
    const auto reports = Reports(dir);
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = ReadAll(reports[0]);
    const std::string name = signal == SIGSEGV ? "SIGSEGV (11)" : "SIGABRT (6)";
    EXPECT_NE(report.find("signal: " + name), std::string::npos) << report;
    EXPECT_NE(report.find("version: 9.9.9"), std::string::npos);
    // Matches only the century, so the test holds for any date from 2000 to 2099.
    EXPECT_NE(report.find("time: 20"), std::string::npos);
    EXPECT_NE(report.find("backtrace:\n"), std::string::npos);
    EXPECT_NE(report.find("[W] the last thing before the crash"), std::string::npos);
    EXPECT_NE(report.find("[I] line 19"), std::string::npos);
    EXPECT_EQ(report.find("[I] line 3\n"), std::string::npos);  // only the last lines
    fs::remove_all(dir);
  }
}

TEST(ServicesCrashTest, WithCollectionOffNothingIsWritten) {
  const fs::path dir = TempDir("off");
  const int status = InChild([&] {
    engine::CrashReporter::Install(dir, "9.9.9");
    // The reporter is installed but collection was never switched on, so the signal must end the
    // process as usual.
    raise(SIGSEGV);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  // Not even the empty directory may appear.
  EXPECT_FALSE(fs::exists(dir / "crash_reports"));
  fs::remove_all(dir);
}

// Runs the game's executable headless (from the Row scene unless `extra` names one);
// returns its wait status.
int RunGame(const std::vector<std::string>& extra, const fs::path& dataDir, const fs::path& out) {
  std::vector<std::string> args = {TALLOS_EXE, "--headless", "--seed",
                                   "1",        "--data-dir", dataDir.string()};
  // The default scene is added only when the caller names none, so the game does not get two
  // --scene options.
  if (std::find(extra.begin(), extra.end(), "--scene") == extra.end()) {
    args.insert(args.end(), {"--scene", "Row"});
  }
  args.insert(args.end(), extra.begin(), extra.end());
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Standard output and standard error go to the same file, so a failing test can print
    // everything the game said.
    dup2(fd, 1);
    dup2(fd, 2);
    // execv wants an array of writable strings that ends in a null pointer. The pointers lead into
    // `args`, which must stay unchanged until the call.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if the game could not be started. The caller then sees an exit with 127 in
    // place of a signal or a 0.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(ServicesCrashTest, TheGameReportsItsCrashAndTheNextStartSaysSo) {
  const fs::path dir = TempDir("game");
  // Both runs use the same "data" directory; that is how the second one comes to find the report
  // of the first.
  const int crashed = RunGame({"--crash-after", "0.5"}, dir / "data", dir / "first.txt");
  ASSERT_TRUE(WIFSIGNALED(crashed)) << ReadAll(dir / "first.txt");
  const auto reports = Reports(dir / "data");
  ASSERT_EQ(reports.size(), 1u) << ReadAll(dir / "first.txt");
  const std::string report = ReadAll(reports[0]);
  EXPECT_NE(report.find("version: " TALLOS_VERSION), std::string::npos);
  // The game logs this just before it crashes, so finding it shows that the log's last lines
  // reached the report.
  EXPECT_NE(report.find("Crashing on purpose"), std::string::npos) << report;

  const int again = RunGame({"--quit-after", "0.1", "--dump", (dir / "dump.json").string()},
                            dir / "data", dir / "second.txt");
  ASSERT_TRUE(WIFEXITED(again));
  EXPECT_EQ(WEXITSTATUS(again), 0);
  EXPECT_NE(ReadAll(dir / "second.txt").find("a crash report from an earlier run is waiting"),
            std::string::npos);
  // Each start of the game opened analytics once, written on the device and in the dump.
  const std::string events = ReadAll(dir / "data" / "analytics" / "events.jsonl");
  size_t opens = 0;
  // Each search begins one character past the last hit, so an occurrence is not counted twice.
  for (size_t at = events.find("\"app_open\""); at != std::string::npos;
       at = events.find("\"app_open\"", at + 1)) {
    ++opens;
  }
  // The events file collects both runs, while the dump checked next holds only the second one: two
  // openings here and one there.
  EXPECT_EQ(opens, 2u) << events;
  const auto dump = nlohmann::json::parse(ReadAll(dir / "dump.json"), nullptr, false);
  ASSERT_TRUE(dump.is_object());
  ASSERT_EQ(dump["analytics"].size(), 1u);
  EXPECT_EQ(dump["analytics"][0]["event"], "app_open");

  // Without analytics the crash reporter is never switched on.
  const int failing =
      RunGame({"--analytics-fail", "--crash-after", "0.5"}, dir / "other", dir / "third.txt");
  ASSERT_TRUE(WIFSIGNALED(failing));
  EXPECT_TRUE(Reports(dir / "other").empty());
  EXPECT_NE(ReadAll(dir / "third.txt").find("UnavailableOther"), std::string::npos);
  fs::remove_all(dir);
}

// Analytics and crash reports start with the boot scene: a run that never enters the
// game keeps its "app_open", and a crash on the title leaves a report that names the
// program's build id.
TEST(ServicesCrashTest, FromTheBootSceneOnARunThatNeverPlaysIsKeptAndReported) {
  const fs::path dir = TempDir("boot");
  // The 2.5 seconds must be enough for Boot to give way to the title; the check on the last scene
  // proves that they were.
  const int quiet =
      RunGame({"--scene", "Boot", "--quit-after", "2.5", "--dump", (dir / "dump.json").string()},
              dir / "data", dir / "first.txt");
  ASSERT_TRUE(WIFEXITED(quiet)) << ReadAll(dir / "first.txt");
  const auto dump = nlohmann::json::parse(ReadAll(dir / "dump.json"), nullptr, false);
  ASSERT_TRUE(dump.is_object());
  std::string last;
  for (const auto& scene : dump["scenes"]) {
    // DontDestroyOnLoad holds objects that outlive scene changes and can stand anywhere in the
    // list, so it is passed over to find the scene the run had reached.
    if (scene.value("name", "") != "DontDestroyOnLoad") last = scene.value("name", "");
  }
  EXPECT_EQ(last, "Title");
  EXPECT_NE(ReadAll(dir / "data" / "analytics" / "events.jsonl").find("\"app_open\""),
            std::string::npos);

  const int crashed =
      RunGame({"--scene", "Boot", "--crash-after", "2.5"}, dir / "data", dir / "second.txt");
  ASSERT_TRUE(WIFSIGNALED(crashed)) << ReadAll(dir / "second.txt");
  const auto reports = Reports(dir / "data");
  // The quiet run before it used the same directory and ended normally, so the one report belongs
  // to the crash.
  ASSERT_EQ(reports.size(), 1u) << ReadAll(dir / "second.txt");
  const std::string report = ReadAll(reports[0]);
  const size_t at = report.find("\nbuild-id: ");
  ASSERT_NE(at, std::string::npos) << report;
  // The matched text is 11 characters long, counting its leading newline, so the id starts at `at
  // + 11`. The search for the line's end starts at `at + 1` to step over that same newline.
  const std::string id = report.substr(at + 11, report.find('\n', at + 1) - at - 11);
  // Forty hex digits stand for 20 bytes, the length of a SHA-1 build id; the next check allows
  // lower-case digits only.
  EXPECT_EQ(id.size(), 40u) << id;
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  EXPECT_NE(report.find("Title"), std::string::npos) << report;
  fs::remove_all(dir);
}

}  // namespace
