/*
 * Passes the front end's requests on to the current audio manager, URL opener, alert dialog and
 * crash reporter, keeping no state of its own. Empty sound groups and links are stopped here
 * before they reach a service, and the outcome of a data deletion goes to the event recorder.
 */
#include "frontend/frontend_services.h"

#include <filesystem>
#include <system_error>

#include "engine/analytics/analytics.h"
#include "engine/audio/audio_manager.h"
#include "engine/crash/crash_reporter.h"
#include "engine/event_recorder.h"
#include "engine/links/url_opener.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/alert_dialog.h"

namespace frontend {

namespace {

bool RemoveFile(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload reports failure without throwing. A file that doesn't exist is no
  // error: it returns false, so it is neither logged nor counted.
  const bool removed = std::filesystem::remove(path, error);
  if (error) {
    engine::Log::Warning(
        "[FrontendServices] DeleteStoredAnalytics: a file could not be deleted. "
        "Detail=" +
        path.string() + ": " + error.message());
  }
  return removed;
}

}  // namespace

void RecordFrontend(const std::string& call, nlohmann::json details) {
  nlohmann::json entry = nlohmann::json::object();
  entry["call"] = call;
  entry["time"] = engine::Time::Now();
  if (details.is_object()) {
    // Copied after the two fixed fields, so a detail named "call" or "time" replaces the one set
    // above. Details that aren't a JSON object are dropped.
    for (auto it = details.begin(); it != details.end(); ++it) entry[it.key()] = it.value();
  }
  engine::EventRecorder::Record(FRONTEND_SECTION, std::move(entry));
}

void FrontendServices::PlaySound(const std::string& group, float volume, float delay) {
  if (group.empty()) return;
  engine::AudioManager::Current().Play(group, volume, delay);
}

void FrontendServices::SetAudioLanguage(const std::string& code) {
  engine::AudioManager::Current().SetLanguage(code);
}

const std::string& FrontendServices::AudioLanguage() {
  return engine::AudioManager::Current().Language();
}

bool FrontendServices::OpenUrl(std::string_view caller, const std::string& url) {
  // Handled here because the opener isn't given the caller's name, which the warning needs.
  if (url.empty()) {
    engine::Log::Warning("[" + std::string(caller) +
                         "] OpenUrl: the link is empty; nothing opened.");
    return false;
  }
  return engine::UrlOpener::Current().OpenUrl(url);
}

void FrontendServices::ShowAlert(const std::string& title, const std::string& message,
                                 const std::string& yes, const std::string& no,
                                 std::function<void()> onYes) {
  engine::AlertContent alert;
  alert.Title = title;
  alert.Message = message;
  alert.Positive = {yes, std::move(onYes)};
  alert.Negative = {no, {}};
  engine::AlertDialog::Show(alert);
}

bool FrontendServices::IsAlertShown() {
  return engine::AlertDialog::Top() != nullptr;
}

void FrontendServices::DeleteStoredAnalytics() {
  int deleted = 0;
  const std::filesystem::path& events = engine::Analytics::Current().FilePath();
  // An empty path means there is no events file to delete. Each successful removal adds 1: the
  // events file and two of three reports give 3.
  if (!events.empty()) deleted += RemoveFile(events);
  for (const auto& report : engine::CrashReporter::WaitingReports()) deleted += RemoveFile(report);
  // Recorded even when the count is 0, so the request itself leaves a trace.
  RecordFrontend("DeleteStoredData", {{"files", deleted}});
}

}  // namespace frontend
