#pragma once
// Closes a face's eyes for a moment at random intervals by showing its closed-eyelid
// objects: the first blink 0.3 seconds after the face appears, then one every
// intervalMin to intervalMax seconds.

#include <string>

#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace Quillon::Tallo {

class Blink : public engine::Component {
 public:
  // How long the eyes stay open when the face first appears.
  static constexpr float FIRST_OPEN_SECONDS = 0.3f;

  void Fields(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  // The eyelid object at `path` below this object, or null (logged).
  engine::GameObject* FindEyelid(const std::string& path) const;
  void ShowEyelids(bool shown);
  engine::Routine BlinkRoutine();

  // Set in the scene.
  std::string leftName = "left";
  std::string rightName = "right";
  float intervalMin = 3.0f;
  float intervalMax = 6.0f;
  float blinkDuration = 0.08f;

  engine::Ref<engine::GameObject> left;
  engine::Ref<engine::GameObject> right;
};

}  // namespace Quillon::Tallo
