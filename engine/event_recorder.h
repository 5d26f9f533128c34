#pragma once
// Keeps what a run did that a test or a person debugging wants to see afterwards:
// sound plays, analytics events and the like, by section. The dump writes every
// section; tests read them directly. Each section keeps at most MAX_SECTION_ENTRIES
// of its newest entries, so a long play does not grow without end. Texts are kept as well-formed
// UTF-8 (ill-formed bytes become U+FFFD), so a dump can always be written.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

class EventRecorder {
 public:
  static constexpr size_t MAX_SECTION_ENTRIES = 20000;
  static void Record(const std::string& section, nlohmann::json entry);
  // The entries of a section in the order they were recorded (an empty list if none).
  static const nlohmann::json& Section(const std::string& section);
  // Every section, and "recorder_dropped" (entries let go per section) when any were.
  static nlohmann::json All();
  static size_t DroppedEntries(const std::string& section);
  static void Clear();
};

}  // namespace engine
