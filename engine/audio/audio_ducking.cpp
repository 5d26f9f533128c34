/*
 * Reads the ducking rules and keeps a depth from 0 to 1 for each lowered bus. FromJson drops a bus
 * with a bad value and goes on with the others. Step moves the depths as time passes, and Gain
 * turns a bus's depth into the factor its voices are multiplied by.
 */
#include "engine/audio/audio_ducking.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/audio/audio_mixer.h"
#include "engine/log.h"

namespace engine {

namespace {

void Problem(const std::string& what, const std::string& label) {
  Log::Error("[AudioMixer] Load: ducking " + what + ". File=" + label);
}

// A number from `low` to `high`; nothing (and one line) when it is not.
std::optional<float> Number(const nlohmann::json& node, const char* key, float low, float high,
                            const std::string& where, const std::string& label) {
  auto it = node.find(key);
  // The type test comes first because reading a non-number as a double throws. The range is tested
  // as a double, before the value is narrowed to float.
  if (it == node.end() || !it->is_number() || !std::isfinite(it->get<double>()) ||
      it->get<double>() < low || it->get<double>() > high) {
    Problem(where + "'" + key + "' is not a number from " + std::to_string(static_cast<int>(low)) +
                " to " + std::to_string(static_cast<int>(high)),
            label);
    return std::nullopt;
  }
  return it->get<float>();
}

}  // namespace

AudioDucking AudioDucking::FromJson(const nlohmann::json& node, const std::string& label) {
  AudioDucking ducking;
  if (!node.is_object()) {
    Problem("is not an object", label);
    return ducking;
  }
  // Read ahead of the buses, since the loop below compares each bus name with the final voice bus.
  if (auto bus = node.find("voiceBus"); bus != node.end()) {
    if (bus->is_string() && !bus->get<std::string>().empty()) {
      ducking.voiceBus = bus->get<std::string>();
    } else {
      Problem("'voiceBus' is not a bus name", label);
    }
  }
  auto buses = node.find("buses");
  if (buses == node.end()) return ducking;
  if (!buses->is_object()) {
    Problem("'buses' is not an object of buses", label);
    return ducking;
  }
  for (auto it = buses->begin(); it != buses->end(); ++it) {
    const std::string where = "bus '" + it.key() + "': ";
    if (it.key() == ducking.voiceBus) {
      Problem(where + "the voice bus cannot lower itself", label);
      continue;
    }
    if (!it->is_object()) {
      Problem(where + "is not an object", label);
      continue;
    }
    const auto amount = Number(*it, "amount", SILENT_DECIBELS, 0.0f, where, label);
    const auto attack = Number(*it, "attack", 0.0f, MAX_SECONDS, where, label);
    const auto release = Number(*it, "release", 0.0f, MAX_SECONDS, where, label);
    // All three values have been read by now, so a bus with several bad ones gets a line for each.
    if (amount && attack && release) ducking.buses[it.key()] = Bus{*amount, *attack, *release};
  }
  return ducking;
}

void AudioDucking::Step(bool speaking, double seconds) {
  for (auto& [name, bus] : buses) {
    const float time = speaking ? bus.attack : bus.release;
    // With a release of 0.4, a step of 0.1 seconds moves the depth by 0.25. A time of 0 gives a
    // full step even when `seconds` is 0.
    const float step = time > 0.0f ? static_cast<float>(std::max(0.0, seconds)) / time : 1.0f;
    bus.depth = std::clamp(bus.depth + (speaking ? step : -step), 0.0f, 1.0f);
  }
}

float AudioDucking::Gain(std::string_view name) const {
  auto it = buses.find(name);
  if (it == buses.end() || it->second.depth <= 0.0f) return 1.0f;
  // The depth scales decibels, not the factor: an amount of -12 at depth 0.5 gives -6 dB.
  return DecibelsToGain(it->second.amount * it->second.depth);
}

}  // namespace engine
