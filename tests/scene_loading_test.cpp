// Scene files, prefabs and the scene manager meeting files that are broken, odd or
// deeper than any real scene, and build lists that change under a load.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/scene_manager.h"
#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/services.h"
#include "engine/world.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::ScopedLogCapture;
using engine::World;

// A chain of `depth` objects, each the only child of the one before, optionally ending in
// `leaf` (an object's JSON) as the deepest one's child.
std::string Chain(int depth, const std::string& leaf = {}) {
  // Plain loops open all the objects, add the leaf and close them again, so 10,000 levels need no
  // recursion here. Chain(2) gives {"name": "L", "children": [{"name": "L", "children": []}]}.
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"name": "L", "children": [)";
  text += leaf;
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}

// Counts the levels under a transform along its deepest branch: 0 without children, 23 for the
// root of a 24-object chain. It recurses once a level, which suits loaded worlds, whose depth is
// limited.
int DepthBelow(const engine::Transform& t) {
  int deepest = 0;
  for (engine::Transform* child : t.Children()) deepest = std::max(deepest, 1 + DepthBelow(*child));
  return deepest;
}

// A scratch assets root for the test's own files.
class SceneFiles : public ::testing::Test {
 protected:
  // The folder is emptied before use, as a run that ended early may have left one with the same
  // process id. The prefab cache is shared between tests, so prefabs read under another root must
  // be dropped too.
  void SetUp() override {
    saved = engine::Resources::Root();
    root = fs::temp_directory_path() / ("tallos_scene_files_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "prefabs");
    engine::Resources::SetRoot(root);
    engine::SceneIO::ClearPrefabCache();
  }
  // The cache and the root are put back before the folder goes, so nothing later looks for assets
  // in a removed place.
  void TearDown() override {
    engine::SceneIO::ClearPrefabCache();
    engine::Resources::SetRoot(saved);
    fs::remove_all(root);
  }
  // Makes no folders: the path must lie in one that SetUp created. The temporary stream closes at
  // the end of the statement, so the text is in the file before a load reads it.
  void Write(const std::string& assetPath, const std::string& text) {
    std::ofstream(root / assetPath, std::ios::binary) << text;
  }

  fs::path saved;
  fs::path root;
};

// Every case puts something different at the same path, then expects the same outcome: a failed
// result, one error naming the file, and an untouched world.
TEST_F(SceneFiles, FilesThatAreNotScenesFailWithOneErrorLine) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  // The returned function holds its own copy of the contents, as the parameter is gone by the time
  // a case calls it.
  auto text = [](std::string contents) {
    return [contents](const fs::path& f) { std::ofstream(f, std::ios::binary) << contents; };
  };
  // The binary case gives its length because it holds zero bytes, where a plain C string would
  // end. The last case pads a valid scene with as many spaces as the limit allows, so the JSON
  // around them takes it over.
  const std::vector<Case> cases = {
      {"missing", [](const fs::path&) {}},
      {"empty", text("")},
      {"binary", text(std::string("\x7f"
                                  "ELF\x02\x01\x01\0\0\xff\xfe",
                                  12))},
      {"not JSON", text("objects: [1, 2]")},
      {"a list", text("[]")},
      {"no objects list", text(R"({"objects": 3})")},
      {"objects nested 10,000 deep", text(R"({"objects": [)" + Chain(10000) + "]}")},
      {"a field value nested 1,000 deep",
       text(R"({"objects": [{"name": "A", "components": [{"type": "Spin", "x": )" +
            std::string(1000, '[') + std::string(1000, ']') + "}]}]}")},
      {"a folder", [](const fs::path& f) { fs::create_directories(f); }},
      {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"a link to an endless device",
       [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
      {"larger than any scene",
       text(R"({"objects": [], "pad": ")" + std::string(engine::MAX_TEXT_FILE_BYTES, ' ') + "\"}")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = root / "scenes" / "bad.json";
    // Clears what the previous case left, which may be a folder, a pipe or a link. For a link only
    // the link goes, not its target; if it stayed, the next case would write through it into the
    // device.
    fs::remove_all(file);
    c.make(file);
    World world;
    ScopedLogCapture log;
    const auto start = std::chrono::steady_clock::now();
    engine::LoadResult result = engine::SceneIO::LoadScene(world, "scenes/bad.json");
    // A pipe without a writer and an endless device never give an end of file, so the loader has
    // to refuse them rather than read on. The limit also covers the deep and the oversized text.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.roots.empty());
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains("scenes/bad.json"));
    EXPECT_TRUE(world.RootObjects().empty());
  }
}

TEST_F(SceneFiles, PrefabMembersOfAnotherKindNeitherThrowNorStopTheLoad) {
  // Names and types that are numbers, beside the ones an instance, an override or a
  // missing nested prefab looks up by name.
  Write("prefabs/box.json", R"({"root": {"name": "Box", "children": [
      {"name": 7},
      {"name": "Lid", "components": [{"type": 3}, {"type": "Spin"}]}]}})");
  Write("prefabs/nest.json", R"({"root": {"name": "Nest", "children": [
      {"prefab": "prefabs/none.json", "name": 5}]}})");
  struct Case {
    const char* name;
    std::string object;
    const char* found;  // an object the load must have made
  };
  // The paths show which name wins: an instance named 5 becomes "GameObject" instead of "Box", and
  // the missing prefab becomes "Missing Prefab". In the override cases the search for "Lid" or
  // "Spin" first meets an entry whose name or type is a number and has to go past it.
  const std::vector<Case> cases = {
      {"an instance named by a number", R"({"prefab": "prefabs/box.json", "name": 5})",
       "GameObject/Lid"},
      {"an override past a child named by a number",
       R"({"prefab": "prefabs/box.json", "overrides": {"Lid": {"tag": "Top"}}})", "Box/Lid"},
      {"a component override past a component typed by a number",
       R"({"prefab": "prefabs/box.json",
           "overrides": {"Lid": {"Spin": {"degreesPerSecond": 90}}}})",
       "Box/Lid"},
      {"a missing nested prefab named by a number", R"({"prefab": "prefabs/nest.json"})",
       "Nest/Missing Prefab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no cached prefabs, so its result does not depend on what the case
    // before it loaded.
    engine::SceneIO::ClearPrefabCache();
    World world;
    ScopedLogCapture log;
    engine::LoadResult result = engine::SceneIO::LoadSceneText(
        world, R"({"objects": [)" + c.object + "]}", "scenes/odd.json");
    EXPECT_FALSE(result.failed);
    ASSERT_EQ(result.roots.size(), 1u);
    EXPECT_NE(world.Find(c.found), nullptr);
  }
}

