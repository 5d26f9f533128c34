#pragma once
// Keeps what a run did that a test or a person debugging wants to see afterwards:
// sound plays, analytics events and the like, by section. The dump writes every
// section; tests read them directly. Texts are kept as well-formed UTF-8 (ill-formed
// bytes become U+FFFD), so a dump can always be written.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

class EventRecorder {
 public:
  static void Record(const std::string& section, nlohmann::json entry);
  // The entries of a section in the order they were recorded (an empty list if none).
  static const nlohmann::json& Section(const std::string& section);
  static nlohmann::json All();
  static void Clear();
};

}  // namespace engine
