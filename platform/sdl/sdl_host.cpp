#include "platform/sdl/sdl_host.h"

#include <algorithm>

#include "engine/log.h"
#include "platform/headless/headless_audio.h"
#include "platform/sdl/sdl_audio.h"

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

std::unique_ptr<engine::AudioBackend> SdlHost::OpenAudio() {
  std::string error;
  if (auto audio = SdlAudio::Open(error)) return audio;
  engine::Log::Info("[Audio] No audio device could be opened; the game plays silently. Detail=" +
                    error);
  return std::make_unique<HeadlessAudio>();
}

}  // namespace platform
