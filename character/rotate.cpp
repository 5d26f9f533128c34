/*
 * Turns its object once per update by the loaded speed: 2 degrees at 60 frames a second make 120
 * degrees a second.
 */
#include "character/rotate.h"

#include "engine/component_registry.h"

namespace Quillon::Tallo {

namespace {
const engine::RegisterComponent<Rotate> REGISTER{"Rotate", "Quillon.Tallo.Rotate"};
}  // namespace

void Rotate::Fields(engine::FieldIO& io) {
  io("speed", speed);
}

void Rotate::OnUpdate() {
  GetTransform().Rotate({0.0f, 0.0f, speed});
}

}  // namespace Quillon::Tallo
