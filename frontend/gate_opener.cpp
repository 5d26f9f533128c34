/*
 * Makes a live gate out of a template and later cuts the tie between that gate and its screen.
 * CloneGate runs before Open adds the handlers, so a failed clone leaves nothing to unsubscribe;
 * Forget runs the callback that Open stored.
 */
#include "frontend/gate_opener.h"

#include <string>

#include "engine/log.h"
#include "engine/scene_io.h"
#include "engine/world.h"

namespace frontend {

ParentGate* GateOpener::CloneGate(engine::GameObject* gateTemplate, const char* caller) {
  if (!gateTemplate) {
    engine::Log::Error(std::string("[") + caller + "] OpenGate: the gate template is missing.");
    return nullptr;
  }
  engine::World& world = gateTemplate->GetWorld();
  engine::GameObject* clone =
      engine::SceneIO::Clone(world, *gateTemplate, gateTemplate->GetTransform().Parent());
  ParentGate* opened = clone ? clone->GetComponent<ParentGate>() : nullptr;
  if (!opened) {
    engine::Log::Error(std::string("[") + caller +
                       "] OpenGate: the gate template has no ParentGate. Object=" +
                       gateTemplate->GetTransform().Path());
    // The caller only gets null, so a clone without the component has to be destroyed here or it
    // would stay in the scene.
    if (clone) world.DestroyImmediate(clone);
    return nullptr;
  }
  clone->SetName("Parent Gate");
  clone->GetTransform().SetAsLastSibling();
  opened->Show();
  return opened;
}

ParentGate* GateOpener::Forget() {
  // The pointer is read before the reference is reset, because both the unsubscribe call and the
  // return value need it.
  ParentGate* held = gate.Get();
  gate.Reset();
  if (held && unsubscribe) unsubscribe(*held);
  unsubscribe = nullptr;
  return held;
}

}  // namespace frontend
