// Checks the generated sounds the game relies on: the group file names every group the
// scenes use and every clip it names exists and decodes; every Tallo's voice tables are
// complete in every language; no clip is silent or clipped; loudness is even; the music
// loops without a jump; mouth timelines are well formed; the whole set fits its budget;
// the voices keep their highs and pass the generator's checks.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::vector<std::string> LANGUAGES = {"en", "es", "fr", "pt", "de", "ko"};
const std::vector<std::string> EFFECTS = {"sfx_tap",         "sfx_pop_in",       "sfx_item_tap",
                                          "sfx_item_fly",    "sfx_target_light", "sfx_celebration",
                                          "sfx_show_video",  "sfx_close_pop",    "sfx_well_done",
                                          "sfx_title_intro", "sfx_button"};
// Each of these groups must hold exactly one clip per language.
const std::vector<std::string> FRONT_END = {"vo_tutorial_tap_tallo", "vo_tutorial_tap_item",
                                            "vo_well_done", "vo_title_welcome"};
const std::set<std::string> SHAPES = {"rest", "A", "E", "O", "U", "M", "F", "L"};
constexpr int TALLOS = 20;
// The spreads are full widths around the median of a bus, so 2.0 allows a voice clip 1 dB to
// either side.
constexpr double VOICE_LOUDNESS_SPREAD_DB = 2.0;
constexpr double EFFECT_LOUDNESS_SPREAD_DB = 3.0;
// Peaks are relative to full scale: -30 dB is an amplitude of about 0.032, and -0.1 dB about
// 0.989.
constexpr double SILENT_PEAK_DB = -30.0;
constexpr double CLIPPED_PEAK_DB = -0.1;
const std::vector<int> DEVICE_RATES = {22050, 44100, 48000};
// 12 MiB, that is 12,582,912 bytes.
constexpr uintmax_t BUDGET_BYTES = 12u * 1024u * 1024u;

fs::path Assets() {
  return fs::path(TALLOS_SOURCE_DIR) / "assets";
}
fs::path Audio() {
  return Assets() / "audio";
}

