/*
 * Tells a grown-up in plain text what is stored on the device, lists the newest analytics records
 * on request, and deletes stored data after a confirming alert. Refresh builds the summary from
 * the settings, the analytics file and the waiting crash reports, both when the panel is enabled
 * and after a delete; in between, the summary is a snapshot. The record list reads the file again
 * by itself, so it can hold records that the summary has not counted yet. Displayed wording comes
 * from the string table through Tr and Format.
 */
#include "frontend/privacy_panel.h"

#include <algorithm>

#include "engine/analytics/analytics.h"
#include "engine/analytics/kept_records.h"
#include "engine/component_registry.h"
#include "engine/crash/crash_reporter.h"
#include "engine/fields.h"
#include "engine/localization/localization.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/ui/scrolling_text.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_action.h"
#include "frontend/frontend_services.h"
#include "frontend/modal_panel.h"
#include "frontend/parents_in_game_manager.h"
#include "frontend/parents_manager.h"

namespace {
const engine::RegisterComponent<PrivacyPanel> REGISTER{"PrivacyPanel"};
const engine::RegisterUiAction<PrivacyPanel> DELETE_DATA{"PrivacyPanel", "OnClick_DeleteData",
                                                         &PrivacyPanel::OnClick_DeleteData};
const engine::RegisterUiAction<PrivacyPanel> SHOW_RECORDS{"PrivacyPanel", "OnClick_ShowRecords",
                                                          &PrivacyPanel::OnClick_ShowRecords};

// Goes through Services::OfRun because a free function has no component whose GetServices it could
// call.
std::string Tr(const char* key) {
  return engine::Services::OfRun().Localization().GetString(engine::Localization::STRING_TABLE,
                                                            key);
}

// The string table's text with {0}, {1}, ... replaced by the arguments.
std::string Format(const char* key, std::initializer_list<std::string> args) {
  std::string text = Tr(key);
  size_t n = 0;
  for (const std::string& arg : args) {
    const std::string mark = "{" + std::to_string(n++) + "}";
    // The search resumes after the inserted text, so an argument containing its own mark cannot
    // cause an endless loop. For example, "{0} of {1}" with 3 and 10 becomes "3 of {1}" and then
    // "3 of 10".
    for (size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + arg.size())) {
      text.replace(at, mark.size(), arg);
    }
  }
  return text;
}
}  // namespace

void PrivacyPanel::Fields(engine::FieldIO& io) {
  io("keptText", keptText);
  io("recordsPanel", recordsPanel);
  io("recordsList", recordsList);
}

void PrivacyPanel::State(engine::FieldIO& io) {
  io("summary", summary);
}

void PrivacyPanel::OnEnable() {
  Refresh();
}

void PrivacyPanel::Refresh() {
  const engine::Settings& stored = GetServices().Settings();
  // A missing, zero or negative number is shown as 1; a stored 4 is shown as 4.
  const int tallo = std::max(1, stored.GetInt(ParentsManager::KEY_TALLO_NUMBER, 1));
  // The defaults differ on purpose of meaning: an unset tutorial flag counts as not seen, while an
  // unset caption setting counts as on.
  const bool tutorial = stored.GetInt(ParentsManager::KEY_SEEN_TUTORIAL, 0) > 0;
  const bool captions = stored.GetInt(Fennick::ParentsInGameManager::KEY_COUNT_CAPTIONS, 1) > 0;
  // Passes 0 where OnClick_ShowRecords passes LISTED_RECORDS: the summary needs the count, the
  // first and last times and the problem, but not the records themselves.
  const engine::KeptRecords records =
      engine::KeptRecords::Read(GetServices().Analytics().FilePath(), 0);
  const size_t reports = engine::CrashReporter::WaitingReports().size();
  summary = Format("privacy-kept-progress",
                   {std::to_string(tallo), Tr(tutorial ? "word-yes" : "word-no")});
  summary +=
      "\n" + Format("privacy-kept-settings", {GetServices().Localization().SelectedLocale().name,
                                              Tr(captions ? "settings-on" : "settings-off")});
  summary += "\n";
  // What the file holds, or why it cannot be read: never "none" for a file that could not
  // be read.
  if (!records.Problem.empty()) {
    summary += Format("privacy-kept-records-unreadable", {records.Problem});
  } else if (records.Count == 0) {
    summary += Tr("privacy-kept-records-none");
  } else {
    summary += Format("privacy-kept-records", {std::to_string(records.Count),
                                               engine::KeptRecords::ShortTime(records.FirstTime),
                                               engine::KeptRecords::ShortTime(records.LastTime)});
  }
  summary += "\n" + Format("privacy-kept-crashes", {std::to_string(reports)});
  // The summary stays in the member even without a text component, so Summary and State can still
  // report it.
  if (engine::Text* text = keptText.Get()) text->SetText(summary);
  frontend::RecordFrontend("PrivacyPanel.Refresh",
                           {{"records", records.Count}, {"crashReports", reports}});
}

