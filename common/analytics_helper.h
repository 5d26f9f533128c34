#pragma once
// The one way the game reports anonymous usage. Placed on a scene object; on its first
// frame it starts the analytics service (a dependency check) and, once the check has
// answered "available", switches collection on, sets the session time-out and the
// "allow_personalized_ads" property, logs "app_open" (once per run of the program) and
// switches crash reports on. Any code may call the static logging operations; each
// writes one engine log line, then hands the event to the service. The boot scene's
// helper (keepAcrossScenes) lives for the whole run, so analytics and crash reports
// start with the first scene.

#include <string>
#include <vector>

#include "engine/analytics/analytics.h"
#include "engine/object.h"

namespace QN {

class AnalyticsHelper : public engine::Component {
 public:
  // The last answer of the dependency check (written here, read by nobody else).
  static inline engine::DependencyStatus _dependencyStatus =
      engine::DependencyStatus::UnavailableOther;

  static void LogScreen(const std::string& screenName);
  static void LogEvent(const std::string& eventName);
  static void LogEvent(const std::string& eventName, const std::string& parameterLabel,
                       const std::string& parameterValue);
  static void LogEvent(const std::string& eventName, const std::string& parameterLabel,
                       int parameterValue);
  static void LogEvent(const std::string& eventName,
                       const std::vector<engine::AnalyticsParameter>& eventParameters);

  // Tests: forget that "app_open" was logged in this run.
  static void ResetForTests();

  void Fields(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void InitAnalytics();
  void Ready() {}
  static void OnDependenciesChecked(engine::DependencyStatus status);

  static inline bool APP_OPEN_LOGGED = false;
  bool keepAcrossScenes = false;
};

}  // namespace QN
