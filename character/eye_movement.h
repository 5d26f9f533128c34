#pragma once
// Turns a face's eyes about the z axis towards the pointer (the last touch on a touch
// screen), as seen on the plane z = 0. Both eyes take the angle seen from the left eye.

#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class Camera;
}  // namespace engine

namespace Quillon::Tallo {

class EyeMovement : public engine::Component {
 public:
  void Fields(engine::FieldIO& io) override;

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  // Set in the template.
  engine::Ref<engine::Transform> eyeLeft;
  engine::Ref<engine::Transform> eyeRight;

  engine::Ref<engine::Camera> cam;
};

}  // namespace Quillon::Tallo
