#pragma once
// Turns its object at a steady rate: for designers' test scenes and turntables.

#include <glm/vec3.hpp>

#include "engine/object.h"

namespace engine {

class Spin : public Component {
 public:
  glm::vec3 degreesPerSecond{0.0f, 45.0f, 0.0f};
  bool useUnscaledTime = false;

  // Turns the other way (a button in the sample scene calls it).
  void Reverse() { degreesPerSecond = -degreesPerSecond; }

  void Fields(FieldIO& io) override;
  void State(FieldIO& io) override;

 protected:
  void OnUpdate() override;

 private:
  float turned = 0.0f;  // degrees turned about the largest axis, for the dump
};

}  // namespace engine
