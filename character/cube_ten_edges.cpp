/*
 * Switches the four edge strips of a cube on or off and gives them one colour. ShowEdges does both
 * steps, and OnCreate uses it to set the starting state. A strip that is unset or gone is skipped
 * in both steps, so a cube may have fewer than four.
 */
#include "character/cube_ten_edges.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/render/renderer.h"

namespace Quillon::Tallo {

namespace {
const engine::RegisterComponent<CubeTenEdges> REGISTER{"CubeTenEdges",
                                                       "Quillon.Tallo.CubeTenEdges"};

void SetStripActive(const engine::Ref<engine::GameObject>& strip, bool active) {
  if (auto* go = strip.Get()) go->SetActive(active);
}
}  // namespace

void CubeTenEdges::Fields(engine::FieldIO& io) {
  io("up", up);
  io("down", down);
  io("left", left);
  io("right", right);
}

void CubeTenEdges::OnCreate() {
  ShowEdges(false, false, false, false, engine::Color(1, 0, 0, 1));
}

void CubeTenEdges::ShowEdges(bool isUp, bool isDown, bool isLeft, bool isRight,
                             const engine::Color& color) {
  SetStripActive(up, isUp);
  SetStripActive(down, isDown);
  SetStripActive(left, isLeft);
  SetStripActive(right, isRight);
  SetEdgeColor(color);
}

// Hidden strips are coloured too, so a strip never keeps the colour of an earlier call.
void CubeTenEdges::SetEdgeColor(const engine::Color& color) {
  for (const auto* strip : {&up, &down, &left, &right}) {
    auto* go = strip->Get();
    if (!go) continue;
    for (auto* renderer : go->GetComponentsInChildren<engine::Renderer>(true)) {
      // A strip without a material draws in the default white; give it one to colour.
      if (renderer->SharedMaterials().empty()) {
        // The default material is cloned first, so that the colour goes to the strip's own
        // material and not to the shared default.
        renderer->SetMaterial(engine::Material::Default()->Clone());
      }
      renderer->Material()->SetColor(color);
    }
  }
}

}  // namespace Quillon::Tallo
