#pragma once
// Audio mixers: named groups in a tree (each group's level is its own times its
// parent's) and exposed parameters, in decibels, that set a group's own level.
// -80 dB or below is silence, 0 dB full level, gain = 10^(dB / 20).
//
// mixers.json: { "mixers": { "TLVOMixer": {
//     "groups": { "Master": {"parent": ""}, "TLVO": {"parent": "Master"} },
//     "parameters": { "TLVOVolume": { "group": "TLVO", "default": 0 } } } } }
//
// A source names its output group as "Mixer/Group" (e.g. "TLVOMixer/TLVO").

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr float SILENT_DECIBELS = -80.0f;

// 0 at -80 dB or below, else 10^(dB / 20).
float DecibelsToGain(float decibels);

class AudioMixer {
 public:
  struct Group {
    std::string parent;
    float decibels = 0.0f;
  };
  struct Parameter {
    std::string group;
    float value = 0.0f;
  };

  AudioMixer() = default;
  explicit AudioMixer(std::string mixerName) : name(std::move(mixerName)) {}

  // Reads one mixer's description; problems are logged with `label` and skipped.
  static AudioMixer FromJson(const std::string& name, const nlohmann::json& node,
                             const std::string& label);

  const std::string& Name() const { return name; }
  void AddGroup(const std::string& group, const std::string& parent = {});
  void AddParameter(const std::string& parameter, const std::string& group, float value = 0.0f);
  bool HasGroup(std::string_view group) const { return groups.find(group) != groups.end(); }

  // Sets an exposed parameter (dB); false when the mixer has no such parameter.
  bool SetFloat(std::string_view parameter, float decibels);
  std::optional<float> GetFloat(std::string_view parameter) const;
  // The group's level as a gain, its ancestors' levels included (0 for unknown groups).
  float GroupGain(std::string_view group) const;

  const std::map<std::string, Group, std::less<>>& Groups() const { return groups; }
  const std::map<std::string, Parameter, std::less<>>& Parameters() const { return parameters; }

 private:
  std::string name;
  std::map<std::string, Group, std::less<>> groups;
  std::map<std::string, Parameter, std::less<>> parameters;
};

}  // namespace engine
