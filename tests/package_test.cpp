// The Debian package, made by tools/make-deb from this build (lintian must find no error
// in it), and the manual page kept in step with --help.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs a shell command; its exit code, with its output in `output`.
int Shell(const std::string& command, std::string& output, const fs::path& dir) {
  const fs::path out = dir / "command.txt";
  const int status = std::system((command + " > " + out.string() + " 2>&1").c_str());
  std::ifstream in(out);
  output.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path TempDir(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("tallos_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The package of this build is made, checked by lintian, and plays from where it is
// unpacked: the title, then a whole counting turn with the keys.
TEST(DebianPackage, IsCleanHoldsTheGameAndPlaysWhereItIsUnpacked) {
  const fs::path dir = TempDir("deb");
  std::string output;
  ASSERT_EQ(Shell(std::string(TALLOS_SOURCE_DIR) + "/tools/make-deb --build " + TALLOS_BUILD_DIR +
                      " --out " + dir.string(),
                  output, dir),
            0)
      << output;
  EXPECT_EQ(output.find("E: "), std::string::npos) << output;
  std::smatch found;
  ASSERT_TRUE(std::regex_search(output, found, std::regex("make-deb: (\\S+\\.deb)"))) << output;
  const fs::path deb = found[1].str();
  EXPECT_TRUE(std::regex_match(deb.filename().string(),
                               std::regex("tallos_" TALLOS_VERSION "_[a-z0-9]+\\.deb")))
      << deb;

  std::string fields;
  ASSERT_EQ(Shell("dpkg-deb -f " + deb.string(), fields, dir), 0) << fields;
  for (const char* field :
       {"Package: tallos", "Version: " TALLOS_VERSION, "Section: games", "Priority: optional",
        "Maintainer: ", "Description: counting game", "Installed-Size: "}) {
    EXPECT_NE(fields.find(field), std::string::npos) << field << "\n" << fields;
  }
  // The linked libraries, from dpkg-shlibdeps, and the ones the game opens itself.
  for (const char* dependency :
       {"libsdl2-2.0-0 (>=", "libsdl2-ttf-2.0-0", "libsdl2-image-2.0-0", "libvorbisfile3", "libc6",
        "libstdc++6", "libsdl2-mixer-2.0-0 (>=", "libavcodec", "libavformat", "libavutil",
        "libswscale", "libswresample", "libgl1"}) {
    EXPECT_NE(fields.find(dependency), std::string::npos) << dependency << "\n" << fields;
  }

  std::string files;
  ASSERT_EQ(Shell("dpkg-deb -c " + deb.string(), files, dir), 0) << files;
  for (const char* file : {"./usr/games/tallos", "./usr/share/tallos/assets/scenes/build.json",
                           "./usr/share/tallos/assets/credits/CREDITS",
                           "./usr/share/tallos/assets/video/tallo_01.webm",
                           "./usr/share/applications/org.tallos.Tallos.desktop",
                           "./usr/share/metainfo/org.tallos.Tallos.metainfo.xml",
                           "./usr/share/icons/hicolor/256x256/apps/org.tallos.Tallos.png",
                           "./usr/share/man/man6/tallos.6.gz", "./usr/share/doc/tallos/copyright",
                           "./usr/share/doc/tallos/changelog.gz", "./usr/share/doc/tallos/CREDITS",
                           "./usr/share/doc/tallos/LICENSE", "./usr/share/doc/tallos/OFL.txt"}) {
    EXPECT_NE(files.find(std::string(file) + "\n"), std::string::npos) << file;
  }
  // Only what a package may hold: files owned by root, nothing from the build tree.
  std::istringstream lines(files);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
    EXPECT_NE(line.find(" ./usr/"), std::string::npos) << line;
  }
  EXPECT_EQ(files.find("tallos_tests"), std::string::npos);
  EXPECT_EQ(files.find(".md\n"), std::string::npos);

  const fs::path root = dir / "root";
  ASSERT_EQ(Shell("dpkg-deb -x " + deb.string() + " " + root.string(), output, dir), 0) << output;
  // Stripped: no symbol table, no debug information.
  ASSERT_EQ(Shell("readelf -S --wide " + (root / "usr/games/tallos").string(), output, dir), 0)
      << output;
  EXPECT_EQ(output.find(".symtab"), std::string::npos);
  EXPECT_EQ(output.find(".debug_info"), std::string::npos);

  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "settings.json") << R"({"SEEN_TUTORIAL": 1, "KEY_TALLO_NUMBER": 2})";
  const fs::path script = dir / "play.txt";
  std::ofstream(script) << "wait 3\ntap Canvas/Play\nwait 5\n"
                        << "key Space\nwait 3\nkey Space\nwait 1\nkey Space\nwait 6\nquit\n";
  const fs::path dump = dir / "dump.json";
  const int code = Shell("cd " + dir.string() + " && env -u TALLOS_ASSETS " +
                             (root / "usr/games/tallos").string() +
                             " --headless --seed 3 --data-dir " + (dir / "data").string() +
                             " --script " + script.string() + " --dump " + dump.string(),
                         output, dir);
  EXPECT_EQ(code, 0) << output;
  const fs::path assets = fs::weakly_canonical(root / "usr/share/tallos/assets");
  EXPECT_NE(output.find("[Resources] Assets: reading " + assets.string()), std::string::npos)
      << output;
  const nlohmann::json run = nlohmann::json::parse(ReadAll(dump), nullptr, false);
  ASSERT_TRUE(run.is_object()) << output;
  std::string loaded;
  std::string errors;
  bool counted = false;
  for (const auto& line : run["log"]) {
    const std::string text = line["text"];
    if (text.starts_with("[SceneManager] Loaded scene ")) loaded += text.substr(28) + " ";
    if (line["level"] == "error") errors += text + "\n";
    counted |= text.find("eventName=tl_complete") != std::string::npos;
  }
  EXPECT_NE(loaded.find("Title "), std::string::npos) << loaded;
  EXPECT_NE(loaded.find("Game "), std::string::npos) << loaded;
  EXPECT_TRUE(counted) << "no counting turn was completed";
  EXPECT_EQ(errors, "");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The options named on each item line (the line after ".TP") of a page's section, with
// troff's "\-" read as "-".
std::set<std::string> ItemOptions(const std::string& section) {
  const std::regex option("(?:\\\\-)+[a-z](?:[a-z]|\\\\-)*");
  std::set<std::string> out;
  std::istringstream lines(section);
  bool item = false;
  for (std::string line; std::getline(lines, line);) {
    if (item) {
      for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it) {
        out.insert(std::regex_replace(it->str(), std::regex("\\\\-"), "-"));
      }
    }
    item = line == ".TP";
  }
  return out;
}

// Every option --help lists is in the manual page, and the page lists no other; man
// formats the page without a warning; the page and the changelog are of this version.
TEST(ManualPage, ListsTheOptionsHelpListsAndFormatsCleanly) {
  const fs::path dir = TempDir("man");
  std::string help;
  ASSERT_EQ(Shell(std::string(TALLOS_EXE) + " --help", help, dir), 0) << help;
  const std::string page = ReadAll(fs::path(TALLOS_SOURCE_DIR) / "packaging/tallos.6");
  ASSERT_FALSE(page.empty());

  // The page and the package's changelog name the version being built.
  EXPECT_NE(page.find(".TH TALLOS 6 "), std::string::npos);
  EXPECT_NE(page.find("\"Tallos " TALLOS_VERSION "\""), std::string::npos);
  const std::string changelog = ReadAll(fs::path(TALLOS_SOURCE_DIR) / "packaging/changelog");
  EXPECT_TRUE(changelog.starts_with("tallos (" TALLOS_VERSION ") ")) << changelog;

  // In --help an option starts its line, after two spaces.
  std::set<std::string> helped;
  const std::regex helpLine("\\n  (-[-a-z]+)");
  for (std::sregex_iterator it(help.begin(), help.end(), helpLine), end; it != end; ++it) {
    helped.insert((*it)[1].str());
  }
  const size_t from = page.find(".SH OPTIONS");
  ASSERT_NE(from, std::string::npos);
  const size_t to = page.find(".SH", from + 1);
  EXPECT_GE(helped.size(), 10u);
  EXPECT_EQ(ItemOptions(page.substr(from, to - from)), helped);

  std::string warnings;
  // Only what man says on its error output: the formatted page goes nowhere.
  EXPECT_EQ(
      Shell("{ MANWIDTH=80 man --warnings -E UTF-8 -l " +
                (fs::path(TALLOS_SOURCE_DIR) / "packaging/tallos.6").string() + " >/dev/null; }",
            warnings, dir),
      0);
  EXPECT_EQ(warnings, "");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
