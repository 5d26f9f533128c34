/*
 * Passes the front end's requests for sound, links and alerts on to the engine, and carries out
 * the deletion of stored analytics files and waiting crash reports itself. It keeps no state: the
 * services are looked up through Services::OfRun() at each use. Deletion gathers paths first,
 * removes them one by one into a DeletedFiles result, and then records the outcome through
 * RecordFrontend.
 */
#include "frontend/frontend_services.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/analytics/analytics.h"
#include "engine/audio/audio_manager.h"
#include "engine/crash/crash_reporter.h"
#include "engine/event_recorder.h"
#include "engine/links/url_opener.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/ui/alert_dialog.h"
#include "engine/world.h"

namespace frontend {

namespace {

// "analytics/events.jsonl": the file's folder and name, as the grown-up finds them in the
// data folder.
std::string ShownName(const std::filesystem::path& path) {
  return (path.parent_path().filename() / path.filename()).string();
}

void RemoveFile(const std::filesystem::path& path, DeletedFiles& result) {
  std::error_code error;
  // The error_code form reports failure without throwing. A file that is already gone gives false
  // and no error, so it lands in neither list.
  const bool removed = std::filesystem::remove(path, error);
  const std::string name = ShownName(path);
  if (error) {
    engine::Log::Warning("[FrontendServices] DeleteStoredAnalytics: could not delete " + name +
                         ". Detail=" + path.string() + ": " + error.message());
    // The caller gets the short name and the reason; the full path goes only to the log.
    result.Failed.push_back(name + ": " + error.message());
  } else if (removed) {
    engine::Log::Info("[FrontendServices] DeleteStoredAnalytics: deleted " + name);
    result.Deleted.push_back(name);
  }
}

// The events file and what sits beside it under its name (a temporary copy).
std::vector<std::filesystem::path> AnalyticsFiles(const std::filesystem::path& events) {
  std::vector<std::filesystem::path> out;
  if (events.empty()) return out;
  std::error_code error;
  const std::string stem = events.filename().string();
  // A folder that cannot be opened gives an empty list, and an error on the way ends the walk with
  // the files found so far.
  for (std::filesystem::directory_iterator it(events.parent_path(), error), end;
       !error && it != end; it.increment(error)) {
    // A prefix match: for "events.jsonl" it also takes "events.jsonl.tmp", but not "events.json".
    if (it->path().filename().string().starts_with(stem)) out.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the order of deletion and of the reported names
  // repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

void RecordFrontend(const std::string& call, nlohmann::json details) {
  nlohmann::json entry = nlohmann::json::object();
  entry["call"] = call;
  const engine::World* world = engine::Services::OfRun().FindWorld();
  // Without a world there is no clock to read, and the entry gets time 0.
  entry["time"] = world ? world->GetClock().time : 0.0;
  // Details that are not an object are left out. Their keys are copied last, so one named "call"
  // or "time" replaces the value set above.
  if (details.is_object()) {
    for (auto it = details.begin(); it != details.end(); ++it) entry[it.key()] = it.value();
  }
  engine::EventRecorder::Record(FRONTEND_SECTION, std::move(entry));
}

void FrontendServices::PlaySound(const std::string& group, float volume, float delay) {
  // An empty group means no sound, so callers need not check for it.
  if (group.empty()) return;
  engine::Services::OfRun().Audio().Play(group, volume, delay);
}

void FrontendServices::SetAudioLanguage(const std::string& code) {
  engine::Services::OfRun().Audio().SetLanguage(code);
}

const std::string& FrontendServices::AudioLanguage() {
  return engine::Services::OfRun().Audio().Language();
}

// `caller` serves only to name the source in the warning. False comes back for an empty link,
// otherwise the opener's own answer.
bool FrontendServices::OpenUrl(std::string_view caller, const std::string& url) {
  if (url.empty()) {
    engine::Log::Warning("[" + std::string(caller) +
                         "] OpenUrl: the link is empty; nothing opened.");
    return false;
  }
  return engine::Services::OfRun().Links().OpenUrl(url);
}

void FrontendServices::ShowAlert(const std::string& title, const std::string& message,
                                 const std::string& yes, const std::string& no,
                                 std::function<void()> onYes) {
  engine::AlertContent alert;
  alert.Title = title;
  alert.Message = message;
  alert.Positive = {yes, std::move(onYes)};
  // The "no" button gets an empty action, so declining runs nothing of the caller's.
  alert.Negative = {no, {}};
  engine::AlertDialog::Show(alert);
}

bool FrontendServices::IsAlertShown() {
  return engine::AlertDialog::Top() != nullptr;
}

DeletedFiles FrontendServices::DeleteStoredAnalytics() {
  DeletedFiles result;
  // The list is complete before the first removal, so deleting does not disturb the directory
  // walk.
  for (const auto& file : AnalyticsFiles(engine::Services::OfRun().Analytics().FilePath())) {
    RemoveFile(file, result);
  }
  for (const auto& report : engine::CrashReporter::WaitingReports()) RemoveFile(report, result);
  RecordFrontend(
      "DeleteStoredData",
      {{"files", result.Deleted.size()}, {"deleted", result.Deleted}, {"failed", result.Failed}});
  return result;
}

}  // namespace frontend
