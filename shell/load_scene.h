#pragma once
// The loading scene: fades its screen in, loads the scene named by ManagerGame::SCENE
// in the background, and once the load is ready and at least minLoadTime has passed
// fades a cover over the screen; the new scene takes over when the cover is full.
// An empty or unknown target (the loading scene opened directly) loads Title.

#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {
class AsyncSceneLoad;
class CanvasGroup;
}  // namespace engine

class LoadScene : public engine::Component {
 public:
  static constexpr float SCREEN_FADE = 0.2f;
  static constexpr float COVER_FADE = 0.5f;

  // The scene the loading scene opens for a requested name.
  static std::string TargetFor(const std::string& requested);

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  engine::Routine Load();
  void StartCover();

  engine::Ref<engine::CanvasGroup> canvasGroup;
  float minLoadTime = 1.0f;
  engine::Ref<engine::GameObject> modal;
  std::shared_ptr<engine::AsyncSceneLoad> loadOperation;
  std::string target;
  float timer = 0.0f;
  bool coverStarted = false;
};
