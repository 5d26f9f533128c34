/*
 * Sends usage events to the analytics service and switches the service on once its dependencies
 * are confirmed. Start-up runs from OnStart through InitAnalytics to OnDependenciesChecked, which
 * receives the answer as a callback and does the actual configuring. The static logging calls are
 * a separate path: they fetch the service through the run's Services and do not look at the stored
 * dependency status. The two paths share no component state, only statics, so logging needs no
 * instance at hand.
 */
#include "common/analytics_helper.h"

#include <chrono>

#include "engine/app/play_mode.h"
#include "engine/component_registry.h"
#include "engine/crash/crash_reporter.h"
#include "engine/data_folder.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/world.h"

namespace QN {

namespace {
const engine::RegisterComponent<AnalyticsHelper> REGISTER{"AnalyticsHelper", "QN.AnalyticsHelper"};
// The three parts add up to 30 minutes, held as 1800 seconds because chrono sums take the finest
// unit.
constexpr auto SESSION_TIMEOUT =
    std::chrono::hours(0) + std::chrono::minutes(30) + std::chrono::seconds(0);
}  // namespace

void AnalyticsHelper::LogScreen(const std::string& screenName) {
  engine::Log::Info("[AnalyticsHelper] LogScreen: " + screenName);
  engine::Services::OfRun().Analytics().LogEvent(
      engine::Analytics::EVENT_SCREEN_VIEW,
      {{engine::Analytics::PARAMETER_SCREEN_NAME, screenName}});
}

void AnalyticsHelper::LogEvent(const std::string& eventName) {
  engine::Log::Info("[AnalyticsHelper] LogEvent: eventName=" + eventName);
  engine::Services::OfRun().Analytics().LogEvent(eventName);
}

void AnalyticsHelper::LogEvent(const std::string& eventName, const std::string& parameterLabel,
                               const std::string& parameterValue) {
  engine::Log::Info("[AnalyticsHelper] LogEvent: eventName=" + eventName +
                    ", parameterLabel=" + parameterLabel + ", parameterValue=" + parameterValue);
  engine::Services::OfRun().Analytics().LogEvent(eventName, {{parameterLabel, parameterValue}});
}

// The value reaches the service as an int; only the log line turns it into text.
void AnalyticsHelper::LogEvent(const std::string& eventName, const std::string& parameterLabel,
                               int parameterValue) {
  engine::Log::Info("[AnalyticsHelper] LogEvent: eventName=" + eventName + ", parameterLabel=" +
                    parameterLabel + ", parameterValue=" + std::to_string(parameterValue));
  engine::Services::OfRun().Analytics().LogEvent(eventName, {{parameterLabel, parameterValue}});
}

// The log line gives just the number of parameters, so three of them show as
// eventParametersCount=3 without labels or values.
void AnalyticsHelper::LogEvent(const std::string& eventName,
                               const std::vector<engine::AnalyticsParameter>& eventParameters) {
  engine::Log::Info("[AnalyticsHelper] LogEvent: eventName=" + eventName +
                    ", eventParametersCount=" + std::to_string(eventParameters.size()));
  engine::Services::OfRun().Analytics().LogEvent(eventName, eventParameters);
}

// Restores both statics to their initial values, but leaves the service and crash reporter
// settings as they are.
void AnalyticsHelper::ResetForTests() {
  APP_OPEN_LOGGED = false;
  _dependencyStatus = engine::DependencyStatus::UnavailableOther;
}

void AnalyticsHelper::Fields(engine::FieldIO& io) {
  io("keepAcrossScenes", keepAcrossScenes);
}

void AnalyticsHelper::OnCreate() {
  if (keepAcrossScenes) GetWorld().DontDestroyOnLoad(&GetGameObject());
}

void AnalyticsHelper::OnStart() {
  engine::Log::Info("[AnalyticsHelper] Start");
  InitAnalytics();
}

void AnalyticsHelper::InitAnalytics() {
  // Outside play mode no check is requested, so the stored status stays unchanged and collection
  // is not switched on from here.
  if (!engine::PlayMode::IsPlaying()) return;
  // The answer may come after this component is gone: the handler touches statics only.
  GetServices().Analytics().CheckAndFixDependenciesAsync(&AnalyticsHelper::OnDependenciesChecked);
}

void AnalyticsHelper::OnDependenciesChecked(engine::DependencyStatus status) {
  // Stored before the branch, so a failed answer is kept too.
  _dependencyStatus = status;
  if (status != engine::DependencyStatus::Available) {
    // A data folder that cannot be written has been reported already, once for the run.
    const bool folderReported =
        status == engine::DependencyStatus::UnavailablePermission && engine::DataFolder::Reported();
    // Info is used only when both conditions hold; a permission failure not yet reported, or any
    // other status, is logged as an error.
    engine::Log::Write(
        folderReported ? engine::LogLevel::Info : engine::LogLevel::Error,
        "[AnalyticsHelper] InitAnalytics: Could not resolve all analytics dependencies: " +
            std::string(engine::DependencyStatusName(status)));
    return;
  }
  engine::Analytics& analytics = engine::Services::OfRun().Analytics();
  // These settings come before "app_open", so that they are in place for that event. They are
  // applied again on each "available" answer.
  analytics.SetAnalyticsCollectionEnabled(true);
  analytics.SetSessionTimeoutDuration(SESSION_TIMEOUT);
  analytics.SetUserProperty("allow_personalized_ads", "false");
  // Once per run of the program, however often a scene with a helper starts.
  if (!APP_OPEN_LOGGED) {
    APP_OPEN_LOGGED = true;
    analytics.LogEvent(engine::Analytics::EVENT_APP_OPEN);
  }
  engine::CrashReporter::SetCollectionEnabled(true);
}

}  // namespace QN
