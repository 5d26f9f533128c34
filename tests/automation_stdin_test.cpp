// Drives the real tallos executable step by step through its standard input and output.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A game reading its commands from a pipe (headless, or in a window); its log goes to a
// file.
class Driver {
 public:
  Driver(const fs::path& folder, const std::string& scene, bool headless = true) : dir(folder) {
    int toGame[2];
    int fromGame[2];
    if (::pipe(toGame) != 0 || ::pipe(fromGame) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(toGame[0], 0);
      ::dup2(fromGame[1], 1);
      const std::string log = (dir / "log.txt").string();
      std::freopen(log.c_str(), "w", stderr);
      ::close(toGame[1]);
      ::close(fromGame[0]);
      const std::string data = (dir / "data").string();
      if (headless) {
        ::execl(TALLOS_EXE, TALLOS_EXE, "--headless", "--seed", "7", "--data-dir", data.c_str(),
                "--scene", scene.c_str(), "--script", "-", static_cast<char*>(nullptr));
      } else {
        ::execl(TALLOS_EXE, TALLOS_EXE, "--size", "640x360", "--seed", "7", "--data-dir",
                data.c_str(), "--scene", scene.c_str(), "--script", "-",
                static_cast<char*>(nullptr));
      }
      ::_exit(127);
    }
    ::close(toGame[0]);
    ::close(fromGame[1]);
    in = ::fdopen(toGame[1], "w");
    out = ::fdopen(fromGame[0], "r");
  }
  ~Driver() {
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // Sends one line (any bytes, NUL too) and returns the game's answer to it.
  std::string Send(const std::string& line) {
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), in);
    std::fflush(in);
    return ReadLine();
  }
  // One whole line of the answers, however long.
  std::string ReadLine() {
    std::string line;
    for (int c; (c = std::fgetc(out)) != EOF;) {
      if (c == '\n') return line;
      line.push_back(static_cast<char>(c));
    }
    return line.empty() ? "<end>" : line;
  }
  // The most memory the game has held so far, in kB.
  long PeakMemoryKb() const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
  }
  nlohmann::json Dump(const std::string& name) {
    const std::string path = (dir / name).string();
    EXPECT_EQ(Send("dump " + path), "ok dump " + path);
    std::ifstream file(path);
    return nlohmann::json::parse(file, nullptr, false);
  }
  // Sends lines without reading their answers.
  void SendOnly(const std::string& lines) {
    std::fputs(lines.c_str(), in);
    std::fflush(in);
  }
  // Stops reading the answers: the game's writes then meet a closed pipe.
  void CloseAnswers() {
    std::fclose(out);
    out = nullptr;
  }
  // Closes the input: the run ends and exits with its code.
  int Finish() {
    std::fclose(in);
    in = nullptr;
    if (out) {
      EXPECT_EQ(ReadLine(), "<end>") << "nothing but answers on standard output";
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  fs::path dir;
  pid_t pid = -1;
  std::FILE* in = nullptr;
  std::FILE* out = nullptr;
};

test_support::ScratchDir TempDir(const std::string& name) {
  return test_support::ScratchDir("tallos_automation_", name);
}

// The result points into the dump, so the dump must outlive it.
const nlohmann::json* ManagerState(const nlohmann::json& dump) {
  for (const auto& o : dump["objects"]) {
    for (const auto& c : o["components"]) {
      if (c["type"] == "ManagerGame") return &c["state"];
    }
  }
  return nullptr;
}

TEST(AutomationStdin, PlaysStepByStepFromFreshDumps) {
  const auto dir = TempDir("play");
  Driver game(dir, "Game");
  ASSERT_EQ(game.Send("frames 1"), "ok frames 1");
  // The first Tallo glides in and is greeted; the game then waits for a tap on it.
  ASSERT_EQ(game.Send("wait 2"), "ok wait 2");

  // The clock stands still while the driver thinks.
  const nlohmann::json before = game.Dump("before.json");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const nlohmann::json dump = game.Dump("dump.json");
  ASSERT_TRUE(dump.is_object());
  EXPECT_EQ(dump["time"], before["time"]);
  EXPECT_EQ(dump["frame"], before["frame"]);

  const nlohmann::json* state = ManagerState(dump);
  ASSERT_NE(state, nullptr);
  const std::string current = "Row/Tallo " + std::to_string(state->at("currentBlock").get<int>());
  const nlohmann::json* target = nullptr;
  for (const auto& t : dump["tappable"]) {
    const std::string path = t["path"];
    if (path == current || path.rfind(current + "/", 0) == 0) target = &t;
  }
  ASSERT_NE(target, nullptr) << current << " is not in the tappable list";
  ASSERT_TRUE(target->at("reachable").get<bool>());
  const auto& rect = target->at("rect");
  EXPECT_GT(rect[2].get<double>(), 0.0);
  EXPECT_GT(rect[3].get<double>(), 0.0);
  const double x = rect[0].get<double>() + rect[2].get<double>() / 2;
  const double y = rect[1].get<double>() + rect[3].get<double>() / 2;

  // A malformed line is answered with its error, and the run goes on.
  EXPECT_EQ(game.Send("tap-screen here 3"),
            "error stdin:5: tap-screen: argument 1 'here' is not a number of pixels from "
            "-100000 to 100000");
  EXPECT_EQ(game.Send("bounce"), "error stdin:6: unknown command 'bounce'");
  EXPECT_EQ(game.Send("tap Nowhere"), "error stdin:7: tap: no object at path 'Nowhere'");

  const std::string tap = "tap-screen " + std::to_string(x) + " " + std::to_string(y);
  EXPECT_EQ(game.Send(tap), "ok " + tap);
  EXPECT_EQ(game.Send("frames 3"), "ok frames 3");
  const nlohmann::json after = game.Dump("after.json");
  const nlohmann::json* counting = ManagerState(after);
  ASSERT_NE(counting, nullptr);
  EXPECT_EQ(counting->at("currentState"), "ItemCounting");
  EXPECT_EQ(after["frame"].get<int>(), dump["frame"].get<int>() + 3);

  EXPECT_EQ(game.Finish(), 1) << "the errors fail the run";
}

TEST(AutomationStdin, TheEndOfTheInputEndsTheRun) {
  const auto dir = TempDir("end");
  Driver game(dir, "Sample");
  EXPECT_EQ(game.Send("frames 2"), "ok frames 2");
  EXPECT_EQ(game.Send("log hello"), "ok log hello");
  EXPECT_EQ(game.Finish(), 0);
  std::ifstream log(dir / "log.txt");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("hello"), std::string::npos) << "the log goes to standard error";
}

