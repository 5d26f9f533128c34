/*
 * Rotates its object on each update by the rate times the frame's scaled or unscaled time, and
 * registers Spin for scene files and Reverse as a UI action.
 */
#include "engine/components/spin.h"

#include <cmath>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/time.h"
#include "engine/ui/ui_action.h"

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
  const float dt = useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
  GetTransform().Rotate(degreesPerSecond * dt);
  // Rates count by size, not sign, so turning backwards still adds: (0, -45, 0) for 2 seconds adds
  // 90.
  turned += std::fmax(std::fabs(degreesPerSecond.x),
                      std::fmax(std::fabs(degreesPerSecond.y), std::fabs(degreesPerSecond.z))) *
            dt;
}

}  // namespace engine
