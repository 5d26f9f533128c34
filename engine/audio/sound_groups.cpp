/*
 * Turns the parsed JSON of the sound file into SoundData and picks clips from it at play time.
 * SoundData::FromJson reads the buses first, because a group or playlist on an unlisted bus adds
 * that bus to the list. A bad entry is skipped, clamped or replaced by a default, and loading goes
 * on. Later, SoundGroup::Choose asks ClipsFor for a language's list and remembers its pick, so
 * playing a group changes it.
 */
#include "engine/audio/sound_groups.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/random.h"

namespace engine {

namespace {

constexpr const char* FALLBACK_LANGUAGE = "en";

// Bad entries are left out and the good ones keep their order, which "sequence" groups depend on.
// A node that is not a list gives an empty result, and ClipsFor treats an empty list like a
// missing one.
std::vector<std::string> ReadPathList(const nlohmann::json& node, const std::string& what,
                                      const std::string& label) {
  std::vector<std::string> paths;
  if (!node.is_array()) {
    Log::Error("[AudioManager] LoadGroups: " + what +
               " is not a list of clip paths. File=" + label);
    return paths;
  }
  for (const auto& item : node) {
    if (item.is_string() && !item.get<std::string>().empty()) {
      paths.push_back(AudioAssetPath(item.get<std::string>()));
    } else {
      Log::Error("[AudioManager] LoadGroups: " + what +
                 " holds an entry that is not a path. File=" + label);
    }
  }
  return paths;
}

// A missing key gives the fallback silently; a wrong type gives it with a log line. A number out
// of range is logged and moved to the nearer bound: a volume of 1.5 becomes 1.
float ReadNumber(const nlohmann::json& node, const char* key, float fallback, float lo, float hi,
                 const std::string& what, const std::string& label) {
  auto it = node.find(key);
  if (it == node.end()) return fallback;
  if (!it->is_number()) {
    Log::Error("[AudioManager] LoadGroups: " + what + " has a '" + key +
               "' that is not a number. File=" + label);
    return fallback;
  }
  const float value = it->get<float>();
  if (value < lo || value > hi) {
    Log::Error("[AudioManager] LoadGroups: " + what + " has '" + key + "' " +
               std::to_string(value) + " outside " + std::to_string(lo) + ".." +
               std::to_string(hi) + "; clamped. File=" + label);
  }
  return std::clamp(value, lo, hi);
}

SoundGroup ReadGroup(const std::string& name, const nlohmann::json& node,
                     const std::string& label) {
  SoundGroup group;
  group.name = name;
  const std::string what = "group '" + name + "'";
  if (auto bus = node.find("bus"); bus != node.end() && bus->is_string()) {
    group.bus = bus->get<std::string>();
  }
  if (auto choice = node.find("choice"); choice != node.end()) {
    if (*choice == "sequence") {
      group.choice = SoundChoice::Sequence;
    } else if (*choice != "random") {
      Log::Error(
          "[AudioManager] LoadGroups: " + what +
          " has a choice that is neither \"random\" nor \"sequence\"; random is used. File=" +
          label);
    }
  }
  group.volume = ReadNumber(node, "volume", 1.0f, 0.0f, 1.0f, what, label);
  if (auto pitch = node.find("pitch"); pitch != node.end()) {
    // The size test comes before the index reads, and the number tests before get<float>, which
    // throws on other types. If a test fails, both limits keep their default of 1.
    if (pitch->is_array() && pitch->size() == 2 && (*pitch)[0].is_number() &&
        (*pitch)[1].is_number() && (*pitch)[0].get<float>() > 0.0f &&
        (*pitch)[0].get<float>() <= (*pitch)[1].get<float>()) {
      group.pitchMin = (*pitch)[0].get<float>();
      group.pitchMax = (*pitch)[1].get<float>();
    } else {
      Log::Error("[AudioManager] LoadGroups: " + what +
                 " has a pitch that is not [min, max] with 0 < min <= max. File=" + label);
    }
  }
  // The cast drops the fraction: 2.7 becomes 2, and 0.5 becomes 0, the value for the default cap.
  group.maxPlays = static_cast<int>(ReadNumber(node, "maxPlays", 0.0f, 0.0f, 1000.0f, what, label));
  auto clips = node.find("clips");
  if (clips == node.end()) {
    Log::Error("[AudioManager] LoadGroups: " + what + " has no clips. File=" + label);
  } else if (clips->is_object()) {
    group.localized = true;
    for (auto it = clips->begin(); it != clips->end(); ++it) {
      group.clips[it.key()] = ReadPathList(*it, what + " language '" + it.key() + "'", label);
    }
    // The group is kept all the same: with "es" clips alone it still plays in Spanish, while other
    // languages get null.
    if (group.ClipsFor(FALLBACK_LANGUAGE) == nullptr) {
      Log::Error("[AudioManager] LoadGroups: " + what +
                 " has no English clips to fall back on. File=" + label);
    }
  } else {
    // The key has to be empty, since that is what ClipsFor looks up when localized is false.
    group.clips[""] = ReadPathList(*clips, what, label);
  }
  return group;
}

}  // namespace

std::string AudioAssetPath(std::string_view relative) {
  return "audio/" + std::string(relative);
}

// A localized group asked for "es" tries "es" and then "en"; one that is not localized looks up
// the empty key whatever the language. The result points into clips, so it holds only while that
// list is unchanged.
const std::vector<std::string>* SoundGroup::ClipsFor(std::string_view language,
                                                     std::string* listKey) const {
  for (std::string_view key :
       {localized ? language : std::string_view(),
        localized ? std::string_view(FALLBACK_LANGUAGE) : std::string_view()}) {
    auto it = clips.find(key);
    if (it != clips.end() && !it->second.empty()) {
      if (listKey) *listKey = it->first;
      return &it->second;
    }
  }
  return nullptr;
}

const std::string* SoundGroup::Choose(std::string_view language) {
  std::string key;
  const std::vector<std::string>* list = ClipsFor(language, &key);
  if (!list) return nullptr;
  const int count = static_cast<int>(list->size());
  // The memory belongs to the list used, not to the language asked for, so two languages that both
  // fall back to English continue the same turn. -1 means nothing was chosen yet, which starts a
  // sequence at (-1 + 1) % count = 0.
  auto [it, first] = lastChosen.try_emplace(key, -1);
  int& last = it->second;
  int next = 0;
  if (choice == SoundChoice::Sequence) {
    next = (last + 1) % count;
  } else if (count > 1) {
    // Draw among the others: skipping the last clip keeps the draw uniform.
    next = last < 0 ? Random::Range(0, count) : Random::Range(0, count - 1);
    // With 3 clips and last = 1 the draw gives 0 or 1; moving 1 up to 2 leaves clips 0 and 2
    // equally likely.
    if (last >= 0 && next >= last) ++next;
  }
  last = next;
  return &(*list)[static_cast<size_t>(next)];
}

SoundData SoundData::FromJson(const nlohmann::json& root, const std::string& label) {
  SoundData data;
  if (!root.is_object()) {
    Log::Error("[AudioManager] LoadGroups: the file does not hold an object. File=" + label);
    return data;
  }
  if (auto buses = root.find("buses"); buses != root.end() && buses->is_array()) {
    for (const auto& bus : *buses) {
      if (bus.is_string()) data.buses.push_back(bus.get<std::string>());
    }
  }
  // Looks at the live list, so a bus added by one entry is known to the later ones and is not
  // added twice.
  auto knownBus = [&](const std::string& bus) {
    return std::find(data.buses.begin(), data.buses.end(), bus) != data.buses.end();
  };
  if (auto groups = root.find("groups"); groups != root.end() && groups->is_object()) {
    for (auto it = groups->begin(); it != groups->end(); ++it) {
      if (!it->is_object()) {
        Log::Error("[AudioManager] LoadGroups: group '" + it.key() +
                   "' is not an object. File=" + label);
        continue;
      }
      SoundGroup group = ReadGroup(it.key(), *it, label);
      if (!knownBus(group.bus)) {
        Log::Warning("[AudioManager] LoadGroups: group '" + it.key() + "' names the bus '" +
                     group.bus + "' that the bus list does not hold. File=" + label);
        data.buses.push_back(group.bus);
      }
      data.groups.emplace(it.key(), std::move(group));
    }
  } else {
    Log::Error("[AudioManager] LoadGroups: the file has no \"groups\" object. File=" + label);
  }
  if (auto lists = root.find("playlists"); lists != root.end() && lists->is_object()) {
    for (auto it = lists->begin(); it != lists->end(); ++it) {
      if (!it->is_object() || !it->contains("tracks")) {
        Log::Error("[AudioManager] LoadGroups: playlist '" + it.key() +
                   "' is not an object with tracks. File=" + label);
        continue;
      }
      Playlist list;
      list.name = it.key();
      const std::string what = "playlist '" + it.key() + "'";
      if (it->contains("bus") && (*it)["bus"].is_string()) list.bus = (*it)["bus"];
      list.tracks = ReadPathList((*it)["tracks"], what, label);
      list.crossfade = ReadNumber(*it, "crossfade", 0.0f, 0.0f, 60.0f, what, label);
      list.volume = ReadNumber(*it, "volume", 1.0f, 0.0f, 1.0f, what, label);
      // A playlist's unlisted bus is added without the warning that a group's gets.
      if (!knownBus(list.bus)) data.buses.push_back(list.bus);
      data.playlists.emplace(it.key(), std::move(list));
    }
  }
  return data;
}

}  // namespace engine