TEST_F(SceneFiles, ObjectsDeeperThanTheLimitAreLeftOutWithOneLine) {
  // A prefab adds its own depth below the instance; the limit counts both.
  Write("prefabs/chain.json", R"({"root": )" + Chain(20) + "}");
  struct Case {
    const char* name;
    std::string scene;
    int depth;  // levels below the root once loaded
    size_t errors;
  };
  // The deepest level kept is 31, counting the root as 0. In the second case the prefab would fill
  // levels 20 to 39, so 32 to 39 are left out. In the third, "Top" is 0, each chain 1 to 14 and
  // each prefab 15 to 34, so both branches lose 32 to 34 but share one error.
  const std::vector<Case> cases = {
      {"24 levels load whole", Chain(24), 23, 0},
      {"20 levels ending in a 20-level prefab", Chain(20, R"({"prefab": "prefabs/chain.json"})"),
       31, 1},
      {"two deep branches still give one line",
       R"({"name": "Top", "children": [)" + Chain(14, R"({"prefab": "prefabs/chain.json"})") + "," +
           Chain(14, R"({"prefab": "prefabs/chain.json"})") + "]}",
       31, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("scenes/deep.json", R"({"objects": [)" + c.scene + "]}");
    World world;
    ScopedLogCapture log;
    engine::LoadResult result = engine::SceneIO::LoadScene(world, "scenes/deep.json");
    EXPECT_FALSE(result.failed);
    ASSERT_EQ(result.roots.size(), 1u);
    EXPECT_EQ(DepthBelow(result.roots[0]->GetTransform()), c.depth);
    EXPECT_EQ(log->CountLevel(LogLevel::Error), c.errors);
    // The message about depth must appear exactly in the cases that expect an error, so another
    // error cannot pass for it.
    EXPECT_EQ(log->Contains("nest deeper than"), c.errors > 0);
  }
}

// Clears the build list while it is being unloaded, as a careless OnDestroy might.
class ListClearer : public engine::Component {
 public:
 protected:
  // Does nothing when the world's services hold no scene manager, so a test has to provide one for
  // the list to be cleared.
  void OnDestroy() override {
    if (auto* scenes = GetServices().FindScenes()) scenes->SetBuildList({});
  }
};

// Adds two good scenes and a broken one to the scratch root. The build list is left to each test,
// which must write it before calling LoadBuildList.
class SceneManagerLoads : public SceneFiles {
 protected:
  // The base goes first, as it makes the folder these files are written to. The broken scene stops
  // in the middle of an object, so it exists but cannot be parsed.
  void SetUp() override {
    SceneFiles::SetUp();
    Write("scenes/good.json", R"({"objects": [{"name": "Good Root"}]})");
    Write("scenes/other.json", R"({"objects": [{"name": "Other Root"}]})");
    Write("scenes/broken.json", R"({"objects": [{"name": )");
  }
  // The extra text goes inside the outer object, after the scenes list, so it must bring its own
  // leading comma, as in , "fallback": "Other".
  void WriteBuildList(const std::string& scenes, const std::string& extra = {}) {
    Write("scenes/build.json", R"({"scenes": [)" + scenes + "]" + extra + "}");
  }
  // Entry("Good", "good") gives {"name": "Good", "path": "scenes/good.json"}. Nothing is escaped,
  // so both parts must be plain text, and the list's commas are left to the caller.
  static std::string Entry(const char* name, const char* file) {
    return std::string(R"({"name": ")") + name + R"(", "path": "scenes/)" + file + R"(.json"})";
  }
};

// The same broken scene is requested in three ways, which differ in when the failure shows: at
// once in the return value, or during later frames. The fallback is the one the build list names,
// else its first scene.
TEST_F(SceneManagerLoads, AFailedLoadIsCountedAndTheFallbackRunsInItsPlace) {
  enum class Way { Now, AtEndOfFrame, InBackground };
  struct Case {
    const char* name;
    std::string buildList;
    std::string extra;
    Way way;
    const char* expectRoot;  // "" when the world stays empty
  };
  const std::string goodFirst =
      Entry("Good", "good") + "," + Entry("Broken", "broken") + "," + Entry("Other", "other");
  const std::string brokenFirst = Entry("Broken", "broken") + "," + Entry("Good", "good");
  const std::vector<Case> cases = {
      {"now, first scene as fallback", goodFirst, "", Way::Now, "Good Root"},
      {"at the end of the frame", goodFirst, "", Way::AtEndOfFrame, "Good Root"},
      {"in the background", goodFirst, "", Way::InBackground, "Good Root"},
      {"named fallback", goodFirst, R"(, "fallback": "Other")", Way::Now, "Other Root"},
      {"the failed scene is the fallback", brokenFirst, "", Way::Now, ""},
      {"the failed scene is the fallback, in the background", brokenFirst, "", Way::InBackground,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBuildList(c.buildList, c.extra);
    World world;
    engine::SceneManager scenes(world);
    world.Services().Provide(scenes);
    ASSERT_TRUE(scenes.LoadBuildList());
    std::vector<std::string> loaded;
    scenes.SceneLoaded.Add([&](const std::string& name) { loaded.push_back(name); });
    ScopedLogCapture log;
    std::shared_ptr<engine::AsyncSceneLoad> async;
    switch (c.way) {
      case Way::Now:
        EXPECT_FALSE(scenes.LoadSceneNow("Broken"));
        break;
      case Way::AtEndOfFrame:
        // True means only that the request was accepted; the file is found to be broken when the
        // load runs in a later step.
        EXPECT_TRUE(scenes.LoadScene("Broken"));
        break;
      case Way::InBackground:
        async = scenes.LoadSceneAsync("Broken");
        break;
    }
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
    if (async) {
      EXPECT_TRUE(async->IsDone());
      // The handle tells the fate of the scene that was asked for, so it reports failure even when
      // the fallback has loaded.
      EXPECT_TRUE(async->Failed());
    }
    // One failure is expected in every case. Where the broken scene is its own fallback, a second
    // try would make this 2.
    EXPECT_EQ(scenes.FailedLoads(), 1);
    EXPECT_NE(scenes.LastError().find("scenes/broken.json"), std::string::npos);
    EXPECT_FALSE(log->Contains("Loaded scene Broken"));
    const std::string expected = c.expectRoot;
    // With a fallback there is one root object, one SceneLoaded call and an active scene; without
    // one there is none of these. The failed scene itself must announce nothing.
    EXPECT_EQ(world.Find(expected) != nullptr, !expected.empty());
    EXPECT_EQ(world.RootObjects().size(), expected.empty() ? 0u : 1u);
    EXPECT_EQ(loaded.size(), expected.empty() ? 0u : 1u);
    EXPECT_EQ(scenes.ActiveSceneName().empty(), expected.empty());
  }
}

TEST_F(SceneManagerLoads, ChangesToTheBuildListCannotRedirectOrBreakALoad) {
  WriteBuildList(Entry("Good", "good") + "," + Entry("Other", "other"));
  struct Case {
    const char* name;
    std::function<void(engine::SceneManager&)> request;
  };
  const std::vector<Case> cases = {
      {"at the end of the frame",
       [](engine::SceneManager& s) {
         // The new list no longer has "Other", yet the pending load must still reach it: a request
         // keeps the scene it was made for instead of looking the name up again at the end of the
         // frame.
         s.LoadScene("Other");
         s.SetBuildList({{"Good", "scenes/good.json"}});
       }},
      {"in the background",
       [](engine::SceneManager& s) {
         // The returned handle is dropped at once, so the load must also finish with no caller
         // holding it.
         s.LoadSceneAsync("Other");
         s.SetBuildList({});
       }},
      {"list cleared while the old scene unloads",
       [](engine::SceneManager& s) { s.LoadSceneNow("Other"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    engine::SceneManager scenes(world);
    world.Services().Provide(scenes);
    ASSERT_TRUE(scenes.LoadBuildList());
    ASSERT_TRUE(scenes.LoadSceneNow("Good"));
    // Added after "Good" has loaded, so that it is there to be destroyed when "Other" replaces it.
    // It is present in all three cases, and the last one relies on it alone.
    world.CreateObject("Clearer")->AddComponent<ListClearer>();
    c.request(scenes);
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
    EXPECT_NE(world.Find("Other Root"), nullptr);
    EXPECT_EQ(scenes.ActiveSceneName(), "Other");
    EXPECT_EQ(scenes.FailedLoads(), 0);
  }
}

// Both kinds of deferred load are still pending when the inner block destroys the manager. The
// world lives on, and a hook left in it would call into the destroyed manager on the next step.
TEST_F(SceneManagerLoads, AManagerGoneBeforeTheEndOfTheFrameLeavesNoHookBehind) {
  WriteBuildList(Entry("Good", "good"));
  World world;
  {
    engine::SceneManager scenes(world);
    world.Services().Provide(scenes);
    ASSERT_TRUE(scenes.LoadBuildList());
    scenes.LoadScene("Good");
    scenes.LoadSceneAsync("Good");
  }
  for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
  EXPECT_TRUE(world.RootObjects().empty());
}

TEST_F(SceneManagerLoads, ABackgroundLoadWaitsForItsSceneToBeReady) {
  WriteBuildList(Entry("Good", "good") + "," + Entry("Other", "other"));
  World world;
  engine::SceneManager scenes(world);
  world.Services().Provide(scenes);
  ASSERT_TRUE(scenes.LoadBuildList());
  ASSERT_TRUE(scenes.LoadSceneNow("Good"));
  bool otherHere = false;
  std::vector<std::string> asked;
  // The check is shared by all managers and captures this test's locals by reference, so it has to
  // be cleared before the test returns. Only "Other" is held back, and only until the flag is set.
  engine::SceneManager::SetReadyCheck([&](const std::string& scene) {
    asked.push_back(scene);
    return scene != "Other" || otherHere;
  });
  auto load = scenes.LoadSceneAsync("Other");
  // While the check says no, any number of frames must leave the load at zero progress and the old
  // scene active.
  for (int i = 0; i < 5; ++i) world.Step(1.0f / 60);
  EXPECT_FALSE(load->IsDone());
  EXPECT_EQ(load->Progress(), 0.0f);
  EXPECT_EQ(scenes.ActiveSceneName(), "Good");
  otherHere = true;
  for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
  engine::SceneManager::SetReadyCheck({});
  EXPECT_TRUE(load->IsDone());
  EXPECT_FALSE(load->Failed());
  EXPECT_EQ(scenes.ActiveSceneName(), "Other");
  EXPECT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), "Other");
}

TEST_F(SceneManagerLoads, AHeadlessRunWithABrokenSceneExitsWithAnError) {
  WriteBuildList(Entry("Good", "good") + "," + Entry("Broken", "broken"));
  const fs::path out = root / "out.txt";
  // The game runs as its own process, so the scratch root is passed through the environment;
  // setting it in this process would not reach it. Its data folder and output also lie under the
  // root and go with it, and both output streams end up in one file.
  const std::string command = "TALLOS_ASSETS=" + root.string() + " " + TALLOS_EXE +
                              " --headless --seed 1 --quit-after 0.1 --data-dir " +
                              (root / "data").string() + " --scene Broken > " + out.string() +
                              " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(out);
  const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // std::system returns a wait status, from which the exit code has to be taken. The fallback
  // "Good" does load here, and the run must still report an error.
  EXPECT_NE(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find("Loaded scene Good"), std::string::npos) << output;
  EXPECT_EQ(output.find("Loaded scene Broken"), std::string::npos) << output;
}

TEST(WorldHooks, AHookRunsWhileItsHandleLives) {
  struct Case {
    const char* name;
    // Given the world, the call log and the two handles; acts during frame 1.
    std::function<void(World&, std::vector<std::string>&, World::HookHandle&, World::HookHandle&)>
        duringFirstFrame;
    std::vector<std::string> expected;  // calls over three frames
  };
  // When "a" removes itself, "b" still runs in that same frame and then alone in the next two: a,
  // b, b, b. When "a" removes "b", "b" never runs, not even in the first frame. In the last case a
  // temporary takes over the handle and drops the hook as the statement ends.
  const std::vector<Case> cases = {
      {"both run every frame", {}, {"a", "b", "a", "b", "a", "b"}},
      {"a removes itself", [](World&, auto&, auto& a, auto&) { a.Reset(); }, {"a", "b", "b", "b"}},
      {"a removes b before b runs",
       [](World&, auto&, auto&, auto& b) { b.Reset(); },
       {"a", "a", "a"}},
      {"a moves b's handle away and drops it",
       [](World&, auto&, auto&, auto& b) { World::HookHandle(std::move(b)); },
       {"a", "a", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    std::vector<std::string> calls;
    World::HookHandle a, b;
    bool first = true;
    a = world.AddHook(World::HookStage::FrameStart, [&] {
      calls.push_back("a");
      // The first case has an empty function, which would throw if called, hence the test for it.
      if (first && c.duringFirstFrame) c.duringFirstFrame(world, calls, a, b);
      // This still uses the hook's captures after "a" may have reset its own handle, so the world
      // must keep a running hook's function alive until it returns.
      first = false;
    });
    b = world.AddHook(World::HookStage::FrameStart, [&] { calls.push_back("b"); });
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
    EXPECT_EQ(calls, c.expected);
  }

  // A hook added by a hook starts on the next frame; handles may outlive the world.
  World::HookHandle late;
  {
    World world;
    int added = 0;
    int ran = 0;
    World::HookHandle adder = world.AddHook(World::HookStage::FrameEnd, [&] {
      // The counter lets only the first frame add a hook. Added during the FrameEnd pass, it must
      // wait: it has run 0 times after the first step and once after the second.
      if (added++ == 0) late = world.AddHook(World::HookStage::FrameEnd, [&] { ++ran; });
    });
    world.Step(1.0f / 60);
    EXPECT_EQ(ran, 0);
    world.Step(1.0f / 60);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(late.Active());
  }
  // The handle is declared outside the block and so outlives the world. It must then report itself
  // inactive, and resetting it must not reach into the destroyed world.
  EXPECT_FALSE(late.Active());
  late.Reset();
}

}  // namespace
