// The settings file under SIGKILL: a process that saves settings as fast as it can is
// killed at random moments, again and again on the same folder. The file must always be
// the old or the new one (whole, parseable, consistent), never torn, and never older
// than the last save that returned.
//
// TALLOS_KILL_ROUNDS sets the number of kills (default 100), e.g. 1000 for a long run:
//   TALLOS_KILL_ROUNDS=1000 build/default/tallos_tests --gtest_filter='ReliabilityKill.*'
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "engine/settings.h"
#include "reliability_support.h"

namespace {

namespace fs = std::filesystem;

// The padding saved with count n: its length changes with every save, so a file cut
// short or mixed from two saves does not match.
std::string Padding(int n) {
  return std::string(static_cast<size_t>(n % 61) * 37, static_cast<char>('a' + n % 26));
}

// Saves count after count, each with its padding, and reports every save that returned.
[[noreturn]] void SaveForever(const fs::path& dir, int ackFd) {
  engine::Settings settings(dir);
  int n = settings.GetInt("N");
  for (;;) {
    ++n;
    settings.SetString("P", Padding(n));
    settings.SetInt("N", n);
    if (::write(ackFd, &n, sizeof n) != sizeof n) ::_exit(1);
  }
}

int Rounds() {
  const char* text = std::getenv("TALLOS_KILL_ROUNDS");
  const int rounds = text ? std::atoi(text) : 0;
  return rounds > 0 ? rounds : 100;
}

TEST(ReliabilityKill, SettingsAreTheOldOrTheNewFileAfterEverySigkill) {
  const auto dir = reliability::FreshDir("kill");
  const fs::path file = dir / "settings.json";
  std::mt19937 random(12345);
  int lastSeen = 0;  // the count in the file, which each run starts from
  int midWrite = 0;  // kills that left a temp file behind: the write was under way
  const int rounds = Rounds();
  for (int round = 0; round < rounds; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      SaveForever(dir, fds[1]);
    }
    ::close(fds[1]);
    int saved = lastSeen;  // the last save of this run known to have returned
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(500, 15000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
    int n = 0;
    while (::read(fds[0], &n, sizeof n) == sizeof n) saved = n;
    ::close(fds[0]);
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().starts_with("settings.json.tmp-")) {
        ++midWrite;
        break;
      }
    }

    SCOPED_TRACE("round " + std::to_string(round) + ", last save " + std::to_string(saved));
    if (saved == 0 && !fs::exists(file)) continue;  // killed before its first save
    const auto root = nlohmann::json::parse(reliability::ReadAll(file), nullptr, false);
    ASSERT_TRUE(root.is_object()) << "torn file: " << reliability::ReadAll(file);
    const int stored = root.value("N", 0);
    // N is written after P: a file holds the same N with its P, or P one ahead.
    const std::string padding = root.value("P", std::string());
    EXPECT_TRUE(padding == Padding(stored) || padding == Padding(stored + 1)) << stored;
    EXPECT_GE(stored, saved) << "a save that returned was lost";
    EXPECT_GE(stored, lastSeen) << "the file went back to an older save";
    EXPECT_LE(stored, saved + 1);
    lastSeen = stored;
  }
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
  }
  EXPECT_GT(lastSeen, 0);
  std::printf("[ReliabilityKill] %d kills, %d saves in all, %d kills during a write\n", rounds,
              lastSeen, midWrite);
}

}  // namespace
