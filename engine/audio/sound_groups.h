#pragma once
// The game's named sound groups, buses and music playlists, read once from
// assets/audio/groups.json:
//
//   { "buses": ["voice", "sfx", "music"],
//     "groups": { "sfx_tap": { "bus": "sfx", "choice": "random", "volume": 0.8,
//                              "pitch": [0.95, 1.05], "maxPlays": 3,
//                              "clips": ["sfx/tap_1.ogg", "sfx/tap_2.ogg"] },
//                 "vo_count_03": { "bus": "voice", "clips": { "en": [...], "es": [...] } } },
//     "playlists": { "music_title": { "bus": "music", "tracks": ["music/title_loop.ogg"],
//                                     "crossfade": 2.0, "volume": 0.5 } } }
//
// Clip paths are relative to assets/audio/. "clips" is a list, or an object of lists by
// locale code; a language without clips falls back to English.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class SoundChoice { Random, Sequence };

struct SoundGroup {
  std::string name;
  std::string bus = "sfx";
  SoundChoice choice = SoundChoice::Random;
  float volume = 1.0f;
  float pitchMin = 1.0f;
  float pitchMax = 1.0f;
  int maxPlays = 0;  // 0: the default cap
  bool localized = false;
  // Asset paths (under the assets root) by locale code; "" holds a list that is not
  // localized.
  std::map<std::string, std::vector<std::string>, std::less<>> clips;

  // The clip list for a language: its own, else English; null when neither has clips.
  // `listKey` receives the key of the list used.
  const std::vector<std::string>* ClipsFor(std::string_view language,
                                           std::string* listKey = nullptr) const;
  // Picks the next clip of the list: "random" never repeats the clip before it (unless
  // the list holds one clip), "sequence" goes round in turn. Null without clips.
  const std::string* Choose(std::string_view language);

 private:
  std::map<std::string, int, std::less<>> lastChosen;  // per list key
};

struct Playlist {
  std::string name;
  std::string bus = "music";
  std::vector<std::string> tracks;  // asset paths
  float crossfade = 0.0f;
  float volume = 1.0f;
};

struct SoundData {
  std::vector<std::string> buses;
  std::map<std::string, SoundGroup, std::less<>> groups;
  std::map<std::string, Playlist, std::less<>> playlists;

  // Reads the file's JSON; every problem is one log line naming `label` and the entry,
  // and the rest is kept.
  static SoundData FromJson(const nlohmann::json& root, const std::string& label);
};

// "audio/" + a path relative to the audio folder.
std::string AudioAssetPath(std::string_view relative);

}  // namespace engine
