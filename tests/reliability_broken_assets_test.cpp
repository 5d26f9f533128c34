// Every kind of asset broken on purpose, one file per case, through the whole game: a
// copy of the assets (links to the real files, but for the broken one) is played headless
// by a short script. The game must not crash, must say what is wrong in error lines that
// name the file (one, or a small bound given with the case), and must play on to the end
// of the script in the scene asked for (or, for a broken scene file, the scene it falls
// back on).
#include <gtest/gtest.h>

#include <random>

#include "reliability_support.h"

namespace {

namespace fs = std::filesystem;
using reliability::FreshDir;
using reliability::RunGame;

enum class Break { Missing, Truncated, WrongType, Garbage };

const char* BreakName(Break kind) {
  switch (kind) {
    case Break::Missing:
      return "missing";
    case Break::Truncated:
      return "truncated";
    case Break::WrongType:
      return "wrong type";
    case Break::Garbage:
      return "garbage";
  }
  return "";
}

struct Case {
  const char* file;
  Break kind;
  const char* scene;
  size_t maxErrors;        // error lines at most (all of them)
  int exitCode;            // 1 when the first scene itself cannot be loaded
  const char* playsScene;  // the scene running at the end (Space on the title plays)
};

// Counting Tallo 1 to the end with Space (sounds, lip-sync, figures, the reward video).
const char* GAME_SCRIPT = "wait 2\nkey Space\nwait 1.2\nkey Space\nwait 1.2\nkey Space\nwait 8\n";
const char* SHORT_SCRIPT = "wait 3\nkey Space\nwait 3\n";

// Bounds above one line, and why:
//   scene files: the file's line, the scene manager's failed load, and the start's when it
//     was the first scene; the scene is not read again in the run.
//   a missing file a scene refers to: the scene's line at load (once, however many
//     objects refer to it) and the user's own when it is needed (a clip, a video: the
//     loader's and the panel's).
//   the figure prefab: the file, and the empty figure group the turn meets.
//   the Tallo prefab: the file, and the builder's one line for its empty row.
const Case CASES[] = {
    {"scenes/game.json", Break::Garbage, "Game", 3, 1, ""},
    {"scenes/title.json", Break::Truncated, "Boot", 2, 1, ""},
    {"scenes/build.json", Break::Missing, "Game", 3, 1, ""},
    {"prefabs/game/figure.json", Break::Garbage, "Game", 2, 0, "Game"},
    {"prefabs/tallo/cube.json", Break::Missing, "Game", 3, 0, "Game"},
    {"prefabs/tallo/tallo.json", Break::WrongType, "Game", 2, 0, "Game"},
    {"prefabs/frontend/parent_gate.json", Break::Truncated, "Title", 1, 0, "Game"},
    {"data/tallo_shapes.json", Break::Garbage, "Game", 1, 0, "Game"},
    {"data/tallo_shapes.json", Break::Missing, "Game", 1, 0, "Game"},
    {"art/cube/glow.svg", Break::Garbage, "Game", 1, 0, "Game"},
    {"art/cube/glow.svg", Break::WrongType, "Game", 1, 0, "Game"},
    {"localization/StringAssetTable/en.json", Break::Garbage, "Title", 1, 0, "Game"},
    {"localization/FontAssetTable/en.json", Break::WrongType, "Title", 1, 0, "Game"},
    {"localization/locales.json", Break::Truncated, "Title", 1, 0, "Game"},
    {"audio/groups.json", Break::Truncated, "Game", 1, 0, "Game"},
    {"audio/mixers.json", Break::WrongType, "Game", 1, 0, "Game"},
    {"audio/voice/en/narrator_count_01.ogg", Break::Truncated, "Game", 1, 0, "Game"},
    {"audio/voice/en/tallo_01_count_01.ogg", Break::Garbage, "Game", 1, 0, "Game"},
    {"audio/voice/en/tallo_01_count_01.lipsync.json", Break::WrongType, "Game", 1, 0, "Game"},
    {"audio/voice/en/tallo_01_count_01.lipsync.json", Break::Missing, "Game", 2, 0, "Game"},
    {"anim/tallo/body_short_controller.json", Break::Garbage, "Game", 1, 0, "Game"},
    {"anim/game/figure_controller.json", Break::Missing, "Game", 2, 0, "Game"},
    {"anim/game/figure_controller.json", Break::Truncated, "Game", 1, 0, "Game"},
    {"video/tallo_01.webm", Break::Truncated, "Game", 1, 0, "Game"},
    {"video/tallo_01.webm", Break::Missing, "Game", 3, 0, "Game"},
    {"materials/game/meadow.json", Break::Garbage, "Game", 1, 0, "Game"},
};

// A tree of links to every asset, so that a case costs a few milliseconds to make.
void LinkTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(entry.path(), from);
    if (entry.is_directory()) {
      fs::create_directories(target);
    } else {
      fs::create_symlink(entry.path(), target);
    }
  }
}

void BreakFile(const fs::path& file, Break kind) {
  const std::string original = reliability::ReadAll(file);
  fs::remove(file);  // the link, never the real asset
  if (kind == Break::Missing) return;
  std::string broken;
  if (kind == Break::Truncated) broken = original.substr(0, original.size() / 2);
  if (kind == Break::WrongType) {
    broken = file.extension() == ".json" ? "[1, 2, 3]\n" : "{\"not\": \"this kind of file\"}\n";
  }
  if (kind == Break::Garbage) {
    std::mt19937 random(7);
    for (int i = 0; i < 4096; ++i) broken += static_cast<char>(random() & 0xff);
  }
  std::ofstream(file, std::ios::binary) << broken;
}

class ReliabilityBrokenAssets : public testing::TestWithParam<Case> {};

TEST_P(ReliabilityBrokenAssets, OneClearLineNamingTheFileAndTheGamePlaysOn) {
  const Case& c = GetParam();
  const auto dir = FreshDir("asset");
  LinkTree(fs::path(TALLOS_SOURCE_DIR) / "assets", dir / "assets");
  BreakFile(dir / "assets" / c.file, c.kind);

  const std::string scene = c.scene;
  const auto run = RunGame(dir, scene == "Game" && c.exitCode == 0 ? GAME_SCRIPT : SHORT_SCRIPT,
                           "--scene " + scene, dir / "assets");
  EXPECT_FALSE(run.crashed) << run.output;
  EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
  ASSERT_TRUE(run.dump.is_object()) << "the run did not reach its end\n" << run.output;

  const auto errors = run.Lines("error");
  const std::string name = fs::path(c.file).filename().string();
  size_t naming = 0;
  for (const auto& line : errors) naming += line.find(name) != std::string::npos;
  EXPECT_GE(naming, 1u) << run.output;
  EXPECT_LE(errors.size(), c.maxErrors) << run.output;

  std::string playing;
  for (const auto& s : run.dump.value("scenes", nlohmann::json::array())) {
    if (s.value("name", std::string()) != "DontDestroyOnLoad") playing = s.value("name", "");
  }
  if (*c.playsScene) {
    EXPECT_EQ(playing, c.playsScene) << run.dump.value("scenes", nlohmann::json());
  }
  fs::remove_all(dir);
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name = std::string(info.param.file) + "_" + BreakName(info.param.kind);
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, ReliabilityBrokenAssets, testing::ValuesIn(CASES), CaseName);

}  // namespace
