// Runs the real tallos executable headless with a script and checks its dump.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// When no dump file could be opened, dump stays JSON null; when the file holds broken JSON it is a
// discarded value. Neither is an object, so the tests assert is_object() before they look up keys.
struct RunResult {
  int exitCode;
  nlohmann::json dump;
};

// Builds one shell line, runs it to its end and reads back the dump. The arguments and paths go in
// unquoted, so the shell splits them at spaces: that lets one string carry several options, but a
// path must not contain a space. Runs given the same dir share its data folder and overwrite the
// same dump.json and out.txt.
RunResult RunTallos(const std::string& arguments, const fs::path& dir) {
  const fs::path dump = dir / "dump.json";
  const std::string command = std::string(TALLOS_EXE) + " --headless --seed 7 --data-dir " +
                              (dir / "data").string() + " --dump " + dump.string() + " " +
                              arguments + " > " + (dir / "out.txt").string() + " 2>&1";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code itself, so the code has to be taken out
  // with WEXITSTATUS.
  RunResult run{WEXITSTATUS(status), nullptr};
  std::ifstream in(dump);
  // The false turns off parse exceptions, so a half-written dump fails a test's own check instead
  // of throwing out of this helper.
  if (in) run.dump = nlohmann::json::parse(in, nullptr, false);
  return run;
}

test_support::ScratchDir TempDir(const std::string& name) {
  return test_support::ScratchDir("tallos_smoke_", name);
}

// Returns a pointer into the dump, valid only while that dump lives unchanged, or nullptr when no
// object has the path. The const lookup adds no keys, so the dump must already hold "objects" and
// each object a "path".
const nlohmann::json* FindObject(const nlohmann::json& dump, const std::string& path) {
  for (const auto& o : dump["objects"]) {
    if (o["path"] == path) return &o;
  }
  return nullptr;
}

TEST(AppSmoke, SampleSceneRunsScriptAndDumps) {
  const auto dir = TempDir("sample");
  const std::string script = std::string(TALLOS_SOURCE_DIR) + "/assets/scripts/smoke.txt";
  RunResult run = RunTallos("--scene Sample --script " + script, dir);
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_TRUE(run.dump.is_object());
  // 30 frames, then half a second at 60 frames a second.
  EXPECT_EQ(run.dump["frame"].get<int>(), 60);
  const nlohmann::json* table = FindObject(run.dump, "Turntable");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->at("components")[0]["type"], "Spin");
  EXPECT_NEAR(table->at("components")[0]["state"]["turned"].get<double>(), 40.0, 1e-3);
  ASSERT_NE(FindObject(run.dump, "Turntable/Red Cube"), nullptr);
  bool sawDone = false;
  for (const auto& line : run.dump["log"]) sawDone |= line["text"] == "smoke: done";
  EXPECT_TRUE(sawDone);
}

TEST(AppSmoke, ScriptErrorsMakeTheRunFail) {
  const auto dir = TempDir("errors");
  const fs::path script = dir / "bad.txt";
  std::ofstream(script) << "frames 2\nfly away\ntap Nowhere/At/All\nwait soon\nquit\n";
  RunResult run = RunTallos("--scene Sample --script " + script.string(), dir);
  EXPECT_NE(run.exitCode, 0);
  ASSERT_TRUE(run.dump.is_object());
  std::string errors;
  for (const auto& line : run.dump["log"]) {
    if (line["level"] == "error") errors += line["text"].get<std::string>() + "\n";
  }
  EXPECT_NE(errors.find("bad.txt:2: unknown command 'fly'"), std::string::npos) << errors;
  EXPECT_NE(errors.find("no object at path 'Nowhere/At/All'"), std::string::npos) << errors;
  EXPECT_NE(errors.find("bad.txt:4: wait: argument 1 'soon' is not a number of seconds"),
            std::string::npos)
      << errors;
}

// The game goes on with the first scene, but the run reports that it did not start as
// asked.
TEST(AppSmoke, UnknownSceneFallsBackToTheFirstSceneAndFailsTheRun) {
  const auto dir = TempDir("unknown");
  RunResult run = RunTallos("--scene NoSuchScene --quit-after 0.1", dir);
  EXPECT_NE(run.exitCode, 0);
  ASSERT_TRUE(run.dump.is_object());
  std::ifstream buildList(std::string(TALLOS_SOURCE_DIR) + "/assets/scenes/build.json");
  const std::string first = nlohmann::json::parse(buildList)["scenes"][0]["name"];
  bool loadedFirst = false;
  for (const auto& scene : run.dump["scenes"]) loadedFirst |= scene["name"] == first;
  EXPECT_TRUE(loadedFirst) << run.dump["scenes"].dump();
}

}  // namespace

