/*
 * Reads animation clips from JSON and samples their tracks at a given time. Load fetches the text
 * and caches the result, ParseText turns it into JSON, and Parse builds the clip track by track.
 * Bad keys and tracks are reported and left out while the rest of the clip stays usable. Parsing
 * guarantees what sampling relies on: a track has at least one key, its times never go backwards,
 * and times and values have equal length. LocalTime maps the running time of a state into the
 * clip.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "engine/anim/json_value.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/resources.h"

namespace engine {

namespace {

void Report(const std::string& where, const std::string& message) {
  Log::Error("[AnimationClip] " + where + ": " + message);
}

// May have filled part of `out` when it returns false, so the caller must then discard it.
// Components past `count` keep their earlier value.
bool ReadNumbers(const nlohmann::json& j, size_t count, glm::vec4& out) {
  if (!j.is_array() || j.size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!j[i].is_number()) return false;
    out[static_cast<glm::length_t>(i)] = j[i].get<float>();
  }
  return true;
}

// Reads one key's value into the track; false when it has the wrong form.
bool ReadValue(const nlohmann::json& j, ClipTrack& track) {
  glm::vec4 v(0.0f);
  switch (track.property) {
    case ClipProperty::Position:
    case ClipProperty::Scale:
      if (!ReadNumbers(j, 3, v)) return false;
      break;
    case ClipProperty::Color:
      if (!ReadNumbers(j, 4, v)) return false;
      break;
    case ClipProperty::Rotation:
      if (!ReadNumbers(j, track.eulerKeys ? 3 : 4, v)) return false;
      if (!track.eulerKeys) {
        // A quaternion of length 0 cannot be normalized and would give NaN.
        if (glm::length(v) <= 0.0f) return false;
        v = glm::normalize(v);
      }
      break;
    case ClipProperty::Active:
      if (!j.is_boolean()) return false;
      // Stored as a number so that this track shares the values list with the others.
      v.x = j.get<bool>() ? 1.0f : 0.0f;
      break;
    case ClipProperty::Sprite: {
      if (!j.is_string()) return false;
      const std::string path = j.get<std::string>();
      // Grows together with values, so one key index fits both lists. An empty path is a key that
      // shows no sprite.
      track.sprites.push_back(path.empty() ? nullptr : Sprite::Load(path));
      break;
    }
  }
  track.values.push_back(v);
  return true;
}

// "rotation" and "quaternion" both set the Rotation property; the flag tells whether a key holds
// three Euler angles or four quaternion components.
bool ReadProperty(const std::string& name, ClipTrack& track) {
  static const std::map<std::string, std::pair<ClipProperty, bool>> NAMES = {
      {"position", {ClipProperty::Position, false}},   {"rotation", {ClipProperty::Rotation, true}},
      {"quaternion", {ClipProperty::Rotation, false}}, {"scale", {ClipProperty::Scale, false}},
      {"active", {ClipProperty::Active, false}},       {"sprite", {ClipProperty::Sprite, false}},
      {"color", {ClipProperty::Color, false}},
  };
  auto it = NAMES.find(name);
  if (it == NAMES.end()) return false;
  track.property = it->second.first;
  track.eulerKeys = it->second.second;
  return true;
}

bool ReadInterpolation(const std::string& name, KeyInterpolation& out) {
  if (name == "linear")
    out = KeyInterpolation::Linear;
  else if (name == "smooth")
    out = KeyInterpolation::Smooth;
  else if (name == "step")
    out = KeyInterpolation::Step;
  else
    return false;
  return true;
}

// Returns nothing if the track is not an object, its property is unknown or no key can be used. An
// unknown interpolation is milder: it is reported and the track keeps its default.
std::optional<ClipTrack> ParseTrack(const nlohmann::json& j, const std::string& where) {
  if (!j.is_object()) {
    Report(where, "a track is not an object");
    return std::nullopt;
  }
  ClipTrack track;
  track.path = JsonValue(j, "path", std::string(), [&](const std::string& m) { Report(where, m); });
  const std::string label = where + " track '" + track.path + "'";
  const JsonReport report = [&](const std::string& m) { Report(label, m); };
  const std::string property = JsonValue(j, "property", std::string(), report);
  if (!ReadProperty(property, track)) {
    Report(label, "unknown property '" + property + "'");
    return std::nullopt;
  }
  if (j.contains("interpolation")) {
    const std::string name = JsonValue(j, "interpolation", std::string("linear"), report);
    if (!ReadInterpolation(name, track.interpolation)) {
      Report(label, "unknown interpolation '" + name + "', using linear");
    }
  }
  // On/off and sprite keys have no values in between, so whatever the file asks for is overruled.
  if (track.property == ClipProperty::Active || track.property == ClipProperty::Sprite) {
    track.interpolation = KeyInterpolation::Step;
  }
  // The const operator[] must not be given a missing key, hence the contains test; the null value
  // used instead fails the array test below.
  const nlohmann::json& keys = j.contains("keys") ? j["keys"] : nlohmann::json();
  if (!keys.is_array() || keys.empty()) {
    Report(label, "has no keys");
    return std::nullopt;
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    const nlohmann::json& key = keys[i];
    const bool timed = key.is_array() && key.size() == 2 && key[0].is_number();
    const float time = timed ? key[0].get<float>() : 0.0f;
    // Compared with the last accepted key, so a rejected one does not affect those after it. Equal
    // times are allowed and make the value jump at that moment.
    if (!timed || (!track.times.empty() && time < track.times.back())) {
      Report(label, "key " + std::to_string(i) +
                        (timed ? " comes before the previous key" : " is not [time, value]"));
      continue;
    }
    if (!ReadValue(key[1], track)) {
      Report(label,
             "key " + std::to_string(i) + " has a value of the wrong form for '" + property + "'");
      continue;
    }
    // Added only after the value was accepted, which keeps times and values in step.
    track.times.push_back(time);
  }
  if (track.times.empty()) return std::nullopt;
  return track;
}

// Index of the segment that holds `time` and how far along it is, for 2+ keys.
std::pair<size_t, float> Segment(const std::vector<float>& times, float time) {
  // Needs times.front() <= time < times.back(), which the callers ensure by handling both ends
  // first; otherwise next - 1 or times[next] would leave the list. For times 0, 1, 3 and time 2,
  // the first later key is index 2, so the segment is 1 and the fraction (2 - 1) / 2 = 0.5.
  auto it = std::upper_bound(times.begin(), times.end(), time);
  const size_t next = static_cast<size_t>(it - times.begin());
  const size_t i = next - 1;
  const float span = times[next] - times[i];
  return {i, span > 0.0f ? (time - times[i]) / span : 1.0f};
}

// Bends the fraction within a segment: Step holds the earlier key until the next one, Smooth
// starts and ends with no speed, so 0.25 becomes 0.15625.
float Shape(KeyInterpolation interpolation, float u) {
  switch (interpolation) {
    case KeyInterpolation::Step:
      return 0.0f;
    case KeyInterpolation::Smooth:
      return u * u * (3.0f - 2.0f * u);
    case KeyInterpolation::Linear:
      break;
  }
  return u;
}

}  // namespace

// Gives the last key at or before the time, and key 0 for a time before the first. Among keys with
// equal times the last one wins: times 0, 1, 1 at time 1 give index 2.
size_t ClipTrack::KeyAt(float time) const {
  auto it = std::upper_bound(times.begin(), times.end(), time);
  return it == times.begin() ? 0 : static_cast<size_t>(it - times.begin()) - 1;
}

glm::vec4 ClipTrack::SampleValue(float time) const {
  // Outside the keys the end values hold. These two tests also cover a single key, for which
  // Segment would have no second key to use.
  if (time <= times.front()) return values.front();
  if (time >= times.back()) return values.back();
  auto [i, u] = Segment(times, time);
  return glm::mix(values[i], values[i + 1], Shape(interpolation, u));
}

glm::quat ClipTrack::SampleRotation(float time) const {
  // Euler keys are blended as angles and converted afterwards, so a turn from 0 to 360 degrees
  // really goes round; quaternion keys take the short way between two orientations.
  if (eulerKeys) return EulerToQuat(SampleVector(time));
  // Keys are stored as x, y, z, w, but the glm::quat constructor takes w first.
  auto toQuat = [](const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); };
  if (time <= times.front()) return toQuat(values.front());
  if (time >= times.back()) return toQuat(values.back());
  auto [i, u] = Segment(times, time);
  return glm::slerp(toQuat(values[i]), toQuat(values[i + 1]), Shape(interpolation, u));
}

// A looping clip of length 2 maps 5 to 1, and -0.5 to 1.5, because fmod keeps the sign of its
// input. Exactly 2 wraps to 0, while a clip that does not loop stays at 2.
float AnimationClip::LocalTime(float stateTime) const {
  if (length <= 0.0f) return 0.0f;
  if (loop) {
    float t = std::fmod(stateTime, length);
    return t < 0.0f ? t + length : t;
  }
  return std::clamp(stateTime, 0.0f, length);
}

std::shared_ptr<const AnimationClip> AnimationClip::Parse(const nlohmann::json& json,
                                                          const std::string& where) {
  if (!json.is_object()) {
    Report(where, "a clip must be a JSON object");
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  clip->name =
      JsonValue(json, "name", std::string(), [&](const std::string& m) { Report(where, m); });
  const std::string label = where + (clip->name.empty() ? "" : " clip '" + clip->name + "'");
  clip->loop = JsonValue(json, "loop", false, [&](const std::string& m) { Report(label, m); });
  if (json.contains("tracks") && json["tracks"].is_array()) {
    for (const nlohmann::json& t : json["tracks"]) {
      // A track that cannot be read is left out and the clip is still returned.
      if (auto track = ParseTrack(t, label)) clip->tracks.push_back(std::move(*track));
    }
  } else if (json.contains("tracks")) {
    Report(label, "\"tracks\" must be a list");
  }
  float last = 0.0f;
  // back() is valid here because ParseTrack does not return a track without keys.
  for (const ClipTrack& t : clip->tracks) last = std::max(last, t.times.back());
  clip->length = last;
  if (json.contains("length")) {
    if (json["length"].is_number() && json["length"].get<float>() >= 0.0f) {
      // A given length wins over the last key time. A larger one holds the final values for
      // longer, and a smaller one keeps LocalTime from reaching the later keys.
      clip->length = json["length"].get<float>();
    } else {
      Report(label, "\"length\" must be a number of seconds, using " + std::to_string(last));
    }
  }
  return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& assetPath) {
  static std::map<std::string, std::shared_ptr<const AnimationClip>> cache;
  if (auto it = cache.find(assetPath); it != cache.end()) return it->second;
  std::shared_ptr<const AnimationClip> clip;
  if (auto text = Resources::LoadText(assetPath)) clip = ParseText(*text, assetPath);
  // A failed load is cached as null too, so a missing or broken clip is not read and reported
  // again on later calls.
  cache[assetPath] = clip;
  return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::ParseText(const std::string& text,
                                                              const std::string& where) {
  std::string why;
  std::optional<nlohmann::json> json = ParseJson(text, &why);
  if (!json) {
    Report(where, "the clip cannot be read. Detail=" + why);
    return nullptr;
  }
  return Parse(*json, where);
}

}  // namespace engine
