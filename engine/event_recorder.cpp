#include "engine/event_recorder.h"

#include "engine/text/utf8.h"

namespace engine {

namespace {
nlohmann::json& Store() {
  static nlohmann::json store = nlohmann::json::object();
  return store;
}

// How many of each section's oldest entries were let go to keep the store bounded.
nlohmann::json& Dropped() {
  static nlohmann::json dropped = nlohmann::json::object();
  return dropped;
}

// Entries often carry names and texts from data files; the dump needs them as UTF-8.
void MakeValidUtf8(nlohmann::json& value) {
  if (value.is_string()) {
    auto& text = value.get_ref<std::string&>();
    if (!IsValidUtf8(text)) text = ToValidUtf8(text);
  } else if (value.is_array()) {
    for (auto& item : value) MakeValidUtf8(item);
  } else if (value.is_object()) {
    bool keysValid = true;
    for (auto& [key, item] : value.items()) {
      keysValid = keysValid && IsValidUtf8(key);
      MakeValidUtf8(item);
    }
    if (keysValid) return;
    nlohmann::json renamed = nlohmann::json::object();
    for (auto& [key, item] : value.items()) renamed[ToValidUtf8(key)] = std::move(item);
    value = std::move(renamed);
  }
}

}  // namespace

void EventRecorder::Record(const std::string& section, nlohmann::json entry) {
  MakeValidUtf8(entry);
  nlohmann::json& list = Store()[ToValidUtf8(section)];
  if (!list.is_array()) list = nlohmann::json::array();
  list.push_back(std::move(entry));
  // A long windowed run records every sound play; past the limit the oldest tenth goes
  // at once, so the cost of trimming is spread over many records.
  if (list.size() > EventRecorder::MAX_SECTION_ENTRIES) {
    const size_t drop = EventRecorder::MAX_SECTION_ENTRIES / 10 + 1;
    auto& items = list.get_ref<nlohmann::json::array_t&>();
    items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(drop));
    nlohmann::json& count = Dropped()[ToValidUtf8(section)];
    count = count.is_number_unsigned() ? count.get<size_t>() + drop : drop;
  }
}

const nlohmann::json& EventRecorder::Section(const std::string& section) {
  static const nlohmann::json empty = nlohmann::json::array();
  auto it = Store().find(section);
  return it == Store().end() ? empty : *it;
}

nlohmann::json EventRecorder::All() {
  nlohmann::json all = Store();
  if (!Dropped().empty()) all["recorder_dropped"] = Dropped();
  return all;
}

size_t EventRecorder::DroppedEntries(const std::string& section) {
  auto it = Dropped().find(section);
  return it == Dropped().end() ? 0 : it->get<size_t>();
}

void EventRecorder::Clear() {
  Store() = nlohmann::json::object();
  Dropped() = nlohmann::json::object();
}

}  // namespace engine