namespace {

// The window, the renderer and the UI together: the sample scene's button turns the
// turntable the other way when tapped through the real input path.
TEST(AppSmoke, TappingTheSampleButtonReversesTheTurntable) {
  const auto dir = TempDir("tap");
  const fs::path script = dir / "tap.txt";
  std::ofstream(script) << "frames 5\ntap Canvas/Reverse Button\nframes 5\nquit\n";
  RunResult run = RunTallos("--scene Sample --script " + script.string(), dir);
  ASSERT_EQ(run.exitCode, 0);
  const nlohmann::json* table = FindObject(run.dump, "Turntable");
  ASSERT_NE(table, nullptr);
  EXPECT_LT(table->at("components")[0]["degreesPerSecond"][1].get<double>(), 0.0);
}

}  // namespace

namespace {

// Joins the error lines of the log into one text, so that a test can search them whatever their
// order and print them when it fails.
std::string Errors(const nlohmann::json& dump) {
  std::string errors;
  for (const auto& line : dump["log"]) {
    if (line["level"] == "error") errors += line["text"].get<std::string>() + "\n";
  }
  return errors;
}

// A script's run ends once its last command has run to its end, so a dump at exit sees
// the last wait through.
TEST(AppSmoke, TheRunEndsWhenTheLastCommandHasFinished) {
  struct Case {
    const char* script;
    int frames;
  };
  const Case cases[] = {
      {"frames 5\n", 5},
      {"wait 0.5\n", 30},
      {"frames 3\nwait 0.25\n", 18},
      {"wait 0.1\nframes 0\n", 6},
      {"frames 2\nquit\nframes 50\n", 2},
  };
  const auto dir = TempDir("timing");
  for (const Case& c : cases) {
    const fs::path script = dir / "timing.txt";
    std::ofstream(script) << c.script;
    RunResult run = RunTallos("--scene Sample --script " + script.string(), dir);
    EXPECT_EQ(run.exitCode, 0) << c.script;
    ASSERT_TRUE(run.dump.is_object()) << c.script;
    EXPECT_EQ(run.dump["frame"].get<int>(), c.frames) << c.script;
  }
}

// A script that cannot be read ends the run before its first frame, as a failure.
TEST(AppSmoke, AnUnreadableScriptStopsTheRunAtOnce) {
  const auto dir = TempDir("noscript");
  for (const fs::path& script : {dir / "missing.txt", fs::path(dir)}) {
    RunResult run = RunTallos("--scene Sample --script " + script.string(), dir);
    EXPECT_NE(run.exitCode, 0) << script;
    ASSERT_TRUE(run.dump.is_object()) << script;
    EXPECT_EQ(run.dump["frame"].get<int>(), 0) << script;
    EXPECT_NE(Errors(run.dump).find("cannot read the script file. Detail=" + script.string()),
              std::string::npos)
        << Errors(run.dump);
  }
}

// Bytes that are not UTF-8, in the settings file and in the script, still give a dump.
TEST(AppSmoke, ADumpIsWrittenWhateverBytesCameIn) {
  const auto dir = TempDir("bytes");
  fs::create_directories(dir / "data");
  {
    std::ofstream settings(dir / "data" / "settings.json", std::ios::binary);
    for (int i = 0; i < 512; ++i) settings.put(static_cast<char>((i * 37 + 11) % 256));
  }
  const fs::path script = dir / "bytes.txt";
  std::ofstream(script, std::ios::binary) << "log caf\xC3\xA9 \xFF\xFE\x1B[31m\n"
                                          << "\x80\x81 junk\nframes 2\n";
  RunResult run = RunTallos("--scene Sample --script " + script.string(), dir);
  EXPECT_NE(run.exitCode, 0) << "the junk line is an error";
  ASSERT_TRUE(run.dump.is_object()) << "no dump, or not JSON";
  EXPECT_EQ(run.dump["frame"].get<int>(), 2);
  bool sawLine = false;
  for (const auto& line : run.dump["log"]) {
    sawLine |= line["text"] == "caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD[31m";
  }
  EXPECT_TRUE(sawLine) << run.dump["log"].dump();
  EXPECT_NE(Errors(run.dump).find("bytes.txt:2: unknown command"), std::string::npos);
}

// Without a display the game says so in one line and fails, instead of running on a
// window nobody can see.
TEST(AppSmoke, WithoutADisplayTheWindowedRunFailsAtOnce) {
  const auto dir = TempDir("nodisplay");
  const fs::path out = dir / "out.txt";
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                              std::string(TALLOS_EXE) + " --data-dir " + (dir / "data").string() +
                              " --quit-after 1 > " + out.string() + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (WEXITSTATUS(status) == 0 && text.find("[Window]") != std::string::npos) {
    GTEST_SKIP() << "this machine has a display without X11 or Wayland";
  }
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(text.find("tallos: cannot show the game: no display found"), std::string::npos) << text;
  EXPECT_EQ(text.find("[SceneManager]"), std::string::npos) << "the game did not start";
}

}  // namespace

