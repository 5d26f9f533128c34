/*
 * Registers the light component, picks the light a world is lit by and copies its values into the
 * setup a frame carries.
 */
#include "engine/render/light.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/world.h"

namespace engine {

namespace {
const RegisterComponent<Light> REGISTER{"Light"};
}

Light* Light::Find(const World& world) {
  Light* found = nullptr;
  world.ForEachOfType<Light>([&](Light* light) {
    // The walk goes on after a hit, so the test on `found` keeps the first one.
    if (!found && light->Enabled()) found = light;
  });
  return found;
}

LightSetup Light::Setup(const Light* light) {
  LightSetup setup;
  if (!light) return setup;
  setup.direction = glm::normalize(light->GetTransform().Forward());
  setup.color = light->LightColor;
  setup.intensity = light->Intensity;
  setup.ambient = light->Ambient;
  return setup;
}

void Light::Fields(FieldIO& io) {
  io("color", LightColor);
  io("intensity", Intensity);
  io("ambient", Ambient);
}

}  // namespace engine
