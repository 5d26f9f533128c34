// Installs the build into a temporary prefix, as `cmake --install` does for a user, and
// checks what a Linux desktop expects there; then runs the installed game from another
// folder, where it must find its assets beside itself.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/resources.h"
#include "platform/sdl/text_rasterizer.h"

namespace {

namespace fs = std::filesystem;

// The icons, the desktop entry and the metainfo file all carry this ID as their base name, so a
// change here must match the names in the installed files.
constexpr const char* APP_ID = "org.tallos.Tallos";

// Runs a shell command; its exit code, with its output in `output`.
int Shell(const std::string& command, std::string& output, const fs::path& dir) {
  const fs::path out = dir / "command.txt";
  // The redirection is appended to the text, so in a command of the form "a && b" it applies to b
  // alone. `dir` must already exist, because the output file is created in it, and each call
  // overwrites that file.
  const int status = std::system((command + " > " + out.string() + " 2>&1").c_str());
  std::ifstream in(out);
  output.assign(std::istreambuf_iterator<char>(in), {});
  // A shell ended by a signal has no exit code; -1 stands for that and can't be confused with a
  // real code, which is 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The install runs once for the whole suite and its result is shared by the tests. The process id
// in the folder name keeps test programs that run at the same time apart.
class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("tallos_install_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Also creates `dir` itself, which Shell needs for its output file, and the unrelated folder
    // from which the game is started later.
    fs::create_directories(dir / "elsewhere");
    prefix = dir / "prefix";
    // The outcome is just stored here. SetUp then fails each test with the install log, and a
    // fatal failure there keeps the test body from running on a half-filled prefix.
    installed = Shell(std::string(TALLOS_CMAKE) + " --install " + TALLOS_BUILD_DIR + " --prefix " +
                          prefix.string(),
                      installLog, dir) == 0;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that can't be removed does not
    // fail the suite.
    fs::remove_all(dir, ec);
  }
  void SetUp() override { ASSERT_TRUE(installed) << installLog; }

  // Static because GoogleTest creates a new fixture object for each test, while the installed tree
  // has to last across them.
  static inline fs::path dir;
  static inline fs::path prefix;
  static inline bool installed = false;
  static inline std::string installLog;
};

TEST_F(InstallTest, PutsTheGameWhereADesktopLooksForIt) {
  EXPECT_TRUE(fs::is_regular_file(prefix / "bin/tallos"));
  const fs::path assets = prefix / "share/tallos/assets";
  for (const char* asset :
       {"scenes/build.json", "scenes/title.json", "scenes/game.json", "localization/locales.json",
        "video/tallo_01.webm", "fonts/OFL.txt", platform::TextRasterizer::ANDIKA,
        platform::TextRasterizer::NOTO_CJK, platform::TextRasterizer::ANDIKA_BOLD,
        platform::TextRasterizer::NOTO_CJK_BOLD}) {
    EXPECT_TRUE(fs::is_regular_file(assets / asset)) << asset;
  }
  // The manual page, and the credits with the licences they name.
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/man/man6/tallos.6.gz"));
  for (const char* doc : {"CREDITS", "LICENSE", "OFL.txt", "copyright", "changelog.gz"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/tallos" / doc)) << doc;
  }
  // Notes and test scripts stay in the source tree.
  EXPECT_FALSE(fs::exists(assets / "localization/README.md"));
  EXPECT_FALSE(fs::exists(assets / "scripts"));

  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon =
        prefix / "share/icons/hicolor" / name / "apps" / (APP_ID + std::string(".png"));
    // Decodes the picture instead of testing that the file exists, so an image of the wrong size
    // in, say, the 48x48 folder is caught.
    SDL_Surface* image = IMG_Load(icon.c_str());
    // Must be an ASSERT: the lines below read through the pointer.
    ASSERT_NE(image, nullptr) << icon << ": " << IMG_GetError();
    EXPECT_EQ(image->w, size);
    EXPECT_EQ(image->h, size);
    SDL_FreeSurface(image);
  }

  std::string output;
  const fs::path desktop = prefix / "share/applications" / (APP_ID + std::string(".desktop"));
  // Both validators have to be on the PATH; a missing one makes the shell return 127 and the test
  // fail.
  EXPECT_EQ(Shell("desktop-file-validate " + desktop.string(), output, dir), 0) << output;
  EXPECT_EQ(output.find("error"), std::string::npos) << output;
  const fs::path metainfo = prefix / "share/metainfo" / (APP_ID + std::string(".metainfo.xml"));
  // `--no-net` keeps the validator from looking up the links in the file, so the result does not
  // depend on a connection.
  EXPECT_EQ(Shell("appstreamcli validate --no-net " + metainfo.string(), output, dir), 0) << output;
}

// Started from another folder without $TALLOS_ASSETS, the installed game reads the
// installed assets, and plays from the title screen into the game.
TEST_F(InstallTest, InstalledGameFindsItsAssetsFromAnyFolder) {
  const fs::path script = dir / "play.txt";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before the game reads it.
  std::ofstream(script) << "wait 3\ntap Canvas/Play\nwait 4\nquit\n";
  const fs::path dump = dir / "dump.json";
  std::string output;
  // `env -u` removes a variable that the caller may have set, which would otherwise be considered
  // before the installed folder. The data folder lies under `dir`, so it goes away with the suite.
  const int code = Shell("cd " + (dir / "elsewhere").string() + " && env -u TALLOS_ASSETS " +
                             (prefix / "bin/tallos").string() + " --headless --seed 7 --data-dir " +
                             (dir / "data").string() + " --script " + script.string() + " --dump " +
                             dump.string(),
                         output, dir);
  EXPECT_EQ(code, 0) << output;
  // Symbolic links are resolved because the temporary folder may be reached through one, and the
  // log line is compared as plain text.
  const fs::path assets = fs::weakly_canonical(prefix / "share/tallos/assets");
  EXPECT_NE(
      output.find("[Resources] Assets: reading " + assets.string() + " (installed with the game)"),
      std::string::npos)
      << output;
  std::ifstream in(dump);
  // With exceptions off, a missing or broken dump gives a discarded value, so the ASSERT below
  // fails and shows the game's output instead of the parser throwing.
  const nlohmann::json run = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(run.is_object()) << output;
  std::string loaded;
  std::string errors;
  for (const auto& line : run["log"]) {
    const std::string text = line["text"];
    // 28 is the length of the prefix tested here, so the rest begins with the scene's name. The
    // added space separates the names and lets "Title " match a whole name.
    if (text.starts_with("[SceneManager] Loaded scene ")) loaded += text.substr(28) + " ";
    // The errors are joined into one string so that the comparison with "" prints all of them when
    // it fails.
    if (line["level"] == "error") errors += text + "\n";
  }
  EXPECT_NE(loaded.find("Title "), std::string::npos) << loaded;
  EXPECT_NE(loaded.find("Game "), std::string::npos) << loaded;
  EXPECT_EQ(errors, "");
}

// The text renderer draws from the installed fonts when the game reads the installed
// assets.
TEST_F(InstallTest, TextIsDrawnWithTheInstalledFonts) {
  const fs::path previous = engine::Resources::Root();
  const fs::path assets = prefix / "share/tallos/assets";
  // The root is global to the process, so it is put back below. The rasterizer lives in the inner
  // block and is gone before that happens.
  engine::Resources::SetRoot(assets);
  {
    platform::TextRasterizer text;
    ASSERT_TRUE(text.IsReady());
    // The Latin letter comes from the first font, while the Korean one has to fall through to the
    // CJK font, in the same weight that was asked for.
    EXPECT_EQ(text.FontFileFor("", 24, U'é'), (assets / platform::TextRasterizer::ANDIKA).string());
    EXPECT_EQ(text.FontFileFor("bold", 24, U'세'),
              (assets / platform::TextRasterizer::NOTO_CJK_BOLD).string());
    EXPECT_NE(text.RenderLine("", 24, "하나, 둘, 셋!"), nullptr);
  }
  engine::Resources::SetRoot(previous);
}

}  // namespace