// A window shows the start scene's background before the scene loads, read from the build
// list and the scene's camera: names and types of another kind there are passed over.
TEST(AppSmoke, AStartSceneWithOddNamesAndTypesStillOpensItsWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  const auto dir = TempDir("oddstart");
  const fs::path assets = dir / "assets";
  fs::create_directories(assets / "scenes");
  for (const auto& entry : fs::directory_iterator(fs::path(TALLOS_SOURCE_DIR) / "assets")) {
    if (entry.path().filename() != "scenes") {
      fs::create_symlink(entry.path(), assets / entry.path().filename());
    }
  }
  std::ofstream(assets / "scenes" / "build.json")
      << R"({"scenes": [{"name": 5, "path": "scenes/odd.json"},
                        {"name": "Odd", "path": "scenes/odd.json"}]})";
  std::ofstream(assets / "scenes" / "odd.json") << R"({"objects": [{"name": "Cam", "components": [
             {"type": 3}, {"type": "Camera", "backgroundColor": "#102030"}]}]})";
  const fs::path out = dir / "out.txt";
  const std::string command = "TALLOS_ASSETS=" + assets.string() + " " + TALLOS_EXE +
                              " --scene Odd --quit-after 0.5 --data-dir " +
                              (dir / "data").string() + " > " + out.string() + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(text.find("terminate called"), std::string::npos) << text;
  EXPECT_NE(text.find("[Scene]"), std::string::npos) << "the scene was loaded: " << text;
  fs::remove_all(dir);
}

// Runs the game (windowed unless `headless`) with a shell redirection of its own for
// standard input; ends it after a minute should it not end.
struct Ended {
  int exitCode;
  std::string output;
};
Ended RunWithInput(const fs::path& dir, bool headless, const std::string& arguments,
                   const std::string& input) {
  const std::string command = "timeout -k 5 60 " + std::string(TALLOS_EXE) +
                              (headless ? " --headless" : " --size 320x180") +
                              " --seed 7 --data-dir " + (dir / "data").string() + " " + arguments +
                              " " + input + " > " + (dir / "out.txt").string() + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(dir / "out.txt");
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
          std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

// A command whose effect did not happen answers an error and fails the run, and so does a
// run whose log could not be written; the same commands that can succeed do.
TEST(AppSmoke, ACommandThatDidNotHappenIsAnError) {
  const bool display = std::getenv("DISPLAY") != nullptr;
  struct Case {
    const char* name;
    bool headless;
    std::string script;
    std::string options;
    const char* error;  // nullptr: the run succeeds
  };
  const auto dir = TempDir("effects");
  const std::string shot = (dir / "shot.png").string();
  const std::vector<Case> cases = {
      {"a screenshot without a window", true, "frames 2\nscreenshot " + shot + "\n", "",
       "screenshot needs a window"},
      {"a screenshot to a full device", false, "frames 2\nscreenshot /dev/full\n", "",
       "screenshot failed"},
      {"a screenshot to a file", false, "frames 2\nscreenshot " + shot + "\n", "", nullptr},
      {"a dump to a full device", true, "frames 1\ndump /dev/full\n", "", "cannot write dump"},
      {"a log to a full device", true, "frames 1\n", "--log /dev/full", "could not be written"},
      {"a log that cannot be opened", true, "frames 1\n", "--log " + (dir / "no" / "log").string(),
       "Cannot open the log file"},
      {"a log to a file", true, "frames 1\n", "--log " + (dir / "log.txt").string(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.headless && !display) continue;
    fs::remove(shot);
    std::ofstream(dir / "script.txt") << c.script;
    const Ended run = RunWithInput(
        dir, c.headless,
        "--scene Sample --script " + (dir / "script.txt").string() + " " + c.options, "");
    if (c.error) {
      EXPECT_EQ(run.exitCode, 1) << run.output;
      EXPECT_NE(run.output.find(c.error), std::string::npos) << run.output;
    } else {
      EXPECT_EQ(run.exitCode, 0) << run.output;
    }
    if (c.script.find(shot) != std::string::npos) {
      EXPECT_EQ(fs::exists(shot), c.error == nullptr);
    }
  }
}

// The end of the input ends the run, in a window too; with standard input closed the
// game reads no other file in its place, and ends as at the end of its input.
TEST(AppSmoke, TheEndOfTheInputEndsEveryRun) {
  const bool display = std::getenv("DISPLAY") != nullptr;
  struct Case {
    const char* name;
    bool headless;
    const char* script;
    const char* input;
  };
  const std::vector<Case> cases = {
      {"a script file in a window", false, "FILE", ""},
      {"empty standard input in a window", false, "-", "< /dev/null"},
      {"closed standard input in a window", false, "-", "0<&-"},
      {"closed standard input headless", true, "-", "0<&-"},
      {"commands then the end in a window", false, "-", "< SCRIPT"},
  };
  const auto dir = TempDir("input_end");
  const fs::path script = dir / "script.txt";
  std::ofstream(script) << "frames 3\nlog all read\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.headless && !display) continue;
    const fs::path dump = dir / "dump.json";
    fs::remove(dump);
    std::string input = c.input;
    if (input == "< SCRIPT") input = "< " + script.string();
    const std::string scriptArgument = std::string(c.script) == "FILE" ? script.string() : "-";
    const Ended run = RunWithInput(
        dir, c.headless, "--scene Sample --script " + scriptArgument + " --dump " + dump.string(),
        input);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(dump)) << run.output;
  }
}
