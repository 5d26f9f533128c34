#pragma once
// Reading optional keys of animation data without exceptions: a missing key gives the
// fallback; a value of the wrong type gives the fallback and one reported line.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

namespace engine {

using JsonReport = std::function<void(const std::string&)>;

template <class T>
T JsonValue(const nlohmann::json& j, const char* key, T fallback, const JsonReport& report) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) return it->template get<bool>();
    report(std::string("\"") + key + "\" must be true or false");
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (it->is_number()) return it->template get<T>();
    report(std::string("\"") + key + "\" must be a number");
  } else {
    if (it->is_string()) return it->template get<std::string>();
    report(std::string("\"") + key + "\" must be a text");
  }
  return fallback;
}

}  // namespace engine
