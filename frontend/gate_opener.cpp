/*
 * Copies a gate template under the template's own parent and accepts the copy only if it carries a
 * ParentGate; an accepted copy is moved last among its siblings, shown and handed to the caller.
 */
#include "frontend/gate_opener.h"

#include <string>

#include "engine/log.h"
#include "engine/scene_io.h"
#include "engine/world.h"
#include "frontend/parent_gate.h"

namespace frontend {

ParentGate* CloneGate(engine::GameObject* gateTemplate, const char* caller) {
  if (!gateTemplate) {
    engine::Log::Error(std::string("[") + caller + "] OpenGate: the gate template is missing.");
    return nullptr;
  }
  engine::World& world = gateTemplate->GetWorld();
  engine::GameObject* clone =
      engine::SceneIO::Clone(world, *gateTemplate, gateTemplate->GetTransform().Parent());
  ParentGate* gate = clone ? clone->GetComponent<ParentGate>() : nullptr;
  if (!gate) {
    engine::Log::Error(std::string("[") + caller +
                       "] OpenGate: the gate template has no ParentGate. Object=" +
                       gateTemplate->GetTransform().Path());
    // The caller gets null and has no handle to the clone, so it would otherwise stay in the
    // world.
    if (clone) world.DestroyImmediate(clone);
    return nullptr;
  }
  clone->SetName("Parent Gate");
  clone->GetTransform().SetAsLastSibling();
  gate->Show();
  return gate;
}

}  // namespace frontend
