/*
 * Passes page requests to the run's URL opener and keeps one static flag for whether a page counts
 * as shown.
 */
#include "engine/links/in_app_browser.h"

#include "engine/event_recorder.h"
#include "engine/links/url_opener.h"
#include "engine/services.h"

namespace engine {

bool InAppBrowser::OpenUrl(std::string_view url, const BrowserDisplayOptions&) {
  const bool opened = Services::OfRun().Links().OpenUrl(url, "browser");
  // A refused link leaves the flag alone, so a page opened earlier still counts as open.
  open = open || opened;
  return opened;
}

void InAppBrowser::Close() {
  open = false;
  EventRecorder::Record("links", {{"action", "close"}, {"via", "browser"}});
}

void InAppBrowser::ClearCache() {
  EventRecorder::Record("links", {{"action", "clear-cache"}, {"via", "browser"}});
}

Event<>& InAppBrowser::Closed() {
  static Event<> closed;
  return closed;
}

}  // namespace engine
