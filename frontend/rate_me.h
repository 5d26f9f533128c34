#pragma once
// Asks a grown-up to rate the game: first a native alert ("Are you enjoying the
// game?"), then on yes the rate-prompt package's own prompt, which leads to the store
// page: on a Linux desktop the software centre's page (appstream://<id>), on phones the
// store app. It lives only in the grown-ups area, behind the gate. Where the platform has
// no store page (the browser build, or a store id still a placeholder) it stays disabled
// and says so once in the log. A variant of the alert confirms a progress reset. With
// localizeTexts every text comes from the string table in the selected language.

#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/rate/rate_prompt.h"
#include "engine/routine.h"

class RateMe : public engine::Component {
 public:
  static constexpr const char* PLACEHOLDER_ID = "PLACEHOLDER";
  static constexpr const char* RESET_NOTICE_ONLY = "Your progress has been reset.";
  static bool STATS_CLEARED;

  bool showOnStart = true;
  float initialDelayInSeconds = 2.0f;
  bool showAlertFirst = true;
  bool clearStatistics = false;
  std::string alertTitle = "Feedback";
  std::string alertMessage = "Are you enjoying the game?";
  std::string alertYes = "Yes";
  std::string alertNo = "No";
  std::string alertLater = "Ask me later";
  std::string alertOk = "OK";
  int32_t minSessionCount = 2;
  int32_t DelayAfterLaunchInMinutes = 0;
  int32_t MinCustomEventsCount = 2;
  std::string title = "Rate Game?";
  std::string message = "Would you like to rate the game?";
  std::string rate = "Yes";
  std::string reject = "No";
  std::string postpone = "Maybe later";
  std::string iosAppStoreAppId = PLACEHOLDER_ID;
  std::string androidPlayStoreAppBundleId = PLACEHOLDER_ID;
  std::string appStreamId = PLACEHOLDER_ID;
  bool debugMode = true;
  // Alert texts from the string table in the selected language.
  bool localizeTexts = false;

  void CheckAndShowRatePrompt();
  void ShowAlertPopup();
  void ShowAlertPopupAfterReset();
  void ShowRatePopup();
  bool IsEnabled() const { return isEnabled; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  engine::Routine AskAfterDelay();
  void ShowAlert(const std::string& text);
  static bool IsPlaceholder(const std::string& id);
  std::string Text(const std::string& value, const char* key) const;
  engine::RateTexts PromptTexts() const;

  bool isEnabled = false;
};
