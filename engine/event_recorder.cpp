#include "engine/event_recorder.h"

namespace engine {

namespace {
nlohmann::json& Store() {
  static nlohmann::json store = nlohmann::json::object();
  return store;
}
}  // namespace

void EventRecorder::Record(const std::string& section, nlohmann::json entry) {
  nlohmann::json& list = Store()[section];
  if (!list.is_array()) list = nlohmann::json::array();
  list.push_back(std::move(entry));
}

const nlohmann::json& EventRecorder::Section(const std::string& section) {
  static const nlohmann::json empty = nlohmann::json::array();
  auto it = Store().find(section);
  return it == Store().end() ? empty : *it;
}

nlohmann::json EventRecorder::All() { return Store(); }

void EventRecorder::Clear() { Store() = nlohmann::json::object(); }

}  // namespace engine
