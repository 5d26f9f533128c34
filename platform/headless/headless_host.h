#pragma once
// A host without a window or audio device: fixed time step, recording renderer, no
// events of its own (scripts drive input).

#include <chrono>

#include "engine/app/host.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_renderer.h"

namespace platform {

class HeadlessHost : public engine::Host {
 public:
  explicit HeadlessHost(glm::ivec2 size = {1280, 720}) : renderer(size) {}
  engine::RenderBackend& Renderer() override { return renderer; }
  void PollEvents(std::vector<engine::InputEvent>&) override {}
  bool IsHeadless() const override { return true; }
  std::unique_ptr<engine::AudioBackend> OpenAudio() override {
    return std::make_unique<HeadlessAudio>();
  }
  double Now() const override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
  HeadlessRenderer& Recorder() { return renderer; }

 private:
  HeadlessRenderer renderer;
};

}  // namespace platform
