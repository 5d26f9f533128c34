#pragma once
// An asset root for sound tests: it links the real scenes, prefabs and art, and holds
// an audio folder made from the fixture tones: a voice clip and lip-sync timeline under
// every name the Tallo prefab uses, localized groups in English and Korean, effects, a
// sequence group, a music playlist and the voice mixer. An audio manager with the
// recording backend is the current one while the fixture lives.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "character/tallo_data_parser.h"
#include "engine/audio/audio_manager.h"
#include "engine/audio/lipsync_clip.h"
#include "engine/event_recorder.h"
#include "engine/localization/localization.h"
#include "engine/resources.h"
#include "engine/scene_io.h"
#include "engine/settings.h"
#include "engine/world.h"
#include "platform/headless/headless_audio.h"

namespace audio_test {

namespace fs = std::filesystem;

// Pads to two digits, so 3 gives "03" and 12 gives "12". Clip names and group names are both built
// with it and have to agree.
inline std::string Nn(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// The timeline every fixture voice line carries (its audio is `seconds` long).
inline nlohmann::json Timeline(const std::string& audio, double seconds) {
  // The shapes change at fixed times whatever the length: a play position of 0.1 s shows A, 0.18 s
  // shows M, and 0.2 s onwards shows O. The last change comes before 0.25 s, so the short tone
  // reaches it too. The voice tests rely on these times.
  return {{"audio", audio},
          {"duration", seconds},
          {"shapes",
           {{{"time", 0.0}, {"shape", "rest"}},
            {{"time", 0.05}, {"shape", "A"}},
            {{"time", 0.15}, {"shape", "M"}},
            {{"time", 0.2}, {"shape", "O"}}}}};
}

// Lengths of the fixture tones.
inline constexpr double SHORT_SECONDS = 0.25;
// Must match the real length of tone_long.ogg, because a timeline that claims more than its audio
// is shortened and logged.
inline constexpr double LONG_SECONDS = 1.0;

// Points into the source tree. The tests link to these files and do not copy them.
inline fs::path FixtureClip(const char* name) {
  return fs::path(TALLOS_SOURCE_DIR) / "tests" / "fixtures" / "audio" / name;
}

// Writes root/audio: the fixture tones under every voice clip name the Tallo prefab
// uses, lip-sync timelines, the groups file and the mixer file.
inline void WriteAudioFolder(const fs::path& root) {
  auto Write = [&](const std::string& assetPath, const nlohmann::json& json) {
    fs::create_directories((root / assetPath).parent_path());
    std::ofstream(root / assetPath) << json.dump(1);
  };
  // create_symlink throws if the path already exists, so a path may be linked once per root.
  // AudioAssets removes an old root before this function runs.
  auto Link = [&](const std::string& assetPath, const char* tone) {
    fs::create_directories((root / assetPath).parent_path());
    fs::create_symlink(FixtureClip(tone), root / assetPath);
  };
  nlohmann::json groups = nlohmann::json::object();
  // Adds a group whose English and Korean lists hold the same file name in different folders, so a
  // test can tell the chosen language from the path alone.
  auto localized = [&](const std::string& name, const std::string& clip) {
    groups[name] = {{"bus", "voice"},
                    {"maxPlays", 2},
                    {"clips", {{"en", {"voice/en/" + clip}}, {"ko", {"voice/ko/" + clip}}}}};
  };
  for (int n = 1; n <= 20; ++n) {
    const std::string t = "tallo_" + Nn(n) + "_";
    // Pairs a line name with its tone. Hello gets the one-second tone and the rest the
    // quarter-second one, so tests can wait out a short line in 0.3 s.
    std::vector<std::pair<std::string, const char*>> lines = {{t + "hello", "tone_long.ogg"}};
    for (int c = 1; c <= 3; ++c) {
      lines.push_back({t + "catchphrase_" + std::to_string(c), "tone_short.ogg"});
    }
    // Counts run from 0 to the Tallo's own number, so Tallo 3 has four lines, count_00 to
    // count_03.
    for (int k = 0; k <= n; ++k) lines.push_back({t + "count_" + Nn(k), "tone_short.ogg"});
    for (const auto& [line, tone] : lines) {
      Link("audio/voice/en/" + line + ".ogg", tone);
      Link("audio/voice/ko/" + line + ".ogg", tone);
      // Compared as std::string because comparing two const char pointers would compare addresses
      // and not text.
      const double seconds = std::string(tone) == "tone_long.ogg" ? LONG_SECONDS : SHORT_SECONDS;
      Write("audio/voice/en/" + line + ".lipsync.json", Timeline(line + ".ogg", seconds));
    }
    localized("vo_tallo_" + Nn(n) + "_hello", t + "hello.ogg");
    // Names the first two of the three catchphrase clips, so the third is reachable through its
    // timeline but not through this group.
    groups["vo_tallo_" + Nn(n) + "_catchphrase"] = {
        {"bus", "voice"},
        {"clips",
         {{"en", {"voice/en/" + t + "catchphrase_1.ogg", "voice/en/" + t + "catchphrase_2.ogg"}},
          {"ko", {"voice/ko/" + t + "catchphrase_1.ogg", "voice/ko/" + t + "catchphrase_2.ogg"}}}}};
    for (int k = 0; k <= n; ++k) {
      localized("vo_tallo_" + Nn(n) + "_count_" + Nn(k), t + "count_" + Nn(k) + ".ogg");
    }
    // The plain and the high count share one clip. A test that must tell them apart has to look at
    // the group name, not at the clip.
    localized("vo_count_" + Nn(n), t + "count_" + Nn(n) + ".ogg");
    localized("vo_count_high_" + Nn(n), t + "count_" + Nn(n) + ".ogg");
  }
  for (const char* tone : {"tone_short.ogg", "tone_long.ogg", "tone_low.ogg", "not_audio.ogg"}) {
    Link(std::string("audio/sfx/") + tone, tone);
  }
  groups["sfx_tap"] = {{"bus", "sfx"},
                       {"volume", 0.8},
                       {"pitch", {0.95, 1.05}},
                       {"maxPlays", 3},
                       {"clips", {"sfx/tone_short.ogg", "sfx/tone_long.ogg", "sfx/tone_low.ogg"}}};
  // Uses the same three clips as sfx_tap but asks for them in sequence.
  groups["sfx_turns"] = {
      {"bus", "sfx"},
      {"choice", "sequence"},
      {"clips", {"sfx/tone_short.ogg", "sfx/tone_long.ogg", "sfx/tone_low.ogg"}}};
  groups["sfx_one"] = {{"bus", "sfx"}, {"clips", {"sfx/tone_short.ogg"}}};
  groups["sfx_broken"] = {{"bus", "sfx"}, {"clips", {"sfx/not_audio.ogg"}}};
  groups["sfx_celebration"] = {{"bus", "sfx"}, {"clips", {"sfx/tone_long.ogg"}}};
  groups["sfx_tap_tallo"] = {{"bus", "sfx"}, {"clips", {"sfx/tone_low.ogg"}}};
  // The first track lasts one second. With the crossfade of 0.2 s set below, the next track is due
  // at 0.8 s, and the timings in the playlist test depend on these values.
  Link("audio/music/a.ogg", "tone_long.ogg");
  Link("audio/music/b.ogg", "tone_low.ogg");
  // Written after the loops, because groups is filled by them.
  Write("audio/groups.json", {{"buses", {"voice", "sfx", "music"}},
                              {"groups", groups},
                              {"playlists",
                               {{"music_game",
                                 {{"bus", "music"},
                                  {"tracks", {"music/a.ogg", "music/b.ogg"}},
                                  {"crossfade", 0.2},
                                  {"volume", 0.5}}}}}});
  Write("audio/mixers.json",
        {{"mixers",
          {{"TLVOMixer",
            {{"groups", {{"Master", {{"parent", ""}}}, {"TLVO", {{"parent", "Master"}}}}},
             {"parameters", {{"TLVOVolume", {{"group", "TLVO"}, {"default", 0}}}}}}}}}});
}

class AudioAssets {
 public:
  AudioAssets() {
    savedRoot = engine::Resources::Root();
    root = fs::temp_directory_path() / ("tallos_audio_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path assets = fs::path(TALLOS_SOURCE_DIR) / "assets";
    fs::create_directories(root);
    for (const char* folder : {"prefabs", "art", "materials", "anim", "data", "scenes"}) {
      fs::create_directory_symlink(assets / folder, root / folder);
    }
    // A folder of links, so a test may put a locale list of its own in place of one link.
    fs::create_directories(root / "localization");
    for (const auto& entry : fs::directory_iterator(assets / "localization")) {
      fs::create_symlink(entry.path(), root / "localization" / entry.path().filename());
    }
    WriteAudioFolder(root);
    engine::Resources::SetRoot(root);
    engine::LipsyncClip::ClearCache();
    engine::EventRecorder::Clear();
    Quillon::Tallo::TalloDataParser::ResetCacheForTests();
    auto recording = std::make_unique<platform::HeadlessAudio>();
    backend = recording.get();
    manager = std::make_unique<engine::AudioManager>(std::move(recording));
    services.Provide(*manager);
    // English, from the linked locale list; a test may provide another.
    localization.Initialize({"en", {}});
    localization.Update();
    services.Provide(settings);
    services.Provide(localization);
    services.MakeRunCurrent();
    manager->LoadMixers();
    manager->LoadGroups();
  }
  ~AudioAssets() {
    manager.reset();
    engine::LipsyncClip::ClearCache();
    Quillon::Tallo::TalloDataParser::ResetCacheForTests();
    engine::Resources::SetRoot(savedRoot);
    fs::remove_all(root);
  }
  AudioAssets(const AudioAssets&) = delete;
  AudioAssets& operator=(const AudioAssets&) = delete;

  // The manager updates on the world's frames and is the audio of its components.
  void Serve(engine::World& world) {
    manager->Attach(world);
    world.SetServices(services);
  }

  // Opening a linked path would write through the link into the real asset, so a test that
  // replaces a linked file must remove the link first.
  void Write(const std::string& assetPath, const nlohmann::json& json) const {
    fs::create_directories((root / assetPath).parent_path());
    std::ofstream(root / assetPath) << json.dump(1);
  }
  void Link(const std::string& assetPath, const char* tone) const {
    fs::create_directories((root / assetPath).parent_path());
    fs::create_symlink(FixtureClip(tone), root / assetPath);
  }

  // The "start" entries of the recorder, in order.
  static std::vector<nlohmann::json> Starts() {
    std::vector<nlohmann::json> starts;
    // The recorder is cleared in the constructor, so the result covers this fixture's lifetime, or
    // the time since a test last cleared it.
    for (const auto& e : engine::EventRecorder::Section(engine::AudioManager::SECTION)) {
      if (e["event"] == "start") starts.push_back(e);
    }
    return starts;
  }

  fs::path root;
  platform::HeadlessAudio* backend = nullptr;
  std::unique_ptr<engine::AudioManager> manager;
  engine::Settings settings;  // in memory
  engine::Localization localization{settings};
  engine::Services services;

 private:
  fs::path savedRoot;
};

}  // namespace audio_test
