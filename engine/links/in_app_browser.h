#pragma once
// The in-app browser: shows a web page over the game and closes it again. On desktop
// there is no browser inside the game, so a page opens through the URL opener (same
// check, same record, via "browser") and closing and clearing the cache only record
// {"action": "close"} and {"action": "clear-cache"} in the "links" section.
//
// Closed is raised when the person closes a shown page (on platforms where the game can
// tell); Close() itself raises nothing.

#include <string>
#include <string_view>

#include "engine/event.h"

namespace engine {

// How the page is shown; every option at its zero or empty value is the default look.
struct BrowserDisplayOptions {
  std::string PageTitle;
  std::string BackButtonText;
  bool HidesTopBar = false;
  bool HidesDefaultSpinner = false;
  bool PinchAndZoomEnabled = false;
};

class InAppBrowser {
 public:
  static bool OpenUrl(std::string_view url, const BrowserDisplayOptions& options = {});
  static void Close();
  static void ClearCache();
  static bool IsOpen() { return open; }

  static Event<>& Closed();

 private:
  static inline bool open = false;
};

}  // namespace engine
