#pragma once
// What the front end asks of the services it shares with the rest of the game: sounds,
// the audio manager's language, the URL opener, the alert and the data kept on the
// device. Each request goes through one function here, so every screen asks the same
// way; the services record what they did (sections "sounds", "links", "alerts"), and
// the front end's own actions are recorded in its "frontend" section.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

inline constexpr const char* FRONTEND_SECTION = "frontend";

// What a delete of the kept data did, file by file: each name is relative to the data
// folder ("analytics/events.jsonl"); a failure carries its reason ("name: reason").
struct DeletedFiles {
  std::vector<std::string> Deleted;
  std::vector<std::string> Failed;
};

// Records {"call": call, "time": now, ...details} in the "frontend" section.
void RecordFrontend(const std::string& call, nlohmann::json details = nlohmann::json::object());

class FrontendServices {
 public:
  // Plays a sound group fire-and-forget at the volume factor, after the delay.
  static void PlaySound(const std::string& group, float volume = 1.0f, float delay = 0.0f);

  // The audio manager's current language (a locale code). A code it has no clips for
  // is kept as English.
  static void SetAudioLanguage(const std::string& code);
  static const std::string& AudioLanguage();

  // Opens a web or store page with the system's opener. Only http(s) and store links
  // are opened; anything else (an empty text, a file, a script) is refused with a log
  // line naming the caller. Returns whether it was opened.
  static bool OpenUrl(std::string_view caller, const std::string& url);

  // An alert with a title, a message, a positive button with an action and a negative
  // button without one (an empty label: no such button).
  static void ShowAlert(const std::string& title, const std::string& message,
                        const std::string& yes, const std::string& no, std::function<void()> onYes);
  static bool IsAlertShown();

  // Deletes the analytics records and crash reports kept on the device (progress and
  // settings stay), logging one line per file, and says what happened to each.
  static DeletedFiles DeleteStoredAnalytics();
};

}  // namespace frontend
