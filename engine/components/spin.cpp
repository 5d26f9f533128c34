/*
 * Rotates its object on each update by a rate times the frame's time, and adds up the degrees
 * turned for the state dump.
 */
#include "engine/components/spin.h"

#include <cmath>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/ui/ui_action.h"
#include "engine/world.h"

namespace engine {

namespace {
const RegisterComponent<Spin> REGISTER{"Spin"};
const RegisterUiAction<Spin> REVERSE{"Spin", "Reverse", &Spin::Reverse};
}

void Spin::Fields(FieldIO& io) {
  io("degreesPerSecond", degreesPerSecond);
  io("useUnscaledTime", useUnscaledTime);
}

void Spin::State(FieldIO& io) { io("turned", turned); }

void Spin::OnUpdate() {
  const float dt =
      useUnscaledTime ? GetWorld().GetClock().unscaledDeltaTime : GetWorld().GetClock().deltaTime;
  GetTransform().Rotate(degreesPerSecond * dt);
  // The largest rate by size counts, whatever its sign: {0, -45, 0} over 2 seconds adds 90.
  turned += std::fmax(std::fabs(degreesPerSecond.x),
                      std::fmax(std::fabs(degreesPerSecond.y), std::fabs(degreesPerSecond.z))) *
            dt;
}

}  // namespace engine
