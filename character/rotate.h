#pragma once
// Spins its object about the local z axis by a fixed step each frame, so the spin speed
// follows the frame rate.

#include "engine/fields.h"
#include "engine/object.h"

namespace Quillon::Tallo {

class Rotate : public engine::Component {
 public:
  void Fields(engine::FieldIO& io) override;

 protected:
  void OnUpdate() override;

 private:
  float speed = 0.0f;  // degrees per frame
};

}  // namespace Quillon::Tallo
