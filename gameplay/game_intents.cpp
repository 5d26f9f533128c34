/*
 * Builds a JSON entry for each request and hands it to the event recorder, and keeps one locale
 * code for the whole process.
 */
#include "gameplay/game_intents.h"

#include "engine/event_recorder.h"
#include "engine/time.h"

namespace Fennick {

namespace {
std::string& LocaleStorage() {
  static std::string code = "en";
  return code;
}
}  // namespace

void RecordIntent(const std::string& call, nlohmann::json details) {
  nlohmann::json entry = nlohmann::json::object();
  entry["call"] = call;
  entry["time"] = engine::Time::Now();
  if (details.is_object()) {
    // Details are copied last, so a detail named "call" or "time" replaces the standard value.
    // Details that are not an object are ignored.
    for (auto it = details.begin(); it != details.end(); ++it) entry[it.key()] = it.value();
  }
  engine::EventRecorder::Record(GAME_SECTION, std::move(entry));
}

const std::string& GameLocale::Code() {
  return LocaleStorage();
}

void GameLocale::SetCode(std::string code) {
  LocaleStorage() = std::move(code);
}

}  // namespace Fennick
