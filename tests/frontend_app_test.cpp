// The real program driven by scripts: boot to the gate, the code read from a dump of a
// first run with the same seed, then a second run that types it, changes the language
// and resets the progress; a third run starts in the language chosen.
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

// Gives each test an empty directory, named by process id so that test processes running side by
// side don't share one. Successive calls to Run use the same data directory inside it, which is
// how a later run sees the settings an earlier one stored.
class FrontEndApp : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tallos_frontend_app_" + std::to_string(::getpid()));
    // A directory left by an interrupted process with the same id would otherwise bring in old
    // settings.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the program to its end and returns its parsed dump. Names must differ within a test,
  // since the script, dump and output files are named after them. The options go into the shell
  // command unquoted, so "--scene Title" arrives as two arguments.
  nlohmann::json Run(const std::string& name, const std::string& script,
                     const std::string& options = "") {
    const fs::path file = dir / (name + ".txt");
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the program starts.
    std::ofstream(file) << script;
    const fs::path dump = dir / (name + ".json");
    const std::string command = std::string(TALLOS_EXE) + " --headless --seed 9 --data-dir " +
                                (dir / "data").string() + " " + options + " --script " +
                                file.string() + " --dump " + dump.string() + " > " +
                                (dir / (name + ".out")).string() + " 2>&1";
    // std::system returns a wait status, not the exit code: an exit code of 1 arrives as 256.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0) << name;
    std::ifstream in(dump);
    // With exceptions off, a missing or broken dump gives a discarded value, which the callers'
    // is_object checks catch.
    return nlohmann::json::parse(in, nullptr, false);
  }

  // The result points into the dump passed in, so that dump must outlive it; null means no object
  // at this path has the component.
  static const nlohmann::json* Component(const nlohmann::json& dump, const std::string& path,
                                         const std::string& type) {
    for (const auto& o : dump["objects"]) {
      if (o["path"] != path) continue;
      for (const auto& c : o["components"]) {
        if (c["type"] == type) return &c;
      }
    }
    return nullptr;
  }

  static bool Logged(const nlohmann::json& dump, const std::string& fragment) {
    for (const auto& line : dump["log"]) {
      if (line["text"].get<std::string>().find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  static std::string ActiveScene(const nlohmann::json& dump) {
    return dump["scenes"].back()["name"];
  }

  fs::path dir;
};

// Has no "quit", so each script can append its own steps and must end itself.
constexpr const char* TO_GATE = "wait 3\ntap Canvas/Grown-ups\nframes 3\n";

TEST_F(FrontEndApp, CodeFromADumpOpensTheGrownUpsAreaAndTheLanguageIsKept) {
  const nlohmann::json first = Run("first", std::string(TO_GATE) + "quit\n");
  ASSERT_TRUE(first.is_object());
  const nlohmann::json* gate = Component(first, "Canvas/Parent Gate", "ParentGate");
  ASSERT_NE(gate, nullptr);
  const auto code = (*gate)["state"]["codeValues"].get<std::vector<int>>();
  ASSERT_EQ(code.size(), 4u);

  std::string script = TO_GATE;
  auto key = [](int digit) {
    return "tap Canvas/Parent Gate/Panel/Keypad/Key " + std::to_string(digit) + "\nframes 2\n";
  };
  // Every digit moves up by one and 9 wraps to 0, so a code 4 9 0 2 is typed as 5 0 1 3.
  for (int digit : code) script += key((digit + 1) % 10);  // wrong first
  // Leaves time for the wrong entry to clear before the right digits are typed.
  script += "wait 1.2\n";
  for (int digit : code) script += key(digit);
  // The long wait covers the change from the gate to the Parents scene, whose controls the next
  // taps need.
  script +=
      "wait 4.5\n"
      "tap Canvas/Parents/Section/Tabs/Languages Tab\nframes 2\n"
      "tap Canvas/Parents/Section/Languages/Français\nframes 2\n"
      "tap Canvas/Parents/Section/Tabs/About Tab\nframes 2\n"
      "tap Canvas/Parents/Section/About/Actions/Reset\nframes 2\n"
      "tap AlertDialog/Panel/Positive\nframes 2\n"
      "quit\n";
  const nlohmann::json second = Run("second", script);
  ASSERT_TRUE(second.is_object());
  EXPECT_EQ(ActiveScene(second), "Parents");
  EXPECT_TRUE(Logged(second, "name=Français, code=fr"));
  EXPECT_FALSE(Logged(second, "ProcessLocale: Could not find locale"));
  EXPECT_TRUE(Logged(second, "[ParentsManager] OnClickResetGame: progress reset."));
  // Read only after the second run has exited; the language was chosen before the reset, so
  // finding it here shows that the reset keeps it.
  std::ifstream stored(dir / "data" / "settings.json");
  const nlohmann::json settings = nlohmann::json::parse(stored, nullptr, false);
  EXPECT_EQ(settings.value("LOCALE", ""), "fr");
  EXPECT_FALSE(settings.contains("KEY_TALLO_NUMBER"));

  // This script never touches the language, so French can only come from the shared data
  // directory.
  const nlohmann::json third = Run("third", "frames 3\nquit\n", "--scene Title");
  EXPECT_TRUE(Logged(third, "[Localization] Initialize: selected fr"));
  EXPECT_EQ(ActiveScene(third), "Title");
}

}  // namespace
