/*
 * Turns decibel levels into gains and builds a mixer's group tree from JSON. Loading adds the
 * groups first, then the parameters that set their levels, and checks the parents last, when all
 * group names are known. A later level change is written to both the parameter and its group. A
 * group's gain is worked out afresh on each request by walking up its parents, so there is no
 * stored gain to refresh.
 */
#include "engine/audio/audio_mixer.h"

#include <cmath>

#include "engine/log.h"

namespace engine {

float DecibelsToGain(float decibels) {
  if (!(decibels > SILENT_DECIBELS)) return 0.0f;  // NaN is silence too
  // -20 dB gives 10^-1 = 0.1. Levels above 0 dB are not clamped: +20 dB gives 10.
  return std::pow(10.0f, decibels / 20.0f);
}

AudioMixer AudioMixer::FromJson(const std::string& name, const nlohmann::json& node,
                                const std::string& label) {
  AudioMixer mixer(name);
  if (!node.is_object()) {
    Log::Error("[AudioMixer] Load: mixer '" + name + "' is not an object. File=" + label);
    return mixer;
  }
  if (auto groups = node.find("groups"); groups != node.end() && groups->is_object()) {
    for (auto it = groups->begin(); it != groups->end(); ++it) {
      std::string parent;
      if (it->is_object() && it->contains("parent") && (*it)["parent"].is_string()) {
        parent = (*it)["parent"].get<std::string>();
      }
      mixer.AddGroup(it.key(), parent);
    }
  }
  // Needs the groups loaded above, since a parameter whose group is not in the mixer is dropped.
  if (auto params = node.find("parameters"); params != node.end() && params->is_object()) {
    for (auto it = params->begin(); it != params->end(); ++it) {
      const nlohmann::json& p = *it;
      if (!p.is_object() || !p.contains("group") || !p["group"].is_string() ||
          !mixer.HasGroup(p["group"].get<std::string>())) {
        Log::Error("[AudioMixer] Load: parameter '" + it.key() + "' of mixer '" + name +
                   "' names no group of the mixer. File=" + label);
        continue;
      }
      const float value =
          p.contains("default") && p["default"].is_number() ? p["default"].get<float>() : 0.0f;
      mixer.AddParameter(it.key(), p["group"].get<std::string>(), value);
    }
  }
  // A group with an unknown parent is reported but kept; GroupGain ends its walk there.
  for (const auto& [group, info] : mixer.groups) {
    if (!info.parent.empty() && !mixer.HasGroup(info.parent)) {
      Log::Error("[AudioMixer] Load: group '" + group + "' of mixer '" + name +
                 "' has an unknown parent '" + info.parent + "'. File=" + label);
    }
  }
  return mixer;
}

void AudioMixer::AddGroup(const std::string& group, const std::string& parent) {
  groups[group].parent = parent;
}

void AudioMixer::AddParameter(const std::string& parameter, const std::string& group, float value) {
  parameters[parameter] = Parameter{group, value};
  // When two parameters name one group, the one added last sets its level, though both keep their
  // own value.
  if (auto it = groups.find(group); it != groups.end()) it->second.decibels = value;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
  auto it = parameters.find(parameter);
  if (it == parameters.end()) return false;
  it->second.value = decibels;
  if (auto g = groups.find(it->second.group); g != groups.end()) g->second.decibels = decibels;
  return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameter) const {
  auto it = parameters.find(parameter);
  if (it == parameters.end()) return std::nullopt;
  return it->second.value;
}

float AudioMixer::GroupGain(std::string_view group) const {
  float gain = 1.0f;
  // The depth limit guards against a parent cycle in the data.
  for (int depth = 0; depth < 32 && !group.empty(); ++depth) {
    auto it = groups.find(group);
    // An unknown starting group is silent, while an unknown ancestor only ends the walk with the
    // gain so far. A group at -20 dB under a parent at -20 dB gets 0.1 * 0.1 = 0.01.
    if (it == groups.end()) return depth == 0 ? 0.0f : gain;
    gain *= DecibelsToGain(it->second.decibels);
    group = it->second.parent;
  }
  return gain;
}

}  // namespace engine
