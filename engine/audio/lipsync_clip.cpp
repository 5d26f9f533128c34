/*
 * Turns a lip-sync JSON file into a sorted list of timed mouth shapes and finds the shape for a
 * moment of playback. Load looks in the cache first, FromText parses the text and asks the audio
 * manager for the clip's length, and FromJson checks the keys. Bad keys are logged and skipped,
 * while invalid JSON or a missing audio name gives null. ShapeAt relies on the ascending key order
 * that FromJson ensures.
 */
#include "engine/audio/lipsync_clip.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/audio/audio_manager.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace engine {

namespace {

std::map<std::string, std::shared_ptr<const LipsyncClip>>& Cache() {
  static std::map<std::string, std::shared_ptr<const LipsyncClip>> cache;
  return cache;
}

void Problem(const std::string& assetPath, const std::string& what) {
  Log::Error("[LipsyncClip] Load: " + what + ". File=" + assetPath);
}

// Slack for the rounding of times written with a few decimals.
constexpr double TIME_SLACK = 1e-3;

}  // namespace

MouthShape LipsyncClip::ShapeAt(double time) const {
  if (time < 0.0 || time >= duration) return MouthShape::Rest;
  // Finds the first key later than the time, so the key before it is the one in force. With keys
  // at 0.0, 0.2 and 0.5, a time of 0.2 finds the key at 0.5 and returns the shape set at 0.2.
  // Before the first key the mouth rests.
  auto after = std::upper_bound(shapes.begin(), shapes.end(), time,
                                [](double t, const LipsyncKey& key) { return t < key.time; });
  return after == shapes.begin() ? MouthShape::Rest : std::prev(after)->shape;
}

std::shared_ptr<const LipsyncClip> LipsyncClip::Load(const std::string& assetPath,
                                                     AudioManager& audio) {
  if (auto it = Cache().find(assetPath); it != Cache().end()) return it->second;
  std::shared_ptr<const LipsyncClip> clip;
  std::optional<std::string> text = Resources::TryLoadText(assetPath);
  if (!text) {
    Problem(assetPath, "the lip-sync file is missing");
  } else {
    clip = FromText(*text, assetPath, audio);
  }
  // A failed load is cached as null too, so the file is not read and logged again until
  // ClearCache.
  Cache()[assetPath] = clip;
  return clip;
}

std::shared_ptr<const LipsyncClip> LipsyncClip::FromText(const std::string& text,
                                                         const std::string& assetPath,
                                                         AudioManager& audio) {
  std::string why;
  std::optional<nlohmann::json> parsed = ParseJson(text, &why);
  if (!parsed) {
    Problem(assetPath, "the lip-sync file is not valid JSON (" + why + ")");
    return nullptr;
  }
  nlohmann::json& root = *parsed;
  std::string clip;
  if (root.is_object() && root.contains("audio") && root["audio"].is_string()) {
    // The audio name is relative to the lip-sync file's folder: "a.ogg" named in voice/a.json
    // becomes voice/a.ogg.
    clip = (std::filesystem::path(assetPath).parent_path() / root["audio"].get<std::string>())
               .generic_string();
  }
  const double length = clip.empty() ? 0.0 : audio.ClipLength(clip);
  return FromJson(root, assetPath, length);
}

std::shared_ptr<const LipsyncClip> LipsyncClip::FromJson(const nlohmann::json& root,
                                                         const std::string& assetPath,
                                                         double audioLength) {
  if (!root.is_object() || !root.contains("audio") || !root["audio"].is_string()) {
    Problem(assetPath, "the lip-sync file names no \"audio\" clip");
    return nullptr;
  }
  auto clip = std::make_shared<LipsyncClip>();
  clip->path = assetPath;
  clip->audio = (std::filesystem::path(assetPath).parent_path() / root["audio"].get<std::string>())
                    .generic_string();
  if (root.contains("duration") && root["duration"].is_number() &&
      root["duration"].get<double>() > 0.0) {
    clip->duration = root["duration"].get<double>();
  } else {
    Problem(assetPath,
            "the lip-sync file has no positive \"duration\"; the audio's length is used");
    // If the audio's length is 0 as well, the duration is 0 and ShapeAt answers Rest for every
    // time.
    clip->duration = audioLength;
  }
  // An audio length of 0 means unknown and skips this check. With 2.0 s of audio, a duration of
  // 2.0005 is kept, while 2.01 is cut to 2.0.
  if (audioLength > 0.0 && clip->duration > audioLength + TIME_SLACK) {
    Problem(assetPath, "the timeline (" + std::to_string(clip->duration) +
                           " s) is longer than its audio (" + std::to_string(audioLength) +
                           " s); it is cut to the audio");
    clip->duration = audioLength;
  }
  const nlohmann::json* shapes = root.contains("shapes") ? &root["shapes"] : nullptr;
  if (!shapes || !shapes->is_array()) {
    Problem(assetPath, "the lip-sync file has no \"shapes\" list; the mouth stays at rest");
    return clip;
  }
  // Each kind of problem is flagged here and logged once after the loop, however many keys share
  // it.
  bool unknown = false;
  bool outOfOrder = false;
  bool pastEnd = false;
  for (const auto& key : *shapes) {
    const bool valid = key.is_object() && key.contains("time") && key["time"].is_number() &&
                       key.contains("shape") && key["shape"].is_string();
    const auto shape = valid ? ParseMouthShape(key["shape"].get<std::string>()) : std::nullopt;
    if (!shape) {
      unknown = true;
      continue;
    }
    const double time = key["time"].get<double>();
    if (time < 0.0 || time > clip->duration + TIME_SLACK) {
      pastEnd = true;
      continue;
    }
    if (!clip->shapes.empty() && time < clip->shapes.back().time) outOfOrder = true;
    clip->shapes.push_back({time, *shape});
  }
  if (unknown) Problem(assetPath, "a key is not {time, shape} with a known shape; it is skipped");
  if (pastEnd) Problem(assetPath, "a key lies outside the clip's duration; it is skipped");
  if (outOfOrder) {
    Problem(assetPath, "the shape times are not in ascending order; they are sorted");
    // The stable sort keeps keys of equal time in file order, so ShapeAt returns the last one
    // written.
    std::stable_sort(clip->shapes.begin(), clip->shapes.end(),
                     [](const LipsyncKey& a, const LipsyncKey& b) { return a.time < b.time; });
  }
  return clip;
}

void LipsyncClip::ClearCache() {
  // Clips already handed out live on through their shared pointers.
  Cache().clear();
}

}  // namespace engine
