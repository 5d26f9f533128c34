#pragma once
// Builds Tallos from the real templates over a shape file written by the test: the
// asset root is a scratch folder that links the real prefabs, art, materials and clips and
// holds the test's own "data/fixture.json" and the fixture voice clips.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "audio_test_support.h"
#include "character/tallo.h"
#include "character/tallo_data_parser.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace tallo_test {

// Each component of `actual` within `tolerance` of `expected`; `what` names the case.
inline void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, const std::string& what,
                      float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

using Grid = std::vector<std::vector<std::string>>;

struct FixtureShape {
  Grid rows;
  nlohmann::json offsets = nlohmann::json::object();  // e.g. {"Face": [0.1, 0]}
};

class TalloFixture : public ::testing::Test {
 protected:
  static constexpr const char* FIXTURE_PATH = "data/fixture.json";

  void SetUp() override {
    savedRoot = engine::Resources::Root();
    root = std::filesystem::temp_directory_path() / ("tallo_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "data");
    const std::filesystem::path assets = std::filesystem::path(TALLOS_SOURCE_DIR) / "assets";
    for (const char* folder : {"prefabs", "art", "materials", "anim"}) {
      std::filesystem::create_directory_symlink(assets / folder, root / folder);
    }
    std::filesystem::copy_file(assets / "data" / "tallo_shapes.json",
                               root / "data" / "tallo_shapes.json");
    // The voice clips the Tallo template names.
    audio_test::WriteAudioFolder(root);
    engine::Resources::SetRoot(root);
    Quillon::Tallo::TalloDataParser::ResetCacheForTests();
    audio = std::make_unique<engine::AudioManager>(std::make_unique<platform::HeadlessAudio>());
    services.Provide(*audio);
    services.MakeRunCurrent();
    world.SetServices(services);
    audio->LoadMixers();
    audio->LoadGroups();
    audio->Attach(world);
  }
  void TearDown() override {
    audio.reset();
    engine::LipsyncClip::ClearCache();
    Quillon::Tallo::TalloDataParser::ResetCacheForTests();
    engine::Resources::SetRoot(savedRoot);
    std::filesystem::remove_all(root);
  }

  // Writes a file whose entry n - 1 holds `shapes[n - 1]`; an entry without shapes gets
  // a single cube.
  void WriteShapes(const std::vector<std::vector<FixtureShape>>& shapes) {
    nlohmann::json tallos = nlohmann::json::array();
    for (size_t i = 0; i < shapes.size(); ++i) {
      nlohmann::json regular = nlohmann::json::array();
      std::vector<FixtureShape> list = shapes[i];
      if (list.empty())
        list.push_back({{{"...", "NNN", "..."}, {"<<<", "F01", ">>>"}, {"...", "]-[", "..."}}});
      for (const FixtureShape& s : list) {
        nlohmann::json offsets = {{"Face", {0, 0}},  {"Arm_L", {0, 0}}, {"Arm_R", {0, 0}},
                                  {"Leg_L", {0, 0}}, {"Leg_R", {0, 0}}, {"Pip", {0, 0}}};
        for (auto it = s.offsets.begin(); it != s.offsets.end(); ++it) offsets[it.key()] = *it;
        regular.push_back({{"Name", "fixture"}, {"Shape", s.rows}, {"Offsets", offsets}});
      }
      tallos.push_back({{"TalloNum", static_cast<int>(i + 1)}, {"Regular", regular}});
    }
    std::ofstream(root / FIXTURE_PATH) << nlohmann::json{{"Tallos", tallos}}.dump(1);
    Quillon::Tallo::TalloDataParser::ResetCacheForTests();
  }

  // A Tallo from the real Tallo template with these scene values, not yet built.
  Quillon::Tallo::Tallo* MakeTallo(int talloNum, int shapeIndex = 0,
                                   nlohmann::json extraFields = nlohmann::json::object(),
                                   const std::string& dataPath = FIXTURE_PATH) {
    nlohmann::json fields = {
        {"talloNum", talloNum}, {"shapeIndex", shapeIndex}, {"dataPath", dataPath}};
    for (auto it = extraFields.begin(); it != extraFields.end(); ++it) fields[it.key()] = *it;
    const nlohmann::json scene = {{"objects",
                                   {{{"prefab", "prefabs/tallo/tallo.json"},
                                     {"name", "Tallo " + std::to_string(talloNum)},
                                     {"overrides", {{"", {{"Tallo", fields}}}}}}}}};
    const engine::LoadResult loaded = engine::SceneIO::LoadSceneJson(world, scene, "test");
    EXPECT_EQ(loaded.errors, 0);
    if (loaded.roots.empty()) return nullptr;
    return loaded.roots.front()->GetComponent<Quillon::Tallo::Tallo>();
  }

  std::unique_ptr<engine::AudioManager> audio;
  engine::Services services;
  engine::World world;
  std::filesystem::path root;
  std::filesystem::path savedRoot;
};

}  // namespace tallo_test
