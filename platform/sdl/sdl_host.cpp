#include "platform/sdl/sdl_host.h"

#include <algorithm>

#include "engine/log.h"

namespace platform {

SdlHost::SdlHost(const WindowOptions& options) : window(options) {
  if (window.IsOpen()) renderer = std::make_unique<GlRenderer>(window);
}

void SdlHost::WaitWhileHidden(std::vector<engine::InputEvent>& out) {
  if (window.IsVisible()) return;
  engine::Log::Info("[Window] hidden: the game pauses");
  auto quitting = [&] {
    return std::any_of(out.begin(), out.end(), [](const engine::InputEvent& e) {
      return e.type == engine::InputEventType::Quit;
    });
  };
  while (!window.IsVisible() && !quitting()) window.WaitEvents(out);
  if (window.IsVisible()) engine::Log::Info("[Window] shown again: the game goes on");
}

}  // namespace platform
