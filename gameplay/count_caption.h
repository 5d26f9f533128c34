#pragma once
// The numeral of each count, shown big and bright above the Tallo for about a second.
// The stored setting "COUNT_CAPTIONS" (1 by default, 0 switches it off) is read by the
// game manager.

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class Camera;
class Text;
}  // namespace engine

namespace Fennick {

class CountCaption : public engine::Component {
 public:
  // Shows the number over the world point (a little above it on the screen).
  void Show(int32_t number, glm::vec3 worldPoint, engine::Camera* camera);
  void Hide();
  bool IsShowing() const;

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  engine::Ref<engine::Text> text;
  engine::Ref<engine::Text> shadowText;  // optional: the same numeral behind, for contrast
  float showDuration = 1.0f;
  float popScale = 1.25f;
  float screenRise = 60.0f;  // pixels above the point
};

}  // namespace Fennick
