#pragma once
// Ducking: while a voice of the voice bus is heard, other buses go down by a set number of
// decibels, each reaching it over its `attack` seconds and coming back over its `release`
// once the last voice has ended, so that the voice always stands out. An attack of 0
// lowers the bus the moment a voice starts, before anything of a sound started with it
// is heard. Read from the mixer file:
//
//   "ducking": { "voiceBus": "voice",
//                "buses": { "music": { "amount": -12, "attack": 0.03, "release": 0.4 },
//                           "sfx": { "amount": -18, "attack": 0, "release": 0.25 } } }

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

class AudioDucking {
 public:
  static constexpr float MAX_SECONDS = 5.0f;  // longest attack or release

  // Problems are one log line each naming `label`; a bus with a bad value is not ducked.
  static AudioDucking FromJson(const nlohmann::json& node, const std::string& label);

  const std::string& VoiceBus() const { return voiceBus; }
  // Moves every bus `seconds` further down while `speaking`, back up otherwise.
  void Step(bool speaking, double seconds);
  // The factor for voices on `bus` now: 1 for a bus that is not ducked.
  float Gain(std::string_view bus) const;

 private:
  struct Bus {
    float amount = 0.0f;  // dB at full depth
    float attack = 0.0f;
    float release = 0.0f;
    float depth = 0.0f;  // 0: full level, 1: fully down
  };
  std::string voiceBus = "voice";
  std::map<std::string, Bus, std::less<>> buses;
};

}  // namespace engine
