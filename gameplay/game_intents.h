#pragma once
// What the game scene asks of the sound, voice, video and analytics services. Until
// those services are connected, each request is written to the event recorder's
// "game" section (with the engine time), so a run's dump and the tests can see that
// the right call was made at the right moment.

#include <nlohmann/json.hpp>
#include <string>

namespace Fennick {

inline constexpr const char* GAME_SECTION = "game";

// Records {"call": call, "time": now, ...details}.
void RecordIntent(const std::string& call, nlohmann::json details = nlohmann::json::object());

// The selected locale's code as the localization system reports it ("en" until a
// language has been chosen).
class GameLocale {
 public:
  static const std::string& Code();
  static void SetCode(std::string code);
};

}  // namespace Fennick
