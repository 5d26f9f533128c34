// The layer check that every build runs (cmake/check_layers.cmake), fed small source
// trees: what it must let through and what it must fail.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// `graph` is the text of the layer file; the paths in `files` are relative to the source root, so
// their first folder is the layer.
struct Tree {
  std::string graph;
  std::map<std::string, std::string> files;  // path -> text
};

struct Checked {
  int code = -1;
  std::string output;
};

class LayersCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tallos_layers_" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  Checked Check(const Tree& tree) {
    // Starts from nothing on each call, because one test checks several trees in a loop and files
    // left from the last tree would be checked again.
    fs::remove_all(dir);
    fs::create_directories(dir / "src");
    // This stream and the ones below are temporaries, closed at the end of their statement, so the
    // files are complete before cmake reads them.
    std::ofstream(dir / "layers.txt") << tree.graph;
    for (const auto& [path, text] : tree.files) {
      fs::create_directories((dir / "src" / path).parent_path());
      std::ofstream(dir / "src" / path) << text;
    }
    const fs::path out = dir / "output.txt";
    // In cmake's script mode the -D definitions must come before -P, or the script does not see
    // them.
    const std::string command = std::string(TALLOS_CMAKE) +
                                " -DGRAPH=" + (dir / "layers.txt").string() +
                                " -DROOT=" + (dir / "src").string() + " -P " + TALLOS_SOURCE_DIR +
                                "/cmake/check_layers.cmake > " + out.string() + " 2>&1";
    const int status = std::system(command.c_str());
    Checked checked;
    // -1 also counts as a failed check, so a cmake ended by a signal can't pass for a clean tree.
    checked.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    checked.output.assign(std::istreambuf_iterator<char>(in), {});
    return checked;
  }

  fs::path dir;
};

// Each line names a folder and the folders it may use directly. Use carries on down the chain:
// game lists tools, tools lists base, so game may include both. `program` names a single file
// instead of a folder.
constexpr const char* GRAPH = "base: \ntools: base\ngame: tools\nprogram: game/main.cpp\n";

TEST_F(LayersCheckTest, LetsThroughWhatEachFolderMayUse) {
  // tools/list.h includes tools/list_item.h, which is not in the tree. The check must still pass,
  // so it judges an include by its path and does not need the target to exist.
  const Checked checked =
      Check({GRAPH,
             {{"base/log.h", "#pragma once\n#include <string>\n"},
              {"tools/list.h", "#include \"base/log.h\"\n#include \"tools/list_item.h\"\n"},
              // Through tools, game may use base too.
              {"game/play.cpp", "#include \"tools/list.h\"\n  #  include \"base/log.h\"\n"},
              // The entry file may use anything, and folders that are no layer are not ours.
              {"game/main.cpp", "#include \"shell/boot.h\"\n#include \"third_party/x.h\"\n"}}});
  EXPECT_EQ(checked.code, 0) << checked.output;
}

TEST_F(LayersCheckTest, FailsOnAnIncludeOfAHigherFolderOrACycle) {
  struct Case {
    const char* what;
    Tree tree;
    std::string expected;
  };
  const Case cases[] = {
      {"an include upwards",
       {GRAPH,
        {{"base/log.h", "#pragma once\n\n#include \"game/play.h\"\n"},
         {"game/play.h", "#pragma once\n"}}},
       "base/log.h:3: includes \"game/play.h\""},
      {"an include upwards, named with its line and what the folder may use",
       {GRAPH, {{"tools/list.cpp", "// list\n#include <vector>\n#include \"game/play.h\"\n"}}},
       "tools/list.cpp:3: includes \"game/play.h\", but tools/ may use only: tools base"},
      {"a cycle in the graph",
       {"a: b\nb: a\n", {{"a/x.h", "#pragma once\n"}}},
       "graph has a cycle"},
      {"a folder the graph does not know", {"a: nowhere\n", {}}, "a uses nowhere"},
  };
  for (const Case& c : cases) {
    const Checked checked = Check(c.tree);
    // The exit code is not enough on its own: a mistake in the script would also give a non-zero
    // one, so the message has to match the case.
    EXPECT_NE(checked.code, 0) << c.what << "\n" << checked.output;
    EXPECT_NE(checked.output.find(c.expected), std::string::npos) << c.what << "\n"
                                                                  << checked.output;
  }
}

}  // namespace
