// The game run headless with the fixture voice clips: a tap on a Tallo is heard in the
// dump's sounds, in the language given on the command line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "audio_test_support.h"

namespace {

namespace fs = std::filesystem;

// Produces two dumps: the script writes mid_<locale>.json six frames after the tap, and --dump
// writes the one returned here when the run ends. A bad exit code is recorded as a failure but
// does not stop the caller, who still has to check that the result is an object.
nlohmann::json RunRowWithTap(const fs::path& root, const std::string& locale) {
  const fs::path script = root / "tap.txt";
  std::ofstream(script) << "frames 5\ntap Row/Tallo 1\nframes 6\ndump " +
                               (root / ("mid_" + locale + ".json")).string() + "\nframes 60\n";
  const fs::path dump = root / ("dump_" + locale + ".json");
  const std::string command = "TALLOS_ASSETS=" + root.string() + " " + std::string(TALLOS_EXE) +
                              " --headless --scene Row --seed 2 --locale " + locale + " --data-dir " +
                              (root / "data_dir").string() + " --script " + script.string() +
                              " --dump " + dump.string() + " > " + (root / "out.txt").string() +
                              " 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
  std::ifstream in(dump);
  return nlohmann::json::parse(in, nullptr, false);
}

// Builds an asset root for each test, which the helper hands to the game through TALLOS_ASSETS.
class AudioAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("tallos_audio_app_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path assets = fs::path(TALLOS_SOURCE_DIR) / "assets";
    // The audio folder is not among the links, because WriteAudioFolder fills the root with the
    // fixture clips.
    for (const char* folder : {"prefabs", "art", "materials", "anim", "data", "scenes", "localization"}) {
      fs::create_directory_symlink(assets / folder, root / folder);
    }
    audio_test::WriteAudioFolder(root);
  }
  // Removes the links, not the folders they point to.
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(AudioAppTest, ATapIsHeardInTheDumpInTheChosenLanguage) {
  const struct {
    const char* locale;
    const char* clip;
  } cases[] = {{"ko", "audio/voice/ko/tallo_01_hello.ogg"},
               {"en", "audio/voice/en/tallo_01_hello.ogg"}};
  for (const auto& c : cases) {
    const nlohmann::json dump = RunRowWithTap(root, c.locale);
    ASSERT_TRUE(dump.is_object()) << c.locale;
    std::vector<nlohmann::json> starts;
    for (const auto& e : dump["sounds"]) {
      if (e["event"] == "start") starts.push_back(e);
    }
    // Exactly one start in the whole run: the tap sounds once, and nothing else may play, before
    // it or in the 60 frames after.
    ASSERT_EQ(starts.size(), 1u) << c.locale << "\n" << dump["sounds"].dump(1);
    EXPECT_EQ(starts[0]["clip"], c.clip) << c.locale;
    EXPECT_EQ(starts[0]["bus"], "voice") << c.locale;
    for (const auto& line : dump["log"]) {
      EXPECT_NE(line["level"], "error") << c.locale << ": " << line["text"];
    }
  }
  // Mid-hello, the English Tallo's face shows its clip and mouth shape in the dump.
  std::ifstream in(root / "mid_en.json");
  // The dump is searched as text, so it does not matter where in it the face stands, but the
  // spacing after the colons does.
  const std::string mid((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(mid.find("\"clip\": \"audio/voice/en/tallo_01_hello.lipsync.json\""),
            std::string::npos);
  EXPECT_NE(mid.find("\"shape\": \"A\""), std::string::npos);
}

}  // namespace
