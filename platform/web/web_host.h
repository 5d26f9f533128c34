#pragma once
// The game's host in a browser tab: the SDL window on the page's canvas, with WebGL 2
// behind its OpenGL ES 3 context. The browser paces the frames and stops calling back
// while the tab is hidden, so there is nothing to wait for here.

#include "platform/sdl/sdl_host.h"

namespace platform {

class WebHost : public SdlHost {
 public:
  using SdlHost::SdlHost;
  void WaitWhileHidden(std::vector<engine::InputEvent>&) override {}
  void PaceFrame() override {}
};

}  // namespace platform