// With exceptions off, a missing or malformed file gives a discarded value instead of a throw.
// Callers must therefore test the result before they index into it.
json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// Group names carry two-digit numbers, so 3 becomes "03" and 20 stays "20".
std::string Two(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Decoded clip: mono float samples at the mixer's rate.
struct Pcm {
  // The default values stand for failure: a Pcm returned early has no samples and lasts 0 seconds.
  bool ok = false;
  int rate = 0;
  std::vector<float> samples;
  double Seconds() const { return rate ? double(samples.size()) / rate : 0.0; }
};

// The sample rate in an Ogg Vorbis file's identification header, or 0.
int VorbisRate(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The fields read below end at byte 43: 28 bytes of page header and segment table, the packet
  // type at 28, "vorbis" from 29, the version from 35, the channels at 39 and the rate from 40.
  unsigned char head[48] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  // Page header (27 bytes) with one segment, then "\x01vorbis", version, channels, rate.
  if (in.gcount() < 44 || std::string(reinterpret_cast<char*>(head + 29), 6) != "vorbis") return 0;
  // The rate is stored lowest byte first: 0x80, 0xBB, 0, 0 gives 128 + 187 * 256 = 48000.
  return head[40] | head[41] << 8 | head[42] << 16 | head[43] << 24;
}

// SDL_mixer on the dummy driver, opened at the clip's own rate so that the samples are
// the file's own: resampling would change the levels measured (upsampling adds images)
// and some rate pairs convert to an empty chunk.
class Decoder {
 public:
  Decoder() {
    // SDL reads the driver name when audio starts, so it must be set before the call below. If
    // audio is already running, the variable is left alone.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) setenv("SDL_AUDIODRIVER", "dummy", 1);
    initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  // The mixer is closed before the subsystem it plays through, and the quit is paired with an init
  // that succeeded.
  ~Decoder() {
    Close();
    if (initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // At the file's own rate, or converted to `deviceRate` as the game's mixer would.
  Pcm Decode(const fs::path& path, int deviceRate = 0) {
    Pcm pcm;
    // VorbisRate gives 0 for a file it cannot recognise, which the check below turns into a failed
    // decode before a device is opened.
    const int wanted = deviceRate > 0 ? deviceRate : VorbisRate(path);
    if (!initialised || wanted <= 0 || !OpenAt(wanted)) return pcm;
    // Loading converts the clip to the format of the open mixer, so OpenAt must come first. This
    // conversion is also what a call with deviceRate puts to the test.
    Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
    if (!chunk) return pcm;
    // The cast holds because OpenAt accepts no sample format but signed 16-bit.
    const auto* data = reinterpret_cast<const int16_t*>(chunk->abuf);
    // alen counts bytes: 96000 bytes of mono are 48000 frames, and of stereo 24000.
    const size_t frames = chunk->alen / sizeof(int16_t) / channels;
    pcm.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += data[i * channels + c];
      // The channels are averaged and scaled to the range -1 to 1, so a mono sample of -16384
      // becomes -0.5.
      pcm.samples[i] = sum / static_cast<float>(channels) / 32768.0f;
    }
    // A chunk that loads but holds no frames counts as a failure, since a conversion can yield
    // nothing without reporting an error.
    pcm.ok = frames > 0;
    pcm.rate = rate;
    Mix_FreeChunk(chunk);
    return pcm;
  }
  bool initialised = false;

 private:
  // The device stays open between clips and is reopened when the rate changes, which saves time
  // over a long run of clips at one rate.
  bool OpenAt(int wanted) {
    if (opened && rate == wanted) return true;
    Close();
    if (Mix_OpenAudio(wanted, AUDIO_S16SYS, 1, 1024) != 0) return false;
    Uint16 format = 0;
    // The mixer may grant another rate or channel count than requested, so the real values are
    // read back. With a different rate the call fails but opened stays true, so that Close still
    // releases the device.
    opened = Mix_QuerySpec(&rate, &format, &channels) != 0 && format == AUDIO_S16SYS;
    return opened && rate == wanted;
  }
  void Close() {
    if (opened) Mix_CloseAudio();
    opened = false;
  }
  bool opened = false;
  int rate = 0;
  int channels = 0;
};

// The floor of 1e-6 keeps the logarithm away from zero, so digital silence reads -120 dB. A top
// sample of 0.5 reads about -6 dB.
double PeakDb(const Pcm& pcm) {
  float top = 0;
  for (float s : pcm.samples) top = std::max(top, std::fabs(s));
  return 20.0 * std::log10(std::max(top, 1e-6f));
}

// Gated RMS level: 50 ms blocks every 10 ms; blocks under -60 dBFS dropped, then blocks
// more than 15 dB under the mean of the rest. The generators even loudness by the same
// measure.
double LoudnessDb(const Pcm& pcm) {
  // At 48000 Hz a block is 2400 samples and a hop 480. The minimum of 1 keeps the loop below
  // moving and the division valid, even at a rate of 0.
  const size_t block = std::max<size_t>(1, size_t(pcm.rate * 0.05));
  const size_t hop = std::max<size_t>(1, size_t(pcm.rate * 0.01));
  // sums[i] holds the energy of the first i samples, so the energy of a block is one subtraction
  // instead of a new loop over overlapping samples. The extra entry lets the last block end
  // exactly at the end of the clip.
  std::vector<double> sums(pcm.samples.size() + 1, 0.0);
  for (size_t i = 0; i < pcm.samples.size(); ++i)
    sums[i + 1] = sums[i] + double(pcm.samples[i]) * pcm.samples[i];
  std::vector<double> powers;
  // Partial blocks at the end are left out. A clip shorter than 50 ms therefore has no blocks and
  // gets the -120 below.
  for (size_t start = 0; start + block <= pcm.samples.size(); start += hop)
    powers.push_back((sums[start + block] - sums[start]) / static_cast<double>(block));
  // Averages the blocks strictly above the floor, or gives 0 when none is.
  auto gatedMean = [&](double floor) {
    double sum = 0;
    int kept = 0;
    for (double p : powers)
      if (p > floor) sum += p, ++kept;
    return kept ? sum / kept : 0.0;
  };
  // Powers are squared amplitudes, so decibels are divided by 10 and not 20: -60 dB is a power of
  // 0.000001.
  const double mean = gatedMean(std::pow(10.0, -60.0 / 10));
  if (mean <= 0) return -120.0;
  // The second gate sits at about 0.032 times the mean. The loudest block is at least the mean, so
  // something passes and the logarithm gets a positive number.
  return 10.0 * std::log10(gatedMean(mean * std::pow(10.0, -15.0 / 10)));
}

// Takes a copy because it sorts. An even count gives the upper of the two middle values: 1, 2, 3,
// 4 gives 3. An empty list gives 0.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// Every clip path a group or playlist names, with the group's bus.
std::map<std::string, std::string> ClipsByBus(const json& groups) {
  // Keyed by path, so a clip named by several groups is listed once, with the bus written last.
  // Playlists come after the groups, so their tracks end up on the music bus.
  std::map<std::string, std::string> clips;
  for (const auto& [name, group] : groups["groups"].items()) {
    // Clips come in two forms: a plain list, or an object that maps a language code to a list.
    const json& list = group["clips"];
    if (list.is_array()) {
      for (const auto& clip : list) clips[clip.get<std::string>()] = group["bus"];
    } else {
      for (const auto& [code, paths] : list.items())
        for (const auto& clip : paths) clips[clip.get<std::string>()] = group["bus"];
    }
  }
  for (const auto& [name, playlist] : groups["playlists"].items())
    for (const auto& track : playlist["tracks"]) clips[track.get<std::string>()] = "music";
  return clips;
}

// Clip list of a group in one language ("" for a group that is not localized).
std::vector<std::string> ClipsOf(const json& groups, const std::string& name,
                                 const std::string& code) {
  // An unknown group or language gives an empty list, so a size check in a test reports 0 clips
  // for it.
  std::vector<std::string> out;
  if (!groups["groups"].contains(name)) return out;
  const json& list = groups["groups"][name]["clips"];
  // The const operator[] must not be asked for a key that is absent, hence contains before the
  // lookup here and for the group above.
  const json* paths = list.is_array() ? &list : (list.contains(code) ? &list[code] : nullptr);
  if (paths)
    for (const auto& p : *paths) out.push_back(p.get<std::string>());
  return out;
}

// Walks a scene or prefab to whatever depth it has and sorts strings by their form, so it needs no
// knowledge of the components that hold them. Iterating an object yields its values, so keys are
// not collected.
void CollectNames(const json& node, std::set<std::string>& names, std::set<std::string>& lipsync) {
  if (node.is_string()) {
    const std::string text = node.get<std::string>();
    // rfind with position 0 can match nowhere but at the start, which makes it a prefix test.
    if (text.rfind("vo_", 0) == 0 || text.rfind("sfx_", 0) == 0 || text.rfind("music_", 0) == 0)
      names.insert(text);
    // The suffix is 13 characters long, so the size check leaves out a string that is nothing but
    // the suffix.
    if (text.size() > 13 && text.ends_with(".lipsync.json")) lipsync.insert(text);
  } else if (node.is_structured()) {
    for (const auto& child : node) CollectNames(child, names, lipsync);
  }
}

// The group file is parsed once before the first test of the suite, and the tests share the
// result.
class SoundAssets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { groups = ReadJson(Audio() / "groups.json"); }
  static json groups;
};
json SoundAssets::groups;

TEST_F(SoundAssets, GroupFileFollowsItsFormatAndEveryClipExists) {
  // This has to stop the test, because the lines below index into the object.
  ASSERT_TRUE(groups.is_object()) << "groups.json does not parse";
  const std::set<std::string> buses = groups["buses"].get<std::set<std::string>>();
  EXPECT_EQ(buses, (std::set<std::string>{"voice", "sfx", "music"}));
  for (const auto& [name, g] : groups["groups"].items()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(buses.contains(g.value("bus", ""))) << "unknown bus";
    // The defaults given to value() here and below for bus and volume are themselves invalid, so a
    // missing field fails its check instead of passing unseen.
    const std::string choice = g.value("choice", "");
    EXPECT_TRUE(choice == "random" || choice == "sequence") << choice;
    const double volume = g.value("volume", -1.0);
    EXPECT_TRUE(volume > 0.0 && volume <= 1.0) << volume;
    // Stops the test unless there are two entries, since the next check reads both. The pair is
    // low then high, and equal values mean a fixed pitch.
    ASSERT_TRUE(g["pitch"].is_array() && g["pitch"].size() == 2);
    EXPECT_TRUE(g["pitch"][0].get<double>() > 0.5 && g["pitch"][0] <= g["pitch"][1] &&
                g["pitch"][1].get<double>() < 2.0);
    // This field may be left out, as its default of 0 passes; a negative number does not.
    EXPECT_GE(g.value("maxPlays", 0), 0);
    const json& clips = g["clips"];
    ASSERT_TRUE(clips.is_array() || clips.is_object());
    if (clips.is_object()) {
      EXPECT_TRUE(clips.contains("en")) << "a localized group needs English to fall back to";
      for (const auto& [code, paths] : clips.items())
        EXPECT_NE(std::find(LANGUAGES.begin(), LANGUAGES.end(), code), LANGUAGES.end()) << code;
    }
  }
  for (const auto& [name, p] : groups["playlists"].items()) {
    EXPECT_EQ(p.value("bus", ""), "music") << name;
    EXPECT_FALSE(p["tracks"].empty()) << name;
  }
  for (const auto& [clip, bus] : ClipsByBus(groups)) {
    EXPECT_TRUE(fs::is_regular_file(Audio() / clip)) << clip;
    EXPECT_TRUE(clip.ends_with(".ogg")) << clip;
  }
  const json mixers = ReadJson(Audio() / "mixers.json");
  ASSERT_TRUE(mixers.is_object()) << "mixers.json does not parse";
  const json& mixer = mixers["mixers"]["TLVOMixer"];
  EXPECT_EQ(mixer["groups"]["TLVO"]["parent"], "Master");
  EXPECT_EQ(mixer["parameters"]["TLVOVolume"]["group"], "TLVO");
}

// Goes through the naming scheme language by language. A missing group, a missing language and a
// doubled clip all show up as a size other than 1.
TEST_F(SoundAssets, EveryTalloNarratorAndScreenLineIsThereInEveryLanguage) {
  for (const std::string& code : LANGUAGES) {
    SCOPED_TRACE(code);
    for (int k = 1; k <= TALLOS; ++k) {
      EXPECT_EQ(ClipsOf(groups, "vo_count_" + Two(k), code).size(), 1u) << k;
      EXPECT_EQ(ClipsOf(groups, "vo_count_high_" + Two(k), code).size(), 1u) << k;
    }
    for (const std::string& name : FRONT_END)
      EXPECT_EQ(ClipsOf(groups, name, code).size(), 1u) << name;
    for (int n = 1; n <= TALLOS; ++n) {
      const std::string tallo = "vo_tallo_" + Two(n);
      EXPECT_EQ(ClipsOf(groups, tallo + "_hello", code).size(), 1u) << tallo;
      const auto catchphrases = ClipsOf(groups, tallo + "_catchphrase", code);
      // Counting through a set means that the same path listed three times is one catchphrase, not
      // three.
      EXPECT_GE(std::set<std::string>(catchphrases.begin(), catchphrases.end()).size(), 3u)
          << tallo;
      // The table runs from 00 to the Tallo's own number: Tallo 3 has 00, 01, 02 and 03. The check
      // after the loop makes sure that 04 does not exist.
      for (int k = 0; k <= n; ++k)
        EXPECT_EQ(ClipsOf(groups, tallo + "_count_" + Two(k), code).size(), 1u)
            << tallo << " " << k;
      EXPECT_FALSE(groups["groups"].contains(tallo + "_count_" + Two(n + 1))) << tallo;
    }
  }
  // Praise is asked for in English alone, so this loop stands outside the one over languages.
  for (int n = 1; n <= TALLOS; ++n)
    EXPECT_EQ(ClipsOf(groups, "vo_tallo_" + Two(n) + "_praise", "en").size(), 1u) << n;
  for (const std::string& name : EFFECTS) {
    EXPECT_EQ(groups["groups"][name].value("bus", ""), "sfx") << name;
    EXPECT_FALSE(ClipsOf(groups, name, "").empty()) << name;
  }
  EXPECT_TRUE(groups["playlists"].contains("music_title"));
  EXPECT_TRUE(groups["playlists"].contains("music_game"));
}

TEST_F(SoundAssets, EveryGroupAndMouthTimelineTheScenesNameExists) {
  // Sets, so a name used in many scenes is checked and reported once.
  std::set<std::string> names, lipsync;
  for (const char* folder : {"scenes", "prefabs"}) {
    if (!fs::is_directory(Assets() / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(Assets() / folder)) {
      if (entry.path().extension() != ".json") continue;
      const json data = ReadJson(entry.path());
      // A file that does not parse is reported here and then adds no names, because a discarded
      // value is neither a string nor a container.
      EXPECT_FALSE(data.is_discarded()) << entry.path();
      CollectNames(data, names, lipsync);
    }
  }
  for (const std::string& name : names)
    EXPECT_TRUE(groups["groups"].contains(name) || groups["playlists"].contains(name))
        << "a scene names the sound group " << name << ", which groups.json lacks";
  for (const std::string& path : lipsync)
    EXPECT_TRUE(fs::is_regular_file(Assets() / path)) << "a scene names " << path;
}

TEST_F(SoundAssets, MouthTimelinesFollowTheirClips) {
  Decoder decoder;
  ASSERT_TRUE(decoder.initialised) << SDL_GetError();
  // Every English Tallo clip has its timeline, and every timeline is well formed.
  for (int n = 1; n <= TALLOS; ++n)
    for (const char* kind : {"_hello", "_catchphrase", "_praise"})
      for (const std::string& clip : ClipsOf(groups, "vo_tallo_" + Two(n) + kind, "en")) {
        // The timeline lies beside its clip under the same stem: a.ogg goes with a.lipsync.json.
        const fs::path audio = Audio() / clip;
        EXPECT_TRUE(
            fs::is_regular_file(audio.parent_path() / (audio.stem().string() + ".lipsync.json")))
            << clip;
      }
  int files = 0;
  for (const auto& entry : fs::directory_iterator(Audio() / "voice" / "en")) {
    const std::string file = entry.path().filename().string();
    if (!file.ends_with(".lipsync.json")) continue;
    SCOPED_TRACE(file);
    ++files;
    const json clip = ReadJson(entry.path());
    ASSERT_TRUE(clip.is_object());
    const std::string audio = clip.value("audio", "");
    // Cutting the 13 characters of ".lipsync.json" leaves the stem, so a timeline copied from
    // another clip with its old audio name is caught.
    EXPECT_EQ(audio, file.substr(0, file.size() - 13) + ".ogg");
    const Pcm pcm = decoder.Decode(entry.path().parent_path() / audio);
    ASSERT_TRUE(pcm.ok) << audio;
    const double duration = clip.value("duration", 0.0);
    // The stated duration may differ from the decoded length by 50 ms at most.
    EXPECT_NEAR(duration, pcm.Seconds(), 0.05);
    ASSERT_TRUE(clip["shapes"].is_array() && clip["shapes"].size() >= 2);
    // Starting at -1 lets the first shape stand at time 0. Times must rise strictly, so two shapes
    // at one moment fail, and so does a shape without a time.
    double previous = -1.0;
    for (const auto& s : clip["shapes"]) {
      const double time = s.value("time", -1.0);
      EXPECT_GT(time, previous);
      EXPECT_LE(time, duration);
      EXPECT_TRUE(SHAPES.contains(s.value("shape", ""))) << s.dump();
      previous = time;
    }
    EXPECT_EQ(clip["shapes"].back().value("shape", ""), "rest") << "the mouth closes at the end";
  }
  // Without this, a folder that holds no timelines would pass.
  EXPECT_GT(files, 0);
}

// Decodes the clips at their own rate to measure peak, length and loudness, then compares loudness
// within each bus. The lengths are kept as the reference for the last step, which decodes again at
// the device rates.
TEST_F(SoundAssets, EveryClipDecodesAndIsEvenlyLoudNeitherSilentNorClipped) {
  Decoder decoder;
  ASSERT_TRUE(decoder.initialised) << SDL_GetError();
  std::map<std::string, std::vector<std::pair<std::string, double>>> loudness;
  std::map<std::string, double> lengths;
  for (const auto& [clip, bus] : ClipsByBus(groups)) {
    const Pcm pcm = decoder.Decode(Audio() / clip);
    ASSERT_TRUE(pcm.ok) << clip << " does not decode: " << Mix_GetError();
    const double peak = PeakDb(pcm);
    EXPECT_GT(peak, SILENT_PEAK_DB) << clip << " is silent";
    EXPECT_LT(peak, CLIPPED_PEAK_DB) << clip << " is clipped";
    const double seconds = pcm.Seconds();
    // Music tracks last 30 to 60 seconds; voices and effects last 0.1 to 6.
    if (bus == "music") {
      EXPECT_TRUE(seconds >= 30.0 && seconds <= 60.0) << clip << " lasts " << seconds;
    } else {
      EXPECT_TRUE(seconds >= 0.1 && seconds <= 6.0) << clip << " lasts " << seconds;
    }
    // Levels are collected first and judged after the loop, since the median needs the whole bus.
    loudness[bus].push_back({clip, LoudnessDb(pcm)});
    lengths[clip] = seconds;
  }
  // A bus needs an entry here, because at() below throws for one that is not listed.
  const std::map<std::string, double> spread = {
      {"voice", VOICE_LOUDNESS_SPREAD_DB}, {"sfx", EFFECT_LOUDNESS_SPREAD_DB}, {"music", 2.0}};
  for (const auto& [bus, clips] : loudness) {
    std::vector<double> levels;
    for (const auto& [clip, level] : clips) levels.push_back(level);
    // The median is the reference so that one clip far off fails by itself and hardly shifts the
    // level the others are held to.
    const double median = Median(levels);
    for (const auto& [clip, level] : clips)
      EXPECT_NEAR(level, median, spread.at(bus) / 2) << clip << " on bus " << bus;
  }
  // SDL converts some clips at some rate pairs to nothing: at the usual device rates
  // every clip must keep its length.
  for (int deviceRate : DEVICE_RATES)
    for (const auto& [clip, seconds] : lengths)
      EXPECT_NEAR(decoder.Decode(Audio() / clip, deviceRate).Seconds(), seconds, 0.05)
          << clip << " at " << deviceRate << " Hz";
}

// When a track repeats, its last sample is followed by its first. That step must be no larger than
// those the music makes anyway, so the limit comes from the track itself and not from a fixed
// number.
TEST_F(SoundAssets, MusicLoopsWithoutAJumpAtTheSeam) {
  Decoder decoder;
  ASSERT_TRUE(decoder.initialised) << SDL_GetError();
  for (const auto& [name, playlist] : groups["playlists"].items()) {
    for (const auto& track : playlist["tracks"]) {
      const Pcm pcm = decoder.Decode(Audio() / track.get<std::string>());
      // The size check also keeps front(), back() and the index below valid.
      ASSERT_TRUE(pcm.ok && pcm.samples.size() > 1000) << track;
      std::vector<double> steps;
      for (size_t i = 1; i < pcm.samples.size(); ++i)
        steps.push_back(std::fabs(pcm.samples[i] - pcm.samples[i - 1]));
      std::sort(steps.begin(), steps.end());
      // The 99.9th percentile: of 1,000,000 sorted steps it takes number 999,000. The few largest
      // jumps, such as sharp drum hits, thus do not loosen the limit.
      const double usual = steps[steps.size() * 999 / 1000];
      const double seam = std::fabs(pcm.samples.front() - pcm.samples.back());
      EXPECT_LE(seam, usual) << track << ": the loop jumps at its seam";
    }
  }
}

// Adds up the files on disk, so clips that no group names count as well.
TEST_F(SoundAssets, AllSoundsFitTheirBudget) {
  uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Audio()))
    if (entry.is_regular_file() && entry.path().extension() == ".ogg") total += entry.file_size();
  EXPECT_LE(total, BUDGET_BYTES) << "the sounds take " << total << " bytes";
}

// Below 16 kHz the "s" sounds go dull: every voice, in every language, is at least that.
TEST_F(SoundAssets, EveryVoiceKeepsItsHighs) {
  for (const auto& entry : fs::recursive_directory_iterator(Audio() / "voice")) {
    if (entry.path().extension() != ".ogg") continue;
    // A file whose header cannot be read gives 0 and fails here too.
    EXPECT_GE(VorbisRate(entry.path()), 16000) << entry.path().lexically_relative(Audio());
  }
}

// The generator's checks of the voices, on the committed clips: pitch and pace step from
// Tallo to Tallo in every language, the number words read as they should, and the English
// counts, hellos and praise are understood by a speech recogniser. Skipped where the
// generator's tools (tools/install-deps --sounds) are not installed.
TEST_F(SoundAssets, VoicesPassTheGeneratorsChecks) {
  // The process id in the name keeps test runs at the same time from writing to one log.
  const fs::path log =
      fs::temp_directory_path() / ("tallos-voice-checks-" + std::to_string(getpid()));
  // The quotes keep paths with spaces whole, and both output streams go to the log so that a
  // failure can show them.
  const std::string command = "python3 '" +
                              (fs::path(TALLOS_SOURCE_DIR) / "tools/sounds/checks.py").string() +
                              "' --jobs 3 > '" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(log);
  // The log is read before it is removed, because the checks below print it.
  const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(log);
  // The exit code means something only if the process ended normally, so this comes before
  // WEXITSTATUS.
  ASSERT_TRUE(WIFEXITED(status)) << output;
  // Status 77 is the usual sign for a skipped test. It must be handled before the comparison with
  // 0, which would report it as a failure.
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
}

}  // namespace
