#pragma once
// Stands a row of Tallos for viewing: builds each at its scale on the first frame,
// glides the camera from Tallo to Tallo with the arrow keys, changes a tapped Tallo's
// shape and says its hello, plays the wave (W) and celebration (C) of the Tallo in view,
// and makes it say its hello (H), a catchphrase (K) or a count (1 to 9). The voice is
// lip-synced in English and a localized sound group in the other languages.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/input/pointer_handler.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace Quillon::Tallo {

class Tallo;

class TalloRow : public engine::Component, public engine::KeyHandler {
 public:
  static constexpr const char* TRIGGER_WAVE = "TriggerWave";
  static constexpr const char* TRIGGER_CELEBRATION = "TriggerCelebration";

  void OnKeyDown(const std::string& key) override;
  // The Tallo the camera is at or gliding to.
  Tallo* Current() const;

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void OnTalloClick(Tallo* tallo);
  enum class Line { Hello, Catchphrase, Count };
  void Say(Tallo& tallo, Line line, int number = 0);
  glm::vec3 CameraTarget() const;

  // Set in the scene: the row in order and the scale of each.
  std::vector<engine::Ref<Tallo>> tallos;
  std::vector<float> scales;
  engine::Ref<engine::Transform> cameraRig;
  glm::vec3 cameraOffset{0.0f, 3.0f, -14.0f};
  float glideSharpness = 6.0f;  // how quickly the camera closes on its target, per second

  int current = 0;
};

}  // namespace Quillon::Tallo
