// The game's real mixed output during a counting turn, through SDL's disk audio driver:
// while a word is spoken the voice stands at least 10 LU above everything else playing.
// To tell the voice from the rest in one mix, the game plays copies of its own clips
// with every voice in the left channel only and all music and effects in the right one
// (made with ffmpeg); the loudness of each channel is then measured on its own
// (K-weighted) over each spoken word.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int RATE = 48000;

int Shell(const std::string& command) {
  return WEXITSTATUS(std::system(command.c_str()));
}

// One channel of the K-weighting filter (two biquads, 48 kHz coefficients).
class KWeighting {
 public:
  double operator()(double x) { return high(shelf(x)); }

 private:
  struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x) {
      const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1, x1 = x, y2 = y1, y1 = y;
      return y;
    }
  };
  Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
               0.73248077421585};
  Biquad high{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
};

// K-weighted power of one channel in 10 ms frames.
constexpr size_t FRAME = RATE / 100;
std::vector<double> FramePower(const std::vector<int16_t>& stereo, int channel) {
  KWeighting filter;
  std::vector<double> frames(stereo.size() / 2 / FRAME, 0.0);
  for (size_t f = 0; f < frames.size(); ++f) {
    for (size_t i = 0; i < FRAME; ++i) {
      const double y = filter(stereo[(f * FRAME + i) * 2 + static_cast<size_t>(channel)] / 32768.0);
      frames[f] += y * y / FRAME;
    }
  }
  return frames;
}

double Lufs(double power) {
  return power > 1e-12 ? -0.691 + 10 * std::log10(power) : -120.0;
}

// The spoken words: runs of frames where the voice is above -50 LUFS, gaps under 150 ms
// bridged, runs under 100 ms left out. Frame ranges [begin, end).
std::vector<std::pair<size_t, size_t>> Words(const std::vector<double>& voice) {
  std::vector<std::pair<size_t, size_t>> words;
  for (size_t f = 0; f < voice.size(); ++f) {
    if (Lufs(voice[f]) < -50.0) continue;
    if (!words.empty() && f - words.back().second < 15) {
      words.back().second = f + 1;
    } else {
      words.push_back({f, f + 1});
    }
  }
  std::erase_if(words, [](const auto& w) { return w.second - w.first < 10; });
  return words;
}

// Loudness of the frames [begin, end).
double Loudness(const std::vector<double>& power, size_t begin, size_t end) {
  double sum = 0;
  for (size_t f = begin; f < end; ++f) sum += power[f];
  return Lufs(sum / static_cast<double>(end - begin));
}

class AudioDuckingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
      GTEST_SKIP() << "needs a display: the game opens its audio device with a window";
    }
    if (Shell("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "needs ffmpeg";
    root = fs::temp_directory_path() / ("tallos_ducking_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "audio");
    const fs::path assets = fs::path(TALLOS_SOURCE_DIR) / "assets";
    for (const auto& entry : fs::directory_iterator(assets)) {
      if (entry.path().filename() != "audio") {
        fs::create_directory_symlink(entry.path(), root / entry.path().filename());
      }
    }
    for (const char* file : {"groups.json", "mixers.json"}) {
      fs::copy_file(assets / "audio" / file, root / "audio" / file);
    }
  }
  void TearDown() override {
    // TALLOS_KEEP_MIX=DIR keeps the mix, the dump and the log there, to listen to.
    if (const char* keep = std::getenv("TALLOS_KEEP_MIX"); keep && !root.empty()) {
      for (const char* file : {"mix.raw", "dump.json", "out.txt"}) {
        std::error_code ignored;
        fs::copy_file(root / file, fs::path(keep) / file, fs::copy_options::overwrite_existing,
                      ignored);
      }
    }
    if (!root.empty()) fs::remove_all(root);
  }

  // Every clip the groups name for English: the ones heard in the turn are panned (voices
  // left, the rest right), every other one is a short silence.
  void WritePannedClips(const std::set<std::string>& heard) {
    const fs::path audio = fs::path(TALLOS_SOURCE_DIR) / "assets" / "audio";
    std::ifstream in(audio / "groups.json");
    const nlohmann::json groups = nlohmann::json::parse(in);
    std::set<std::string> clips;
    for (const auto& [name, group] : groups["groups"].items()) {
      const nlohmann::json& lists = group["clips"];
      for (const auto& clip : lists.is_array() ? lists : lists.value("en", nlohmann::json::array()))
        clips.insert(clip);
    }
    for (const auto& [name, list] : groups["playlists"].items()) {
      for (const auto& track : list["tracks"]) clips.insert(track);
    }
    const fs::path silence = root / "silence.ogg";
    ASSERT_EQ(
        Shell("ffmpeg -v error -f lavfi -i anullsrc=r=48000:cl=stereo -t 0.2 -c:a libvorbis " +
              silence.string()),
        0);
    std::string jobs;
    for (const std::string& clip : clips) {
      const fs::path to = root / "audio" / clip;
      fs::create_directories(to.parent_path());
      if (!heard.count(clip)) {
        fs::create_symlink(silence, to);
        continue;
      }
      // Stereo music goes in as its mid signal.
      const bool voice = clip.starts_with("voice/");
      const bool stereo = clip.starts_with("music/");
      const char* pan = voice    ? "pan=stereo|c0=c0|c1=0*c0"
                        : stereo ? "pan=stereo|c0=0*c0|c1=0.5*c0+0.5*c1"
                                 : "pan=stereo|c0=0*c0|c1=c0";
      jobs += "ffmpeg -v error -i " + (audio / clip).string() + " -af '" + pan +
              "' -ar 48000 -c:a libvorbis -q:a 6 " + to.string() + " & ";
    }
    ASSERT_EQ(Shell("{ " + jobs + "wait; }"), 0);
    for (const auto& entry : fs::directory_iterator(audio / "voice" / "en")) {
      if (entry.path().extension() == ".json") {
        fs::create_symlink(entry.path(), root / "audio" / "voice" / "en" / entry.path().filename());
      }
    }
  }

  fs::path root;
};

TEST_F(AudioDuckingTest, DuringACountingTurnTheVoiceIsTenLuAboveEverythingElse) {
  // Tallo 3's turn: its hello over the music, the tap on it, three figures popping in
  // and three counts, each with its tap sound, the last with the celebration.
  std::set<std::string> heard = {"voice/en/tallo_03_hello.ogg", "voice/en/narrator_count_01.ogg",
                                 "voice/en/narrator_count_02.ogg",
                                 "voice/en/narrator_count_high_03.ogg", "music/game_loop.ogg"};
  for (const auto& entry :
       fs::directory_iterator(fs::path(TALLOS_SOURCE_DIR) / "assets" / "audio" / "sfx")) {
    heard.insert("sfx/" + entry.path().filename().string());
  }
  WritePannedClips(heard);
  fs::create_directories(root / "data_dir");
  std::ofstream(root / "data_dir" / "settings.json")
      << R"({"KEY_TALLO_NUMBER": 3, "SEEN_TUTORIAL": 1})";
  std::ofstream(root / "turn.txt") << "wait 2.5\ntap Row/Tallo 3\nwait 1.5\n"
                                      "tap Items/Group 3/Figure 1\nwait 0.8\n"
                                      "tap Items/Group 3/Figure 2\nwait 0.8\n"
                                      "tap Items/Group 3/Figure 3\nwait 1.5\nquit\n";
  const fs::path raw = root / "mix.raw";
  const std::string command =
      "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw.string() + " TALLOS_ASSETS=" + root.string() +
      " " + TALLOS_EXE + " --scene Game --seed 1 --size 320x240 --data-dir " +
      (root / "data_dir").string() + " --script " + (root / "turn.txt").string() + " --dump " +
      (root / "dump.json").string() + " > " + (root / "out.txt").string() + " 2>&1";
  ASSERT_EQ(Shell(command), 0);
  std::ifstream in(raw, std::ios::binary);
  ASSERT_TRUE(in) << "the disk driver wrote nothing";
  std::vector<int16_t> mix(fs::file_size(raw) / 2, 0);
  in.read(reinterpret_cast<char*>(mix.data()), static_cast<std::streamsize>(mix.size() * 2));
  const std::vector<double> voice = FramePower(mix, 0);
  const std::vector<double> rest = FramePower(mix, 1);
  const auto words = Words(voice);
  // The hello (one or two words) and the three counts.
  EXPECT_GE(words.size(), 4u);
  double smallest = 100.0;
  for (const auto& [begin, end] : words) {
    const double margin = Loudness(voice, begin, end) - Loudness(rest, begin, end);
    smallest = std::min(smallest, margin);
    EXPECT_GE(margin, 10.0) << "the word from " << static_cast<double>(begin) / 100.0 << " s to "
                            << static_cast<double>(end) / 100.0 << " s: voice "
                            << Loudness(voice, begin, end) << " LUFS, the rest "
                            << Loudness(rest, begin, end);
  }
  // The rest is heard too (music between the words), so the margin is the ducking's.
  EXPECT_GT(Loudness(rest, 0, rest.size()), -40.0);
  std::cout << words.size() << " words, the smallest margin " << smallest << " LU\n";
}

}  // namespace