TEST(AutomationStdin, ADriverThatStopsReadingDoesNotKillTheGame) {
  const auto dir = TempDir("gone");
  Driver game(dir, "Sample");
  EXPECT_EQ(game.Send("frames 1"), "ok frames 1");
  game.CloseAnswers();
  game.SendOnly("frames 2\nlog still here\n");
  EXPECT_EQ(game.Finish(), 0);
  std::ifstream log(dir / "log.txt");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("still here"), std::string::npos);
}

TEST(AutomationStdin, InAWindowTheFramesGoOnWhileTheDriverWaits) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  const auto dir = TempDir("window");
  Driver game(dir, "Sample", false);
  ASSERT_EQ(game.Send("frames 1"), "ok frames 1");
  const nlohmann::json before = game.Dump("before.json");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const nlohmann::json after = game.Dump("after.json");
  EXPECT_GT(after["frame"].get<int>(), before["frame"].get<int>());
  EXPECT_EQ(game.Send("quit"), "ok quit");
  EXPECT_EQ(game.Finish(), 0);
}

// Whatever bytes a line holds and however long it is, each command gets exactly one
// answer line, so the driver stays in step; a line over the limit is refused without
// being kept, and the log keeps only the start of a long line.
TEST(AutomationStdin, EveryLineGetsExactlyOneAnswerLine) {
  const auto dir = TempDir("lines");
  Driver game(dir, "Sample");
  ASSERT_EQ(game.Send("frames 1"), "ok frames 1");
  const std::string longText(20000, 'y');
  struct Case {
    const char* name;
    std::string line;
    std::string answerStart;
  };
  const std::vector<Case> cases = {
      {"a NUL in a command", std::string("frames 1\0junk", 14), "error stdin:"},
      {"a NUL in a text", std::string("log a\0b", 7), "error stdin:"},
      {"a carriage return", "log a\rb", "ok log a"},
      {"a line at the limit", "log " + std::string((1 << 20) - 4, 'x'), "ok log xxx"},
      {"a line over the limit", "log " + std::string(1 << 20, 'x'), "error stdin:"},
      {"a long text", "log " + longText, "ok log yyy"},
      {"a screenshot without a window", "screenshot " + (dir / "s.png").string(), "error stdin:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = game.Send(c.line);
    EXPECT_EQ(answer.rfind(c.answerStart, 0), 0u) << answer.substr(0, 80);
    EXPECT_EQ(answer.find('\0'), std::string::npos);
    EXPECT_EQ(answer.find('\r'), std::string::npos);
    if (c.name == std::string("a line over the limit")) {
      EXPECT_NE(answer.find("longer than 1048576 bytes"), std::string::npos) << answer;
      EXPECT_EQ(answer.find("xxxx"), std::string::npos) << "not quoted";
    }
    EXPECT_EQ(game.Send("frames 1"), "ok frames 1") << "still in step";
  }
  // A line far over the limit costs no memory beyond it.
  const long before = game.PeakMemoryKb();
  ASSERT_EQ(game.Send("log " + std::string(64 << 20, 'z')).rfind("error stdin:", 0), 0u);
  EXPECT_EQ(game.Send("frames 1"), "ok frames 1");
  EXPECT_LT(game.PeakMemoryKb() - before, 8 * 1024) << "kB";

  const nlohmann::json dump = game.Dump("lines.json");
  size_t longest = 0;
  for (const auto& line : dump["log"])
    longest = std::max(longest, line["text"].get<std::string>().size());
  EXPECT_LT(longest, 4200u) << "the log keeps the start of long lines";
  EXPECT_EQ(game.Finish(), 1) << "the refused lines fail the run";
}

}  // namespace
