// Runs the real tallos executable headless with a script and checks its dump.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode;
  nlohmann::json dump;
};

RunResult RunTallos(const std::string& arguments, const fs::path& dir) {
  const fs::path dump = dir / "dump.json";
  const std::string command = std::string(TALLOS_EXE) + " --headless --seed 7 --data-dir " +
                              (dir / "data").string() + " --dump " + dump.string() + " " +
                              arguments + " > " + (dir / "out.txt").string() + " 2>&1";
  const int status = std::system(command.c_str());
  RunResult run{WEXITSTATUS(status), nullptr};
  std::ifstream in(dump);
  if (in) run.dump = nlohmann::json::parse(in, nullptr, false);
  return run;
}

fs::path TempDir(const std::string& name) {
  fs::path dir =
      fs::temp_directory_path() / ("tallos_smoke_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

const nlohmann::json* FindObject(const nlohmann::json& dump, const std::string& path) {
  for (const auto& o : dump["objects"]) {
    if (o["path"] == path) return &o;
  }
  return nullptr;
}

TEST(AppSmoke, SampleSceneRunsScriptAndDumps) {
  const fs::path dir = TempDir("sample");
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
  const fs::path dir = TempDir("errors");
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
  const fs::path dir = TempDir("unknown");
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
  const fs::path dir = TempDir("tap");
  const fs::path script = dir / "tap.txt";
  std::ofstream(script) << "frames 5\ntap Canvas/Reverse Button\nframes 5\nquit\n";
  RunResult run = RunTallos("--scene Sample --script " + script.string(), dir);
  ASSERT_EQ(run.exitCode, 0);
  const nlohmann::json* table = FindObject(run.dump, "Turntable");
  ASSERT_NE(table, nullptr);
  EXPECT_LT(table->at("components")[0]["degreesPerSecond"][1].get<double>(), 0.0);
}

}  // namespace