namespace {

// $TALLOS_ASSETS first (when it names a folder), then the assets installed beside the
// program, then the source tree's.
TEST(AssetsRoot, ChoosesTheVariableThenTheInstalledFolderThenTheSourceTree) {
  const fs::path prefix = fs::temp_directory_path() / ("tallos_root_" + std::to_string(::getpid()));
  fs::create_directories(prefix / "share/tallos/assets");
  fs::create_directories(prefix / "bin");
  const fs::path installedExe = prefix / "bin/tallos";
  // Neither program file is created; the choice depends on the path and on the folders around it.
  // No share folder belongs to this build path, so it leads to the source tree.
  const fs::path buildExe = prefix / "build/default/tallos";
  const fs::path source = fs::path(TALLOS_SOURCE_DIR) / "assets";
  // The rows cover an existing folder that wins over the installed one, a missing folder that is
  // passed over, an empty and a null variable, which both count as unset, and an empty program
  // path.
  struct Case {
    const char* env;
    fs::path exe;
    fs::path root;
    std::string why;
  } cases[] = {
      {prefix.c_str(), installedExe, prefix, "from $TALLOS_ASSETS"},
      {"/no/such/assets", installedExe, prefix / "share/tallos/assets", "installed with the game"},
      {"/no/such/assets", buildExe, source, "the source tree"},
      {"", installedExe, prefix / "share/tallos/assets", "installed with the game"},
      {nullptr, installedExe, prefix / "share/tallos/assets", "installed with the game"},
      {nullptr, buildExe, source, "the source tree"},
      {nullptr, "", source, "the source tree"},
  };
  for (const Case& c : cases) {
    const engine::AssetsRoot root = engine::ChooseAssetsRoot(c.env, c.exe);
    EXPECT_EQ(root.path, c.root) << c.exe;
    EXPECT_EQ(root.why, c.why) << c.exe;
    // Only a variable that names something unusable is reported as a problem; an empty or unset
    // one is passed over silently.
    const bool passedOver = c.env && std::string(c.env) == "/no/such/assets";
    EXPECT_EQ(root.problem, passedOver ? "/no/such/assets is not a folder" : "") << c.exe;
  }
  fs::remove_all(prefix);
}

}  // namespace