void PrivacyPanel::OnClick_ShowRecords() {
  const engine::KeptRecords records =
      engine::KeptRecords::Read(GetServices().Analytics().FilePath(), LISTED_RECORDS);
  std::string content;
  if (records.Newest.empty()) content = Tr("privacy-kept-records-none");
  // The heading appears only when the list is cut short: 350 records with 200 listed give a
  // heading with 200 and 350, while 120 records give none.
  if (records.Count > records.Newest.size()) {
    content = Format("privacy-records-newest",
                     {std::to_string(records.Newest.size()), std::to_string(records.Count)}) +
              "\n";
  }
  // Newest first: what the grown-up most likely wants to see.
  for (auto it = records.Newest.rbegin(); it != records.Newest.rend(); ++it) {
    content += engine::KeptRecords::ShortTime(it->Time) + "  " + it->Event;
    if (!it->Parameters.empty()) content += "  (" + it->Parameters + ")";
    content += "\n";
  }
  // The content is set before the panel opens, so the panel does not come up with the previous
  // list.
  if (engine::ScrollingText* list = recordsList.Get()) list->SetContent(content);
  if (ModalPanel* panel = recordsPanel.Get()) panel->Open();
}

void PrivacyPanel::OnClick_DeleteData() {
  // The Ref lets the answer arrive after the panel is gone; in that case nothing is deleted.
  engine::Ref<PrivacyPanel> self = this;
  frontend::FrontendServices::ShowAlert(
      Tr("privacy-delete-confirm-title"), Tr("privacy-delete-confirm-message"),
      Tr("privacy-delete-confirm-yes"), Tr("privacy-delete-confirm-no"), [self] {
        if (PrivacyPanel* panel = self.Get()) panel->DeleteKeptData();
      });
}

void PrivacyPanel::DeleteKeptData() {
  const frontend::DeletedFiles result = frontend::FrontendServices::DeleteStoredAnalytics();
  std::string message;
  // Both lists must be empty to say that there was nothing to delete. With 0 deleted and 2 failed,
  // the partial text is used instead, giving 0 and 2 and then each failed entry on its own line.
  if (result.Deleted.empty() && result.Failed.empty()) {
    message = Tr("privacy-delete-nothing");
  } else if (result.Failed.empty()) {
    message = Format("privacy-deleted", {std::to_string(result.Deleted.size())});
  } else {
    message = Format("privacy-delete-partial",
                     {std::to_string(result.Deleted.size()), std::to_string(result.Failed.size())});
    for (const std::string& failed : result.Failed) message += "\n" + failed;
  }
  const std::string summaryLine =
      "[PrivacyPanel] OnClick_DeleteData: " + std::to_string(result.Deleted.size()) +
      " file(s) deleted, " + std::to_string(result.Failed.size()) + " could not be deleted.";
  if (result.Failed.empty()) {
    engine::Log::Info(summaryLine);
  } else {
    engine::Log::Warning(summaryLine);
  }
  // The empty negative text and empty callback make this a plain notice with one button.
  frontend::FrontendServices::ShowAlert(Tr("parents-tab-privacy"), message, Tr("button-ok"), {},
                                        {});
  // Reads the stored data again instead of assuming it is empty, so whatever could not be deleted
  // still shows in the summary.
  Refresh();
}
