#include "frontend/frontend_services.h"

#include <array>

#include "engine/event_recorder.h"
#include "engine/log.h"
#include "engine/time.h"

namespace frontend {

namespace {

constexpr std::array<std::string_view, 6> AUDIO_LANGUAGES = {"en", "es", "fr", "pt", "de", "ko"};

struct State {
  std::string audioLanguage = "en";
  bool alertShown = false;
  std::function<void()> onYes;
};

State& Shared() {
  static State state;
  return state;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

void RecordFrontend(const std::string& call, nlohmann::json details) {
  nlohmann::json entry = nlohmann::json::object();
  entry["call"] = call;
  entry["time"] = engine::Time::Now();
  if (details.is_object()) {
    for (auto it = details.begin(); it != details.end(); ++it) entry[it.key()] = it.value();
  }
  engine::EventRecorder::Record(FRONTEND_SECTION, std::move(entry));
}

void FrontendServices::PlaySound(const std::string& group, float volume, float delay) {
  if (group.empty()) return;
  RecordFrontend("AudioManager.Play", {{"group", group}, {"volume", volume}, {"delay", delay}});
}

void FrontendServices::SetAudioLanguage(const std::string& code) {
  bool known = false;
  for (std::string_view language : AUDIO_LANGUAGES) known |= language == code;
  Shared().audioLanguage = known ? code : "en";
  RecordFrontend("AudioManager.SetLanguage", {{"language", Shared().audioLanguage}});
}

const std::string& FrontendServices::AudioLanguage() {
  return Shared().audioLanguage;
}

bool FrontendServices::IsOpenableUrl(std::string_view url) {
  if (url.find_first_of(" \t\r\n\"'<>") != std::string_view::npos) return false;
  for (std::string_view scheme : {"https://", "http://", "market://", "itms-apps://", "amzn://"}) {
    if (StartsWith(url, scheme) && url.size() > scheme.size()) return true;
  }
  return false;
}

bool FrontendServices::OpenUrl(std::string_view caller, const std::string& url) {
  if (url.empty()) {
    engine::Log::Warning("[" + std::string(caller) +
                         "] OpenUrl: the link is empty; nothing opened.");
    return false;
  }
  if (!IsOpenableUrl(url)) {
    engine::Log::Warning("[" + std::string(caller) +
                         "] OpenUrl: only web and store links are opened. Detail=" + url);
    return false;
  }
  RecordFrontend("URLOpener.Open", {{"url", url}, {"caller", caller}});
  return true;
}

void FrontendServices::ShowAlert(const std::string& title, const std::string& message,
                                 const std::string& yes, const std::string& no,
                                 std::function<void()> onYes) {
  Shared().alertShown = true;
  Shared().onYes = std::move(onYes);
  RecordFrontend("AlertDialog.Show",
                 {{"title", title}, {"message", message}, {"yes", yes}, {"no", no}});
}

bool FrontendServices::AnswerAlert(bool positive) {
  State& state = Shared();
  if (!state.alertShown) return false;
  state.alertShown = false;
  auto action = std::move(state.onYes);
  state.onYes = nullptr;
  RecordFrontend("AlertDialog.Answer", {{"positive", positive}});
  if (positive && action) action();
  return true;
}

bool FrontendServices::IsAlertShown() {
  return Shared().alertShown;
}

void FrontendServices::DeleteStoredAnalytics() {
  RecordFrontend("Analytics.DeleteStoredData");
}

void FrontendServices::Reset() {
  Shared() = State{};
}

}  // namespace frontend
