#pragma once
// Opens links outside the game: web pages in the system browser and store pages in the
// store app. Only five kinds of link are opened:
//   https://host...  http://host...  market://...  itms-apps://...
//   appstream://ID or appstream:ID (the desktop's software centre; ID an AppStream
//   component id such as org.tallos.Tallos, nothing else)
// Anything else (an empty text, file:, javascript:, data:, a relative path, text with
// control characters, spaces or non-ASCII bytes, an over-long text) is refused with one
// warning line, and nothing is opened.
//
// Every request, opened or refused, is recorded in the "links" section of the event
// recorder: {"action": "open", "url", "via": "opener" | "browser", "result": "opened" |
// "refused" | "failed", "reason" (refused only)}.
//
// This base class is the headless backend: it records and opens nothing. The desktop
// backend (platform/sdl) hands accepted links to the system through SDL_OpenURL.

#include <string>
#include <string_view>

namespace engine {

class UrlOpener {
 public:
  static constexpr size_t MAX_URL_LENGTH = 2048;

  UrlOpener() = default;
  virtual ~UrlOpener() = default;
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  // Why the link may not be opened, or an empty text when it may.
  static std::string CheckUrl(std::string_view url);

  // Opens the link if it passes the check. True when it was handed to the system.
  // `via` names the caller in the record ("opener" or "browser").
  bool OpenUrl(std::string_view url, std::string_view via = "opener");

 protected:
  // Hands a checked link to the system; false when the system refused it.
  virtual bool Launch(const std::string& url);
};

}  // namespace engine
